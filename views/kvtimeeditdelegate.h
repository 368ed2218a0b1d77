#pragma once
// Editor of the trip duration: a time editor in the form "hh:mm:ss". Leaving it unchanged writes
// nothing, so opening and leaving an empty cell never stores midnight.
#include <QStyledItemDelegate>
#include <QTime>

class kvTimeEditDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;

protected:
    // The editor's display format and the time it starts from.
    virtual QString editorFormat() const;
    virtual QTime startTime(const QModelIndex &index) const;
};
