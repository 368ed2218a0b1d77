#include "views/kvdataview.h"

#include "library/kvdatabase.h"
#include "library/kvprompt.h"
#include "library/kvtablemodel.h"
#include "library/sqlitestatement.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPersistentModelIndex>
#include <QSet>
#include <QSqlDriver>
#include <QSqlIndex>

#include <algorithm>
#include <set>
#include <utility>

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
    QHeaderView *header = horizontalHeader();
    connect(header, &QHeaderView::sectionCountChanged, this, &kvDataView::columnsCounted);
    connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        // A hidden column reports width 0; so does one the header is dropping.
        if (width > 0 && column < horizontalHeader()->count())
            m_widths.insert(column, width);
    });
    connect(header, &QHeaderView::sortIndicatorChanged, this,
            [this](int section, Qt::SortOrder order) {
                // Also asked for before the model has columns (a folder's page whose rows are
                // not placed yet): kept for when they come.
                const int columns = horizontalHeader()->count();
                if (section >= 0 && (section < columns || columns == 0)) {
                    m_sortSection = section;
                    m_sortOrder = order;
                }
            });
}

void kvDataView::setHiddenColumns(const QList<int> &columns)
{
    m_hiddenColumns = columns;
    hideColumns();
}

void kvDataView::hideColumns()
{
    for (int column : std::as_const(m_hiddenColumns))
        setColumnHidden(column, true);
}

void kvDataView::columnsCounted(int before, int now)
{
    if (now == 0) {
        m_columnsLost = m_columnsLost || before > 0;
        return;
    }
    if (before != 0)
        return;
    QHeaderView *header = horizontalHeader();
    // A model's first columns are set up by whoever sets the model; when the view was set up
    // before they came (a folder's page whose rows are not placed yet), they get the hidden
    // columns and the sort order it was given.
    if (!std::exchange(m_columnsLost, false)) {
        hideColumns();
        if (m_sortSection >= 0 && m_sortSection < now)
            header->setSortIndicator(m_sortSection, m_sortOrder);
        return;
    }
    // Columns that come back after a load without them.
    hideColumns();
    if (m_widths.isEmpty()) {
        resizeColumnsToContentsWhenShown();
    } else {
        for (auto it = m_widths.cbegin(); it != m_widths.cend(); ++it) {
            if (it.key() < now && !header->isSectionHidden(it.key()))
                header->resizeSection(it.key(), it.value());
        }
    }
    if (m_sortSection >= 0 && m_sortSection < now)
        header->setSortIndicator(m_sortSection, m_sortOrder);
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
    if (!selectionModel())
        return rows;
    // By the selection's ranges: a selection of thousands of rows has a cell for every column.
    const QItemSelection selection = selectionModel()->selection();
    for (const QItemSelectionRange &range : selection) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            const int source = proxy ? proxy->mapToSource(proxy->index(row, 0)).row() : row;
            if (source >= 0)
                rows.append(source);
        }
    }
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void kvDataView::tellNotRemoved(const QSqlError &error)
{
    // Nothing is wrong with the delete when another program holds the file: it can be tried
    // again once that program is done.
    if (tellIfLibraryBusy(this, error))
        return;
    kvprompt::tell(QMessageBox::Warning, QString(),
                   tr("The selected records could not be deleted from the library."), tr("OK"),
                   this);
}

QList<kvRowIdentity> kvDataView::selectedRecords() const
{
    QList<kvRowIdentity> records;
    if (const kvTableModel *table = tableModel()) {
        for (int row : selectedSourceRowsDescending())
            records << table->identity(row);
    }
    return records;
}

bool kvDataView::removeFromTable(
    const QList<kvRowIdentity> &records,
    const std::function<bool(const QVariantList &, QSqlDatabase)> &alsoRemove)
{
    kvTableModel *table = tableModel();
    if (!table || records.isEmpty())
        return false;
    auto fail = [this](const QSqlError &error = QSqlError()) {
        tellNotRemoved(error);
        return false;
    };
    // Where the records are now: a reload in the box may have moved them, or shown them gone.
    const QList<int> rows = table->rowsOf(records);
    QList<kvRowIdentity> stored;
    QList<int> storedRows;
    std::set<int, std::greater<int>> going; // the rows whose edits go with them
    bool added = false;
    int replaced = 0;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const int row = rows.at(i);
        if (row == kvTableModel::RowReplaced) {
            ++replaced;
        } else if (row >= 0 && table->isNewRow(row)) {
            // Not stored: it goes from the model alone.
            going.insert(row);
            added = true;
        } else if (row >= 0 || !records.at(i).added) {
            // Stored, or added here and stored since.
            stored << records.at(i);
            storedRows << row;
        }
    }
    if (!stored.isEmpty()) {
        QSqlDatabase db = table->database();
        if (!db.transaction())
            return fail();
        // Read and deleted in one transaction: what is read stays so until the commit.
        const std::optional<QList<kvTableModel::InFile>> held = table->inFile(stored, db);
        QVariantList ids;
        for (qsizetype i = 0; held && i < stored.size(); ++i) {
            if (held->at(i) == kvTableModel::InFile::Replaced) {
                ++replaced;
                continue;
            }
            if (storedRows.at(i) >= 0)
                going.insert(storedRows.at(i));
            if (held->at(i) == kvTableModel::InFile::Same)
                ids << stored.at(i).key;
        }
        const QString remove =
            QStringLiteral("DELETE FROM %1 WHERE %2 IN (%3)")
                .arg(db.driver()->escapeIdentifier(table->tableName(), QSqlDriver::TableName),
                     db.driver()->escapeIdentifier(table->keyField(), QSqlDriver::FieldName),
                     QStringLiteral("%1"));
        QSqlError error;
        if (!held || table->keyField().isEmpty() || !execInChunks(db, remove, ids) ||
            (alsoRemove && !alsoRemove(ids, db)) || !commitTransaction(db, &error)) {
            db.rollback();
            return fail(error);
        }
    }
    // Highest first: a row added here goes at once, and the rows below it move up.
    for (int row : going)
        table->revertRow(row);
    // The model drops the rows gone from the file without reading it again, unless edits wait
    // in it, rows moved, or it is to show what another program put under an id.
    if (added || replaced > 0 ||
        !table->adoptRemovedRows(std::vector<int>(going.cbegin(), going.cend())))
        table->select();
    table->tellRowsGone(replaced);
    return true;
}
