#include "views/kvmileagelogview.h"

#include "library/kvcollections.h"
#include "library/kvdatabase.h"
#include "library/kvimportrecords.h"
#include "library/kvprompt.h"
#include "library/kvproxyfilter.h"
#include "library/kvtablemodel.h"
#include "library/sqlitestatement.h"
#include "views/kvmileagelogproxymodel.h"
#include "views/kvremoverecordsmessagebox.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMimeData>
#include <QPixmap>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr int IdColumn = 0;
constexpr int SortIdColumn = 1;
// From this many trips to renumber, the file is written on a thread of its own.
constexpr size_t BackgroundRenumbering = 1000;

// How the insert found the trip it goes next to in the file, and what it wrote.
struct InsertOutcome
{
    enum Anchor { Unread, Same, Gone, Replaced };
    std::atomic<int> anchor{Unread};
    // Whether the file held the trips and numbers the window showed: then it holds now what the
    // window shows with the new trip. Otherwise the window reads the trips again.
    std::atomic<bool> asShown{false};
    std::atomic<qlonglong> newId{0};
};

// What inserting a trip writes, decided in the file in the write's own transaction: the trip the
// new one goes next to must still be the one the user chose (another program may have removed
// it, or stored another trip under its id), and the new trip takes the number right after (or
// at) that trip's stored number and an id no trip in the file holds. When the file holds the
// trips as the window showed them, the window's renumbering is written: the trips whose number
// changes, then the new trip.
struct InsertWrite
{
    // The trip chosen, and its number as shown.
    kvRowIdentity anchor;
    qlonglong anchorNumber = 0;
    bool after = true;
    // The window's trips: how many, the highest id, and the sum of id × number over them.
    qlonglong rows = 0;
    qlonglong maxId = 0;
    qlonglong idTimesNumber = 0;

    qlonglong newId = 0;
    qlonglong newSortid = 0;
    // The numbers were 1 to n: every trip above this number moves one up. Otherwise the
    // trips listed, by id, take their new numbers.
    qlonglong shiftAbove = -1;
    std::vector<std::pair<qlonglong, qlonglong>> renumbered; // id, new sortid
    size_t changes = 0;
    std::shared_ptr<InsertOutcome> outcome = std::make_shared<InsertOutcome>();

    bool operator()(QSqlDatabase db) const
    {
        qlonglong storedNumber = 0;
        {
            QStringList columns{QString::fromLatin1(kvdb::RowNumberField)};
            columns << kvdb::TripIdentityFields;
            SqliteStatement read;
            if (!read.prepare(db, QStringLiteral("SELECT %1 FROM records WHERE id = ?")
                                      .arg(columns.join(QLatin1Char(',')))))
                return false;
            read.bind(0, anchor.key);
            if (!read.next()) {
                if (read.errorText().isEmpty())
                    outcome->anchor = InsertOutcome::Gone;
                return false;
            }
            QVariantList now;
            for (int column = 1; column < columns.size(); ++column)
                now << read.value(column);
            if (!anchor.heldBy(now)) {
                outcome->anchor = InsertOutcome::Replaced;
                return false;
            }
            outcome->anchor = InsertOutcome::Same;
            storedNumber = read.value(0).toLongLong();
        }
        qlonglong storedRows = -1;
        qlonglong storedMaxId = 0;
        qlonglong storedIdTimesNumber = 0;
        {
            SqliteStatement totals;
            if (!totals.prepare(db, QStringLiteral("SELECT count(*), coalesce(max(id), 0), "
                                                   "coalesce(sum(id * sortid), 0) FROM records")) ||
                !totals.next())
                return false;
            storedRows = totals.value(0).toLongLong();
            storedMaxId = totals.value(1).toLongLong();
            storedIdTimesNumber = totals.value(2).toLongLong();
        }
        const bool asShown = storedRows == rows && storedMaxId == maxId &&
                             storedIdTimesNumber == idTimesNumber && storedNumber == anchorNumber;
        bool ok = true;
        qlonglong id = newId;
        qlonglong sortid = newSortid;
        if (!asShown) {
            // Another program changed the trips: the new one goes by the chosen trip's stored
            // number, and the window reads the trips again.
            id = std::max(storedMaxId, maxId) + 1;
            sortid = after ? storedNumber + 1 : storedNumber;
            QSqlQuery shift(db);
            ok = shift.prepare(
                QStringLiteral("UPDATE records SET sortid = sortid + 1 WHERE sortid >= ?"));
            shift.addBindValue(sortid);
            ok = ok && shift.exec();
        } else if (shiftAbove >= 0) {
            QSqlQuery shift(db);
            ok = shift.prepare(
                QStringLiteral("UPDATE records SET sortid = sortid + 1 WHERE sortid > ?"));
            shift.addBindValue(shiftAbove);
            ok = ok && shift.exec();
        } else if (!renumbered.empty()) {
            QSqlQuery renumber(db);
            ok = renumber.prepare(QStringLiteral("UPDATE records SET sortid = ? WHERE id = ?"));
            for (auto it = renumbered.cbegin(); ok && it != renumbered.cend(); ++it) {
                renumber.addBindValue(it->second);
                renumber.addBindValue(it->first);
                ok = renumber.exec();
            }
        }
        if (!ok)
            return false;
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO records (id, sortid) VALUES (?, ?)"));
        insert.addBindValue(id);
        insert.addBindValue(sortid);
        if (!insert.exec())
            return false;
        outcome->asShown = asShown;
        outcome->newId = id;
        return true;
    }
};

} // namespace

kvMileagelogView::kvMileagelogView(QAbstractItemModel *sourceModel, QWidget *parent)
    : kvMileagelogView(sourceModel, kvCollectionInfo(), parent)
{}

kvMileagelogView::kvMileagelogView(QAbstractItemModel *sourceModel,
                                   const kvCollectionInfo &collection, QWidget *parent)
    : kvDataView(parent)
    , m_collection(collection)
{
    setObjectName(QStringLiteral("ritregView"));
    setAlternatingRowColors(true);
    setSortingEnabled(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setShowGrid(false);
    setAcceptDrops(true);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->hide();
    resizeColumnsToContents();

    m_deleteAction = new QAction(tr("Delete selected record(s)"), this);
    connect(m_deleteAction, &QAction::triggered, this, &kvMileagelogView::removeRecords);
    m_insertBeforeAction = new QAction(tr("Insert new record before"), this);
    connect(m_insertBeforeAction, &QAction::triggered, this,
            &kvMileagelogView::insertRecordBeforeSelection);
    m_insertAfterAction = new QAction(tr("Insert new record after"), this);
    connect(m_insertAfterAction, &QAction::triggered, this,
            &kvMileagelogView::insertRecordAfterSelection);
    m_getInfoAction = new QAction(tr("Get Info"), this);
    m_getInfoAction->setShortcut(QKeySequence(tr("Ctrl+I")));
    // Only for the view that has the focus: every folder has a trip view of its own.
    m_getInfoAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(m_getInfoAction, &QAction::triggered, this, &kvMileagelogView::openGetInfo);
    m_addRecordAction = new QAction(tr("Add record"), this);
    connect(m_addRecordAction, &QAction::triggered, this,
            qOverload<>(&kvMileagelogView::addRecord));
    addAction(m_getInfoAction);
    m_recordActions = {m_deleteAction, m_addRecordAction, m_insertBeforeAction, m_insertAfterAction,
                       m_getInfoAction};

    m_proxy = new kvMileagelogProxyModel(this);
    m_source = sourceModel;
    // The user's place is kept by trip id while the trips are loaded again; connected before the
    // proxy connects to the trips, so the place is read before the proxy resets.
    if (sourceModel)
        connect(sourceModel, &QAbstractItemModel::modelAboutToBeReset, this,
                &kvMileagelogView::keepPlace);
    if (m_collection.kind() == kvCollectionInfo::None) {
        // The whole log: every trip, no folder to read.
        m_proxy->setSourceModel(sourceModel);
    } else {
        // A folder's proxy gets the trips when its page is first shown or its rows are asked
        // for: opening a library does not filter and sort the whole log for every folder.
        // Connected before the proxy connects to the trips, so it lets go of them first.
        m_rows = Rows::Outdated;
        if (sourceModel) {
            connect(sourceModel, &QAbstractItemModel::modelAboutToBeReset, this,
                    &kvMileagelogView::letGoOfRowsWhileHidden);
            connect(sourceModel, &QAbstractItemModel::layoutAboutToBeChanged, this,
                    &kvMileagelogView::letGoOfRowsWhileHidden);
            // Trips renumbered by an insert: every one of them would be filtered again. The
            // edit of one trip is followed where it stands.
            connect(sourceModel, &QAbstractItemModel::dataChanged, this,
                    [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                        if (bottomRight.row() > topLeft.row())
                            letGoOfRowsWhileHidden();
                    });
        }
    }
    setModel(m_proxy);
    // After the view and its selection have taken the reset.
    connect(m_proxy, &QAbstractItemModel::modelReset, this, &kvMileagelogView::restorePlace);
    connect(m_proxy, &kvMileagelogProxyModel::tripTypeChanged, this,
            &kvMileagelogView::tripFiguresChanged);
    connect(m_proxy, &kvMileagelogProxyModel::tripMileageChanged, this,
            &kvMileagelogView::tripFiguresChanged);
}

kvMileagelogProxyModel *kvMileagelogView::proxyModel() const
{
    const_cast<kvMileagelogView *>(this)->placeRows();
    return m_proxy;
}

kvTableModel *kvMileagelogView::tableModel() const
{
    return qobject_cast<kvTableModel *>(m_source.data());
}

kvMileagelogView::RowsInUse::RowsInUse(kvMileagelogView *view)
    : m_view(view)
{
    if (m_view)
        ++m_view->m_rowUsers;
}

kvMileagelogView::RowsInUse::~RowsInUse()
{
    if (m_view)
        --m_view->m_rowUsers;
}

bool kvMileagelogView::placeRows()
{
    switch (m_rows) {
    case Rows::Current:
        return true;
    case Rows::LetGo:
        m_rows = Rows::Current;
        takeTrips();
        return true;
    case Rows::Outdated:
    case Rows::Recheck:
    case Rows::Unconfirmed:
    case Rows::Unread:
        break;
    }
    return readFolder();
}

void kvMileagelogView::takeTrips()
{
    if (!m_source || m_proxy->sourceModel())
        return;
    m_proxy->setSourceModel(m_source);
    restorePlace();
}

void kvMileagelogView::letGoOfRowsWhileHidden()
{
    if (isVisible() || m_rowUsers > 0 || !m_proxy->sourceModel())
        return;
    // No text typed into it is lost (a page not shown has no editor open as a rule).
    commitOpenEditor();
    keepPlace();
    m_proxy->setSourceModel(nullptr);
    if (m_rows == Rows::Current)
        m_rows = Rows::LetGo;
}

bool kvMileagelogView::readFolder(const QList<kvProxyFilter *> &search)
{
    // Owned here until the proxy takes them: a trip passes when any of them takes it.
    std::unique_ptr<kvProxyFilterGroup> searched;
    if (!search.isEmpty()) {
        searched = std::make_unique<kvProxyFilterGroup>(QString(), false);
        for (kvProxyFilter *filter : search)
            searched->addFilter(filter);
    }
    QSqlError error;
    QList<kvProxyFilter *> filters = m_collection.proxyFilters(&error);
    if (!error.isValid()) {
        m_rows = Rows::Current;
        m_unreadTold = false;
        if (searched) {
            // The folder's trips that the search takes.
            auto *both = new kvProxyFilterGroup(QString(), true);
            for (kvProxyFilter *filter : std::as_const(filters))
                both->addFilter(filter);
            both->addFilter(searched.release());
            filters = {both};
        }
        // The filters before the trips: a proxy given its trips then filters them once.
        m_proxy->setFilters(filters);
        takeTrips();
        return true;
    }
    // The folder's trips could not be read (another program may lock the file). Rows known to
    // be out of date are not shown as the folder's: the page shows none. The folder as read
    // before stays when no change to it is known since. Either way it is read again when asked
    // for, and the user who sees it is told.
    qDeleteAll(filters);
    m_readError = error;
    if (m_rows == Rows::Outdated || m_rows == Rows::Unread) {
        m_rows = Rows::Unread;
        // An any-group without members takes no trip.
        m_proxy->setFilters({new kvProxyFilterGroup(QString(), false)});
    } else {
        m_rows = Rows::Unconfirmed;
    }
    // In place all the same: the page shows its columns.
    takeTrips();
    if (isVisible())
        tellFolderUnread(false);
    return false;
}

void kvMileagelogView::tellRowsRefused()
{
    tellFolderUnread(true);
}

void kvMileagelogView::tellFolderUnread(bool again)
{
    // A box already on its way tells this failure too.
    if (m_tellQueued || (m_unreadTold && !again))
        return;
    m_unreadTold = true;
    m_tellQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_tellQueued = false;
        // The box runs an event loop: the library may be closed meanwhile, and with it this view.
        const QPointer<kvMileagelogView> self(this);
        if (!tellIfLibraryBusy(this, m_readError))
            kvprompt::tell(QMessageBox::Warning, QString(),
                           tr("The records of the folder \"%1\" could not be read from the "
                              "library.")
                               .arg(m_collection.name()),
                           tr("OK"), this);
        // The other program may be done by the time the user closes the box; a read that fails
        // again is not told again.
        if (self && isVisible())
            placeRows();
    });
}

void kvMileagelogView::showEvent(QShowEvent *event)
{
    // Before the columns are fitted to the rows.
    placeRows();
    kvDataView::showEvent(event);
}

void kvMileagelogView::setCollection(const kvCollectionInfo &collection)
{
    m_collection = collection;
    rowsOutdated();
}

void kvMileagelogView::rowsOutdated()
{
    if (m_collection.kind() == kvCollectionInfo::None) {
        m_rows = Rows::Current;
        m_proxy->setFilters({});
        return;
    }
    m_rows = Rows::Outdated;
    if (rowsInPlace())
        placeRows();
}

void kvMileagelogView::refreshFilter()
{
    if (m_collection.kind() == kvCollectionInfo::None) {
        m_proxy->setFilters({});
        return;
    }
    if (m_rows == Rows::Current || m_rows == Rows::LetGo)
        m_rows = Rows::Recheck;
    if (rowsInPlace())
        placeRows();
}

bool kvMileagelogView::rowsInPlace() const
{
    return isVisible() || m_rowUsers > 0 || m_proxy->sourceModel();
}

void kvMileagelogView::setFilters(const QList<kvProxyFilter *> &filters)
{
    if (m_collection.kind() == kvCollectionInfo::None) {
        m_proxy->setFilters(filters);
        return;
    }
    // The folder as the library holds it now, searched; a page whose rows are known stays as
    // it is when they cannot be read.
    if (m_rows == Rows::Current || m_rows == Rows::LetGo)
        m_rows = Rows::Recheck;
    readFolder(filters);
}

qlonglong kvMileagelogView::tripIdAt(int proxyRow) const
{
    const QModelIndex source = m_proxy->mapToSource(m_proxy->index(proxyRow, IdColumn));
    return source.isValid() ? source.data(Qt::EditRole).toLongLong() : -1;
}

void kvMileagelogView::keepPlace()
{
    if (!m_proxy->sourceModel() || !selectionModel())
        return;
    m_place = {};
    m_place.kept = true;
    if (const QModelIndex current = currentIndex(); current.isValid()) {
        m_place.current = tripIdAt(current.row());
        m_place.currentColumn = current.column();
    }
    const QItemSelection selection = selectionModel()->selection();
    for (const QItemSelectionRange &range : selection) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            m_place.selected.insert(tripIdAt(row));
    }
    if (const QModelIndex top = indexAt(QPoint(0, 0)); top.isValid())
        m_place.top = tripIdAt(top.row());
    m_place.horizontal = horizontalScrollBar()->value();
}

void kvMileagelogView::restorePlace()
{
    const QAbstractItemModel *source = m_proxy->sourceModel();
    if (!source || !selectionModel() || !std::exchange(m_place.kept, false))
        return;
    const Place place = std::exchange(m_place, {});
    // The trips wanted, found in one pass over the trip ids.
    QSet<qlonglong> wanted = place.selected;
    wanted << place.current << place.top;
    wanted.remove(-1);
    QHash<qlonglong, int> rowOfId;
    const auto found = [&](qlonglong id, int sourceRow) {
        if (!wanted.contains(id))
            return;
        const QModelIndex shown = m_proxy->mapFromSource(source->index(sourceRow, IdColumn));
        if (shown.isValid())
            rowOfId.insert(id, shown.row());
    };
    if (const auto *table = qobject_cast<const kvTableModel *>(source)) {
        const std::vector<qlonglong> ids = table->integers(IdColumn);
        for (size_t row = 0; !wanted.isEmpty() && row < ids.size(); ++row)
            found(ids[row], int(row));
    } else {
        for (int row = 0, rows = source->rowCount(); !wanted.isEmpty() && row < rows; ++row)
            found(source->index(row, IdColumn).data(Qt::EditRole).toLongLong(), row);
    }
    const auto rowOf = [&rowOfId](qlonglong id) { return rowOfId.value(id, -1); };

    if (const int row = rowOf(place.current); row >= 0)
        selectionModel()->setCurrentIndex(m_proxy->index(row, place.currentColumn),
                                          QItemSelectionModel::NoUpdate);
    // The selected rows in runs: a long selection is a few ranges, not one per trip.
    std::vector<int> rows;
    for (qlonglong id : place.selected) {
        if (const int row = rowOf(id); row >= 0)
            rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    QItemSelection selection;
    const int lastColumn = m_proxy->columnCount() - 1;
    for (size_t i = 0; i < rows.size();) {
        size_t j = i + 1;
        while (j < rows.size() && rows[j] == rows[j - 1] + 1)
            ++j;
        selection.append(QItemSelectionRange(m_proxy->index(rows[i], 0),
                                             m_proxy->index(rows[j - 1], lastColumn)));
        i = j;
    }
    if (!selection.isEmpty())
        selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    // The rows and columns are laid out first: the scroll bars' ranges follow them.
    executeDelayedItemsLayout();
    horizontalScrollBar()->setValue(place.horizontal);
    if (const int row = rowOf(place.top), column = columnAt(0); row >= 0 && column >= 0)
        scrollTo(m_proxy->index(row, column), PositionAtTop);
}

QList<QAction *> kvMileagelogView::recordActions()
{
    for (QAction *action : std::as_const(m_recordActions))
        action->setEnabled(false);
    if (!m_recordActionsDisabled) {
        const bool current = currentIndex().isValid();
        // A running import numbers its trips on from those it found at its start.
        const kvTableModel *table = tableModel();
        const bool changeable =
            !kvImportRecords::isImportingInto(m_source) && !(table && table->loadFailed());
        if (!m_insertDisabled && changeable) {
            if (proxyModel()->rowCount() > 0) {
                m_insertBeforeAction->setEnabled(current);
                m_insertAfterAction->setEnabled(current);
            } else {
                m_addRecordAction->setEnabled(true);
            }
        }
        m_getInfoAction->setEnabled(current);
        m_deleteAction->setEnabled(current && changeable);
    }
    return m_recordActions;
}

void kvMileagelogView::contextMenuEvent(QContextMenuEvent *event)
{
    if (m_recordActionsDisabled)
        return;
    // Not on this stack as the view's child: what the menu's loop runs must not be able to
    // delete it twice. It goes with the view, or once it has closed.
    QPointer<QMenu> menu = new QMenu(this);
    // The actions chosen act on the rows the menu was opened on.
    const RowsInUse rowsInUse(this);
    const QList<QAction *> actions = recordActions();
    for (QAction *action : actions) {
        if (action->isEnabled())
            menu->addAction(action);
    }
    menu->exec(event->globalPos());
    if (menu)
        menu->deleteLater();
}

void kvMileagelogView::openGetInfo()
{
    // Without a selection the trip of the current cell.
    const QList<int> rows = selectedRows();
    if (!rows.isEmpty())
        emit getInfoRequested(rows.first());
    else if (currentIndex().isValid())
        emit getInfoRequested(currentIndex().row());
}

void kvMileagelogView::changeSelectedRow(int row)
{
    selectRow(row);
}

void kvMileagelogView::removeRecords()
{
    // Smart folders have no members to take a trip out of.
    if (m_collection.kind() == kvCollectionInfo::SmartFolder || refusedWhileImporting())
        return;
    // The trips as the user confirms them: the box runs the event loop, and a reload or another
    // program may give their ids to other trips meanwhile. A trip not yet stored keeps its row
    // while the box is open, under whatever id it gets.
    QList<kvRowIdentity> confirmed = selectedRecords();
    const kvKeyFollower follower(tableModel());
    const QPointer<kvMileagelogView> self(this);
    {
        const RowsInUse rowsInUse(this);
        if (!kvRemoveRecordsMessageBox::confirm(this) || !self)
            return;
    }
    // An insert still being written ends first (the file may give the new trip another id
    // then). An import may have started while the box was open: it numbers its trips on from
    // those it found, so none may go now.
    kvTableModel::waitForWrites();
    for (kvRowIdentity &trip : confirmed)
        trip.key = follower.keyNow(trip.key);
    if (refusedWhileImporting())
        return;
    emit widgetBecameInactive(nullptr);
    if (m_collection.kind() == kvCollectionInfo::None) {
        // A trip's folder memberships go with it, so a later trip with its id inherits none.
        if (!removeFromTable(confirmed, [](const QVariantList &ids, QSqlDatabase db) {
                return removeRecordsFromCollections(ids, db);
            }))
            return;
    } else if (!removeFromFolder(confirmed)) {
        return;
    }
    emit recordsRemoved();
}

bool kvMileagelogView::removeFromFolder(const QList<kvRowIdentity> &trips)
{
    kvTableModel *table = tableModel();
    if (!table || trips.isEmpty())
        return false;
    // Only the trips the user saw leave the folder; a trip another program put under the id of
    // one of them stays in it. A trip gone meanwhile leaves no membership behind.
    QSqlDatabase db = table->database();
    int replaced = 0;
    bool ok = db.transaction();
    const std::optional<QList<kvTableModel::InFile>> held =
        ok ? table->inFile(trips, db) : std::nullopt;
    ok = ok && held;
    QVariantList leaving;
    for (qsizetype i = 0; ok && i < trips.size(); ++i) {
        const kvTableModel::InFile state = held->at(i);
        if (state == kvTableModel::InFile::Replaced)
            ++replaced;
        // A trip added here and not stored has no membership; the one under its id is another's.
        else if (state == kvTableModel::InFile::Same || !trips.at(i).added)
            leaving << trips.at(i).key.toInt();
    }
    ok = ok && (leaving.isEmpty() || removeRecordsFromCollection(m_collection.id(), leaving, db));
    QSqlError error;
    if (!ok || !commitTransaction(db, &error)) {
        db.rollback();
        tellNotRemoved(error);
        return false;
    }
    rowsOutdated();
    table->tellRowsGone(replaced);
    return true;
}

void kvMileagelogView::insertRecordBeforeSelection()
{
    insertRecord(false);
}

void kvMileagelogView::insertRecordAfterSelection()
{
    insertRecord(true);
}

void kvMileagelogView::insertRecord(bool after)
{
    kvTableModel *table = tableModel();
    if (!table || refusedWhileImporting())
        return;
    // An earlier insert's write ends first; when it failed, the rows are the file's again.
    kvTableModel::waitForWrites();
    if (refusedWhileUnread())
        return;
    // Next to the selected trip in the log's own order, whatever the view's sort or search.
    QList<int> sourceRows = selectedSourceRowsDescending();
    if (sourceRows.isEmpty() && currentIndex().isValid())
        sourceRows << m_proxy->mapToSource(currentIndex()).row();
    if (sourceRows.isEmpty())
        return;
    int anchor = after ? sourceRows.first() : sourceRows.last();

    // Pending edits are written first; the renumbering then works on the stored rows only. A
    // failed write leaves them pending. The save loads the rows again: the anchor is found as
    // the trip the user chose, which another program may have replaced under its id.
    if (table->isDirty()) {
        kvRowIdentity anchorTrip = table->identity(anchor);
        const kvKeyFollower follower(table);
        if (!table->submitAll()) {
            tellInsertFailed(this);
            return;
        }
        anchorTrip.key = follower.keyNow(anchorTrip.key);
        anchor = table->rowsOf({anchorTrip}).constFirst();
        if (anchor < 0) {
            tellInsertRefused(this, true);
            return;
        }
    }
    const int rows = table->rowCount();
    const std::vector<qlonglong> ids = table->integers(IdColumn);
    const std::vector<qlonglong> sortids = table->integers(SortIdColumn);
    InsertWrite write;
    write.anchor = table->identity(anchor);
    write.anchorNumber = sortids[size_t(anchor)];
    write.after = after;
    write.rows = rows;
    bool contiguous = true;
    for (int r = 0; r < rows; ++r) {
        write.maxId = std::max(write.maxId, ids[size_t(r)]);
        write.idTimesNumber += ids[size_t(r)] * sortids[size_t(r)];
        contiguous = contiguous && sortids[size_t(r)] == r + 1;
    }
    const int position = after ? anchor + 1 : anchor;

    write.newId = write.maxId + 1;
    write.newSortid = position + 1;
    // Every trip from the new one's place on moves one number up.
    if (contiguous) {
        write.shiftAbove = position;
        write.changes = size_t(rows - position);
    } else {
        for (int r = 0; r < rows; ++r) {
            const qlonglong target = r < position ? r + 1 : r + 2;
            if (sortids[size_t(r)] != target)
                write.renumbered.emplace_back(ids[size_t(r)], target);
        }
        write.changes = write.renumbered.size();
    }

    // A long renumbering is written on a thread of its own while the window already shows
    // the new trip; the model takes the change without reading the whole table again. When the
    // file held other trips than those shown, the trips are read again once it is written; the
    // new trip, which the user may have edited meanwhile, goes on at once under the id the file
    // gave it.
    const std::shared_ptr<InsertOutcome> outcome = write.outcome;
    const QHash<int, qlonglong> newRow{{IdColumn, write.newId}};
    if (write.changes >= BackgroundRenumbering &&
        table->adoptInsertedRow(position, newRow, SortIdColumn)) {
        const QPointer<kvTableModel> model(table);
        const qlonglong shownId = write.newId;
        table->writeInBackground(
            std::move(write), this,
            [this, outcome] {
                tellInsertRefused(kvprompt::lastingParent(this),
                                  outcome->anchor == InsertOutcome::Gone ||
                                      outcome->anchor == InsertOutcome::Replaced);
            },
            [model, outcome] {
                if (model && !outcome->asShown)
                    model->select();
            },
            [model, outcome, shownId] {
                if (model && !outcome->asShown)
                    model->moveStoredKey(shownId, outcome->newId);
            });
    } else {
        // After a rollback the model shows what it showed before, unless the trip chosen was not
        // the file's any more; after the write it shows the new trip where the file holds it.
        QSqlDatabase db = table->database();
        if (QSqlError error; !beginWriteTransaction(db, &error)) {
            tellInsertFailed(this, error);
            return;
        }
        if (QSqlError error; !write(db) || !commitTransaction(db, &error)) {
            db.rollback();
            const bool anchorGone = outcome->anchor == InsertOutcome::Gone ||
                                    outcome->anchor == InsertOutcome::Replaced;
            if (anchorGone)
                table->select();
            tellInsertRefused(this, anchorGone, error);
            return;
        }
        if (!outcome->asShown || !table->adoptInsertedRow(position, newRow, SortIdColumn))
            table->select();
    }
    const std::vector<qlonglong> idsNow = table->integers(IdColumn);
    const auto at =
        std::find(idsNow.cbegin(), idsNow.cend(),
                  outcome->asShown.load() ? newRow.value(IdColumn) : outcome->newId.load());
    selectSourceRow(at == idsNow.cend() ? position : int(at - idsNow.cbegin()));
    emit recordInserted();
}

void kvMileagelogView::tellInsertRefused(QWidget *parent, bool anchorGone, const QSqlError &error)
{
    if (!anchorGone) {
        tellInsertFailed(parent, error);
        return;
    }
    kvprompt::tell(QMessageBox::Warning, QString(),
                   tr("The new record was not added: the record it was to be placed next to "
                      "was changed or removed by another program."),
                   tr("OK"), parent);
}

void kvMileagelogView::tellInsertFailed(QWidget *parent, const QSqlError &error)
{
    if (tellIfLibraryBusy(parent, error))
        return;
    kvprompt::tell(QMessageBox::Warning, QString(),
                   tr("The new record could not be added to the library."), tr("OK"), parent);
}

bool kvMileagelogView::refusedWhileImporting()
{
    if (!kvImportRecords::isImportingInto(m_source))
        return false;
    tellImportRunning(this);
    return true;
}

void kvMileagelogView::tellImportRunning(QWidget *parent)
{
    kvprompt::tell(QMessageBox::Information, QString(),
                   tr("Records cannot be added or deleted now. Please wait until the running "
                      "import has finished and try again."),
                   tr("OK"), parent);
}

bool kvMileagelogView::refuseWhileAnImportWrites(QWidget *parent)
{
    if (!kvImportRecords::isAnyRunning())
        return false;
    tellImportRunning(parent);
    return true;
}

void kvMileagelogView::selectSourceRow(int sourceRow)
{
    if (!m_proxy->sourceModel())
        return;
    const QModelIndex shown =
        m_proxy->mapFromSource(m_proxy->sourceModel()->index(sourceRow, IdColumn));
    if (!shown.isValid())
        return;
    setCurrentIndex(shown);
    selectRow(shown.row());
    scrollTo(shown);
}

void kvMileagelogView::addRecord()
{
    addRecord(1);
}

bool kvMileagelogView::refusedWhileUnread()
{
    kvTableModel *table = tableModel();
    if (!table || !table->loadFailed())
        return false;
    // The trips shown are not the file's. Read again, they show the user what is there to act
    // on; the action is chosen again on them.
    if (!table->select() && !tellIfLibraryBusy(this, table->lastError()))
        kvprompt::tell(QMessageBox::Warning, QString(),
                       tr("The records could not be read from the library."), tr("OK"), this);
    return true;
}

void kvMileagelogView::addRecord(int sortid)
{
    kvTableModel *table = tableModel();
    if (!table || refusedWhileImporting() || refusedWhileUnread())
        return;
    // The numbers follow every trip of the log, also those a search hides.
    qlonglong maxId = 0;
    qlonglong maxSortid = 0;
    for (int r = 0; r < table->rowCount(); ++r) {
        maxId = std::max(maxId, table->data(table->index(r, IdColumn)).toLongLong());
        maxSortid = std::max(maxSortid, table->data(table->index(r, SortIdColumn)).toLongLong());
    }
    QSqlRecord record = table->record();
    record.setValue(IdColumn, maxId + 1);
    record.setValue(SortIdColumn, std::max<qlonglong>(sortid, maxSortid + 1));
    if (!table->insertRecord(-1, record)) {
        tellInsertFailed(this);
        return;
    }
    selectSourceRow(table->rowCount() - 1);
    emit recordInserted();
}

QByteArray kvMileagelogView::dragText() const
{
    QByteArray text;
    const QList<int> rows = selectedRows();
    for (int row : rows) {
        text += m_proxy->data(m_proxy->index(row, IdColumn)).toString().toLatin1();
        text += ':';
    }
    return text;
}

QDrag *kvMileagelogView::createDrag()
{
    const QByteArray text = dragText();
    if (text.isEmpty())
        return nullptr;
    if (const kvTableModel *table = tableModel();
        table && kvImportRecords::isImportingInto(table)) {
        const QList<int> rows = selectedSourceRowsDescending();
        if (std::any_of(rows.cbegin(), rows.cend(),
                        [table](int row) { return table->isNewRow(row); })) {
            tellImportRunning(this);
            return nullptr;
        }
    }
    auto *drag = new QDrag(this);
    connect(drag, &QDrag::targetChanged, this,
            [this](QObject *target) { emit dragTargetChanged(qobject_cast<QWidget *>(target)); });
    connect(drag, &QObject::destroyed, this, &kvMileagelogView::dragEnded);
    auto *mime = new kvTripDragData;
    mime->setData(QString::fromLatin1(DragMimeType), text);
    drag->setMimeData(mime);
    // A dragged trip not yet stored that takes another id while the drag runs is dropped
    // under the id it has then.
    if (const kvTableModel *table = tableModel()) {
        const QList<int> rows = selectedRows();
        for (int row : rows)
            mime->trips << table->identity(m_proxy->mapToSource(m_proxy->index(row, 0)).row());
        connect(table, &kvTableModel::newRowKeyChanged, drag,
                [mime](const QVariant &from, const QVariant &to) {
                    const QString type = QString::fromLatin1(DragMimeType);
                    QList<QByteArray> ids = mime->data(type).split(':');
                    for (QByteArray &id : ids) {
                        if (!id.isEmpty() && id.toLongLong() == from.toLongLong())
                            id = QByteArray::number(to.toLongLong());
                    }
                    mime->setData(type, ids.join(':'));
                    for (kvRowIdentity &trip : mime->trips) {
                        if (trip.key == from)
                            trip.key = to;
                    }
                });
    }
    drag->setPixmap(QPixmap(QStringLiteral(":/images/drag.png")));
    drag->setHotSpot(QPoint(30, 10));
    return drag;
}

void kvMileagelogView::mouseMoveEvent(QMouseEvent *event)
{
    // No rubber-band selection while the button is held: a move is a drag or nothing.
    if (!dragDistanceReached(event))
        return;
    QDrag *drag = createDrag();
    if (!drag)
        return;
    const QPointer<kvMileagelogView> self(this);
    const QPointer<QDrag> ran(drag);
    const RowsInUse rowsInUse(this);
    drag->exec(Qt::CopyAction);
    if (ran)
        drag->deleteLater();
    if (self)
        emit dragInProgress();
}

void kvMileagelogView::dragEnterEvent(QDragEnterEvent *event)
{
    event->ignore();
    emit dragInProgress();
}

void kvMileagelogView::dragMoveEvent(QDragMoveEvent *event)
{
    event->ignore();
    emit dragInProgress();
}
