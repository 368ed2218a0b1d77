#pragma once
// The cell text the record delegates start their editors from: the display text of the trip
// proxy, when the cell's display value can be a text at all.
#include <QModelIndex>
#include <QString>
#include <QVariant>

namespace kvdelegate {

inline bool displayText(const QModelIndex &index, QString *text)
{
    const QVariant value = index.data(Qt::DisplayRole);
    if (!value.canConvert<QString>())
        return false;
    *text = value.toString();
    return true;
}

} // namespace kvdelegate
