/*
 * Date-cell delegate: a cell whose display value converts to text is edited in a QDateEdit with a
 * calendar popup, in the locale's short date format. Other cells get QStyledItemDelegate's editor.
 * createEditor seeds the date, setEditorData replaces it with the cell's own date when that
 * parses, and setModelData writes the date back as short-format text.
 */
#include "views/kvdateeditdelegate.h"

#include "library/kvhelpers.h"
#include "views/kvdelegatetext.h"

#include <QDateEdit>
#include <QLocale>

namespace {

// The date of the cell when it shows one.
QDate shownDate(const QAbstractItemModel *model, int row, int column, const QString &format)
{
    const QString text = model->data(model->index(row, column)).toString();
    // Only text that begins with a digit is parsed; anything else counts as no date.
    return startsWithDigit(text) ? QDate::fromString(text, format) : QDate();
}

QDate firstDate(const QModelIndex &index, const QString &format)
{
    const QAbstractItemModel *model = index.model();
    const int column = index.column();
    QDate date = shownDate(model, index.row(), column, format);
    // The search goes upward first, then downward, in the same column and parent. For example, an
    // empty cell at row 5 with rows 0–4 undated takes row 6's date.
    for (int row = index.row() - 1; !date.isValid() && row >= 0; --row)
        date = shownDate(model, row, column, format);
    const int rows = model->rowCount(index.parent());
    for (int row = index.row() + 1; !date.isValid() && row < rows; ++row)
        date = shownDate(model, row, column, format);
    // When no row in the column holds a date, the editor starts at today.
    return date.isValid() ? date : QDate::currentDate();
}

} // namespace

QWidget *kvDateEditDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    QString shown;
    if (!kvdelegate::displayText(index, &shown))
        return QStyledItemDelegate::createEditor(parent, option, index);
    const QString format = shortDateFormat(QLocale());
    auto *edit = new QDateEdit(firstDate(index, format), parent);
    edit->setDisplayFormat(format);
    edit->setCalendarPopup(true);
    edit->setContextMenuPolicy(Qt::CustomContextMenu);
    return edit;
}

void kvDateEditDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    QString shown;
    auto *edit = qobject_cast<QDateEdit *>(editor);
    if (!edit || !kvdelegate::displayText(index, &shown))
        return QStyledItemDelegate::setEditorData(editor, index);
    const QDate date = QDate::fromString(shown, shortDateFormat(QLocale()));
    // A cell that does not parse keeps the date chosen in createEditor.
    if (date.isValid())
        edit->setDate(date);
}

void kvDateEditDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                      const QModelIndex &index) const
{
    QString shown;
    auto *edit = qobject_cast<QDateEdit *>(editor);
    if (!edit || !kvdelegate::displayText(index, &shown))
        return QStyledItemDelegate::setModelData(editor, model, index);
    model->setData(index, edit->date().toString(shortDateFormat(QLocale())), Qt::EditRole);
}
