/*
 * Time-edit delegate whose editor uses the locale's time format and starts from the stored hhmmss
 * value, or from midnight when that value does not parse.
 */
#include "views/kvlocalizedtimeeditdelegate.h"

#include "library/kvhelpers.h"

QString kvLocalizedTimeEditDelegate::editorFormat() const
{
    return localTimeFormat();
}

QTime kvLocalizedTimeEditDelegate::startTime(const QModelIndex &index) const
{
    const QTime time =
        QTime::fromString(index.data(Qt::EditRole).toString(), QStringLiteral("hhmmss"));
    return time.isValid() ? time : QTime(0, 0);
}
