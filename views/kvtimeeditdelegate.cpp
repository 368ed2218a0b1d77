/*
 * Edits a duration cell with a QTimeEdit when kvdelegate::displayText returns true for the cell,
 * and otherwise uses the default editor. The editor starts from the cell's display text parsed as
 * "hh:mm:ss", or 00:00:00 when that fails. setEditorData records that start time on the editor,
 * and setModelData writes back only a different time, so it relies on setEditorData having run
 * first.
 */
#include "views/kvtimeeditdelegate.h"

#include "views/kvdelegatetext.h"

#include <QTimeEdit>

namespace {
// Dynamic property holding the time the editor was loaded with; setModelData compares against it.
constexpr char StartTimeProperty[] = "kvStartTime";
}

QString kvTimeEditDelegate::editorFormat() const
{
    return QStringLiteral("hh:mm:ss");
}

QTime kvTimeEditDelegate::startTime(const QModelIndex &index) const
{
    const QTime time =
        QTime::fromString(index.data(Qt::DisplayRole).toString(), QStringLiteral("hh:mm:ss"));
    // Empty or malformed text, such as "7:5", is invalid and becomes 00:00:00.
    return time.isValid() ? time : QTime(0, 0);
}

QWidget *kvTimeEditDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    QString shown;
    if (!kvdelegate::displayText(index, &shown))
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto *edit = new QTimeEdit(startTime(index), parent);
    edit->setDisplayFormat(editorFormat());
    edit->setContextMenuPolicy(Qt::CustomContextMenu);
    return edit;
}

void kvTimeEditDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    QString shown;
    auto *edit = qobject_cast<QTimeEdit *>(editor);
    if (!edit || !kvdelegate::displayText(index, &shown))
        return QStyledItemDelegate::setEditorData(editor, index);
    const QTime time = startTime(index);
    edit->setTime(time);
    edit->setProperty(StartTimeProperty, time);
}

void kvTimeEditDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                      const QModelIndex &index) const
{
    QString shown;
    auto *edit = qobject_cast<QTimeEdit *>(editor);
    if (!edit || !kvdelegate::displayText(index, &shown))
        return QStyledItemDelegate::setModelData(editor, model, index);
    // An untouched editor stores nothing, so an empty cell never gets midnight.
    if (edit->time() == edit->property(StartTimeProperty).toTime())
        return;
    model->setData(index, edit->time().toString(QStringLiteral("hh:mm:ss")), Qt::EditRole);
}
