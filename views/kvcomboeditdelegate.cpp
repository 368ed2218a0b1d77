/*
 * Edits the trip type with a combo box of three translated names. The editor starts at the name
 * equal to the cell's display text, and the chosen name goes back to the model as text under the
 * edit role.
 */
#include "views/kvcomboeditdelegate.h"

#include <QComboBox>

QStringList kvComboEditDelegate::typeNames() const
{
    // Same order and texts as the trip proxy's names, which it parses back.
    return {tr("Business"), tr("Private"), tr("Commute")};
}

QWidget *kvComboEditDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                           const QModelIndex &index) const
{
    auto *combo = new QComboBox(parent);
    const QString shown = index.data(Qt::DisplayRole).toString();
    for (const QString &name : typeNames()) {
        combo->addItem(name);
        // With no match the combo stays at its first item, which QComboBox makes current when it
        // is added.
        if (name == shown)
            combo->setCurrentIndex(combo->count() - 1);
    }
    return combo;
}

void kvComboEditDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    const QVariant shown = index.data(Qt::DisplayRole);
    if (!combo || !index.isValid() || !shown.canConvert<QString>())
        return;
    // A display text not in the list gives indexOf -1, which leaves the combo with no current
    // item.
    combo->setCurrentIndex(typeNames().indexOf(shown.toString()));
}

void kvComboEditDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                       const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo || !index.isValid())
        return;
    model->setData(index, combo->currentText(), Qt::EditRole);
}
