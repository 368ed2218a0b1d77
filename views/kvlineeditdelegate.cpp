/*
 * Line-edit delegate: a cell whose display value converts to text is edited in a QLineEdit that
 * holds the displayed text, and the edited text is written back under EditRole. Other cells get
 * QStyledItemDelegate's own editor and handling.
 */
#include "views/kvlineeditdelegate.h"

#include "views/kvdelegatetext.h"

#include <QLineEdit>

QWidget *kvLineEditDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    QString shown;
    if (!kvdelegate::displayText(index, &shown))
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto *edit = new QLineEdit(parent);
    // The cell editor shows the main window's edit menu.
    edit->setContextMenuPolicy(Qt::CustomContextMenu);
    return edit;
}

void kvLineEditDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    QString shown;
    auto *edit = qobject_cast<QLineEdit *>(editor);
    // The base class also handles an editor that it created itself, which is not a QLineEdit.
    if (!edit || !kvdelegate::displayText(index, &shown))
        return QStyledItemDelegate::setEditorData(editor, index);
    edit->setText(shown);
}

void kvLineEditDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                      const QModelIndex &index) const
{
    QString shown;
    auto *edit = qobject_cast<QLineEdit *>(editor);
    if (!edit || !kvdelegate::displayText(index, &shown))
        return QStyledItemDelegate::setModelData(editor, model, index);
    // The text is written as typed; the receiving model does any parsing.
    model->setData(index, edit->text(), Qt::EditRole);
}
