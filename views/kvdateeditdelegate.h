#pragma once
// Editor of the trip date: a date editor with a calendar, in the locale's short date format.
// A trip without date starts at the date of the nearest dated trip above it (else below).
#include <QStyledItemDelegate>

class kvDateEditDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
};
