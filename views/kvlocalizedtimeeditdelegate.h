#pragma once
// Editor of a trip's start and end time: a time editor in the user's locale time format, started
// from the stored "hhmmss" (a localized display text need not read back in every locale).
#include "views/kvtimeeditdelegate.h"

class kvLocalizedTimeEditDelegate : public kvTimeEditDelegate
{
    Q_OBJECT
public:
    using kvTimeEditDelegate::kvTimeEditDelegate;

protected:
    QString editorFormat() const override;
    QTime startTime(const QModelIndex &index) const override;
};
