#include "views/kvdataview.h"

#include "library/kvprompt.h"
#include "library/kvtablemodel.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPersistentModelIndex>
#include <QSet>
#include <QSqlDriver>
#include <QSqlQuery>

#include <algorithm>

namespace {
// Rows measured when fitting a column: the first and last of the table, which show its usual
// widths; measuring a thousand rows of every column costs a tenth of a second per view.
constexpr int FitSampleRows = 200;

// The column titles. The table asks their size hint at every change of its geometry, and after
// each style, font or section change Qt lays out every title again to answer; the table uses
// the hint's height only, between the header's least and most height. A header held at one
// height answers with that height at once.
class ColumnHeader : public QHeaderView
{
public:
    explicit ColumnHeader(QWidget *parent)
        : QHeaderView(Qt::Horizontal, parent)
    {
        // As the table's own header is set up.
        setSectionsClickable(true);
        setHighlightSections(true);
    }

    QSize sizeHint() const override
    {
        if (minimumHeight() == maximumHeight())
            return {width(), maximumHeight()};
        return QHeaderView::sizeHint();
    }
};
} // namespace

kvDataView::kvDataView(QWidget *parent)
    : QTableView(parent)
{
    setHorizontalHeader(new ColumnHeader(this));
    horizontalHeader()->setResizeContentsPrecision(FitSampleRows);
}

void kvDataView::resizeColumnsToContents()
{
    m_fitColumnsWhenShown = false;
    QTableView::resizeColumnsToContents();
    QHeaderView *header = horizontalHeader();
    for (int i = 0; i < header->count(); ++i)
        header->resizeSection(i, header->sectionSize(i) + 30);
}

void kvDataView::resizeColumnsToContentsWhenShown()
{
    if (isVisible())
        resizeColumnsToContents();
    else
        m_fitColumnsWhenShown = true;
}

void kvDataView::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    if (m_fitColumnsWhenShown) {
        m_fitColumnsWhenShown = false;
        resizeColumnsToContents();
    }
}

void kvDataView::columnResized(int column, int oldWidth, int newWidth)
{
    QTableView::columnResized(column, oldWidth, newWidth);
    emit signalColumnResized(column, oldWidth, newWidth);
}

bool kvDataView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    const bool result = QTableView::edit(index, trigger, event);
    emit widgetBecameActive(indexWidget(index));
    return result;
}

bool kvDataView::ownsEditor(const QWidget *editor) const
{
    return editor && editor->parentWidget() == viewport();
}

void kvDataView::commitData(QWidget *editor)
{
    if (ownsEditor(editor))
        QTableView::commitData(editor);
}

void kvDataView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (!ownsEditor(editor))
        return;
    emit widgetBecameInactive(editor);
    emit signalSelectionChanged(1, model() ? model()->rowCount() : 0);
    QTableView::closeEditor(editor, hint);
}

void kvDataView::commitOpenEditor()
{
    QWidget *editor = state() == EditingState ? indexWidget(currentIndex()) : nullptr;
    if (!editor)
        return;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void kvDataView::setModel(QAbstractItemModel *model)
{
    QTableView::setModel(model);
    // Whatever saves the table or loads it again (an insert, a delete, a close, a failed write,
    // an import's end) takes the text being typed first; a menu does not take the focus from
    // the editor, so the editor itself would hand it over too late or never.
    disconnect(m_editsTaken);
    if (kvTableModel *table = tableModel())
        m_editsTaken =
            connect(table, &kvTableModel::aboutToTakeEdits, this, &kvDataView::commitOpenEditor);
}

void kvDataView::mousePressEvent(QMouseEvent *event)
{
    QTableView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        m_pressPosition = event->position().toPoint();
}

bool kvDataView::dragDistanceReached(const QMouseEvent *event) const
{
    return (event->buttons() & Qt::LeftButton) &&
           (event->position().toPoint() - m_pressPosition).manhattanLength() >=
               QApplication::startDragDistance();
}

QList<int> kvDataView::selectedRows() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    QSet<int> seen;
    const QModelIndexList cells = selectionModel()->selectedIndexes();
    for (const QModelIndex &cell : cells) {
        if (!seen.contains(cell.row())) {
            seen.insert(cell.row());
            rows.append(cell.row());
        }
    }
    return rows;
}

kvTableModel *kvDataView::tableModel() const
{
    const auto *proxy = qobject_cast<const QAbstractProxyModel *>(model());
    return qobject_cast<kvTableModel *>(proxy ? proxy->sourceModel() : model());
}

QList<int> kvDataView::selectedSourceRowsDescending() const
{
    const auto *proxy = qobject_cast<const QAbstractProxyModel *>(model());
    QList<int> rows;
    for (int row : selectedRows()) {
        const int source = proxy ? proxy->mapToSource(proxy->index(row, 0)).row() : row;
        if (source >= 0)
            rows.append(source);
    }
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

bool kvDataView::removeSelectedFromTable(
    const std::function<bool(const QVariant &, QSqlDatabase)> &alsoRemove)
{
    kvTableModel *table = tableModel();
    if (!table)
        return false;
    QVariantList ids;
    for (int row : selectedSourceRowsDescending())
        ids.append(table->data(table->index(row, 0), Qt::EditRole));
    if (ids.isEmpty())
        return false;
    auto fail = [this] {
        kvprompt::tell(QMessageBox::Warning, QString(),
                       tr("The selected records could not be deleted from the library."), tr("OK"),
                       this);
        return false;
    };
    // Pending edits are written first, so every selected record (a pending insert too) is a
    // stored row that is deleted by its id: no shifting row number can hit another record. A
    // new record stored under another id than it had is deleted by the id it got.
    const kvKeyFollower follower(table);
    if (table->isDirty() && !table->submitAll())
        return fail();
    for (QVariant &id : ids)
        id = follower.keyNow(id);
    QSqlDatabase db = table->database();
    if (!db.transaction())
        return fail();
    QSqlQuery remove(db);
    bool ok = remove.prepare(
        QStringLiteral("DELETE FROM %1 WHERE id = ?")
            .arg(db.driver()->escapeIdentifier(table->tableName(), QSqlDriver::TableName)));
    for (const QVariant &id : std::as_const(ids)) {
        if (!ok)
            break;
        if (alsoRemove && !alsoRemove(id, db)) {
            ok = false;
            break;
        }
        remove.addBindValue(id);
        ok = remove.exec();
    }
    remove.finish();
    if (!ok || !db.commit()) {
        db.rollback();
        return fail();
    }
    table->select();
    return true;
}
