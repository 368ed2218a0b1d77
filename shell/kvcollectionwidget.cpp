#include "shell/kvcollectionwidget.h"

#include "library/kvcollections.h"
#include "library/kvdatabase.h"
#include "library/kvimportrecords.h"
#include "library/kvprompt.h"
#include "library/kvtablemodel.h"
#include "shell/kvcollectionwidgetselection.h"
#include "views/kvmileagelogproxymodel.h"
#include "views/kvmileagelogview.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QMenu>
#include <QPointer>
#include <QMimeData>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>

namespace {

int folderKind(const QListWidgetItem *item)
{
    const auto *entry = dynamic_cast<const kvCollectionWidgetItem *>(item);
    return entry && entry->view() ? entry->view()->collection().kind() : kvCollectionInfo::None;
}

} // namespace

kvCollectionWidgetItem::kvCollectionWidgetItem(const QString &text, QListWidget *list)
    : QListWidgetItem(text, list, QListWidgetItem::Type)
{}

kvCollectionWidgetItem::kvCollectionWidgetItem(kvMileagelogView *view, QListWidget *list)
    : QListWidgetItem(list, QListWidgetItem::Type)
    , m_view(view)
{
    const kvCollectionInfo folder = view->collection();
    if (folder.kind() == kvCollectionInfo::Folder) {
        setIcon(QIcon(QStringLiteral(":/images/collection.png")));
        setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDropEnabled);
    } else {
        // Smart folders keep the default flags, which take no drop.
        setIcon(QIcon(QStringLiteral(":/images/smartcollection.png")));
    }
    setText(folder.name());
}

kvCollectionWidget::kvCollectionWidget(QWidget *parent)
    : QListWidget(parent)
{
    m_rubberBand = new kvCollectionWidgetSelection(this);

    auto action = [this](const QString &text) { return new QAction(text, this); };
    m_printFolderAction = action(tr("Print"));
    m_exportFolderAction = action(tr("Export as CSV"));
    m_deleteFolderAction = action(tr("Delete folder"));
    m_deleteSmartFolderAction = action(tr("Delete folder"));
    m_editFiltersAction = action(tr("Edit filters"));
    m_editNameAction = action(tr("Edit name"));
    connect(m_printFolderAction, &QAction::triggered, this, &kvCollectionWidget::printCollection);
    connect(m_exportFolderAction, &QAction::triggered, this, &kvCollectionWidget::exportCollection);
    connect(m_deleteFolderAction, &QAction::triggered, this,
            qOverload<>(&kvCollectionWidget::removeCollection));
    connect(m_deleteSmartFolderAction, &QAction::triggered, this,
            qOverload<>(&kvCollectionWidget::removeCollection));
    connect(m_editFiltersAction, &QAction::triggered, this, &kvCollectionWidget::editCollection);
    connect(m_editNameAction, &QAction::triggered, this, &kvCollectionWidget::editCollectionName);

    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setSelectionRectVisible(false);
    setMouseTracking(true);
}

void kvCollectionWidget::setFolderViews(const QList<kvMileagelogView *> &views)
{
    // The entries go: nothing may point at them any more.
    clearRubberBand();
    m_dropTarget = nullptr;
    m_contextItem = nullptr;
    clear();

    QList<kvMileagelogView *> folders;
    QList<kvMileagelogView *> smartFolders;
    for (kvMileagelogView *view : views) {
        if (!view)
            continue;
        const int kind = view->collection().kind();
        if (kind == kvCollectionInfo::Folder)
            folders << view;
        else if (kind == kvCollectionInfo::SmartFolder)
            smartFolders << view;
    }
    for (kvMileagelogView *view : std::as_const(folders))
        addItem(new kvCollectionWidgetItem(view));
    for (kvMileagelogView *view : std::as_const(smartFolders))
        addItem(new kvCollectionWidgetItem(view));
    setFixedHeight(heightFor(count()));
}

kvMileagelogView *kvCollectionWidget::currentView() const
{
    const auto *entry = dynamic_cast<const kvCollectionWidgetItem *>(currentItem());
    return entry ? entry->view() : nullptr;
}

std::unique_ptr<QMenu> kvCollectionWidget::contextMenuAt(const QPoint &pos)
{
    m_contextItem = nullptr;
    QListWidgetItem *item = itemAt(pos);
    if (!item)
        return nullptr;
    setCurrentItem(item);
    emit itemClicked(item);
    // The click may have refilled the list.
    item = itemAt(pos);
    const auto *entry = dynamic_cast<const kvCollectionWidgetItem *>(item);
    if (!entry || !entry->view())
        return nullptr;
    m_contextItem = item;
    return contextMenuFor(item);
}

std::unique_ptr<QMenu> kvCollectionWidget::contextMenuFor(QListWidgetItem *item)
{
    const auto *entry = dynamic_cast<const kvCollectionWidgetItem *>(item);
    if (!entry || !entry->view())
        return nullptr;
    const int kind = entry->view()->collection().kind();
    if (kind != kvCollectionInfo::Folder && kind != kvCollectionInfo::SmartFolder)
        return nullptr;

    auto menu = std::make_unique<QMenu>(this);
    if (kind == kvCollectionInfo::Folder) {
        menu->addAction(m_deleteFolderAction);
    } else {
        menu->addAction(m_deleteSmartFolderAction);
        menu->addAction(m_editFiltersAction);
    }
    menu->addAction(m_editNameAction);
    menu->addSeparator();
    menu->addAction(m_exportFolderAction);
    menu->addAction(m_printFolderAction);
    const bool hasRows = entry->view()->proxyModel()->rowCount() != 0;
    m_exportFolderAction->setEnabled(hasRows);
    m_printFolderAction->setEnabled(hasRows);
    return menu;
}

void kvCollectionWidget::contextMenuEvent(QContextMenuEvent *event)
{
    // A mouse menu comes through the viewport, in its coordinates; the menu key asks for the
    // current entry's.
    QPoint pos = event->pos();
    QPoint globalPos = event->globalPos();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        if (!currentItem())
            return;
        pos = visualItemRect(currentItem()).center();
        globalPos = viewport()->mapToGlobal(pos);
    }
    if (std::unique_ptr<QMenu> menu = contextMenuAt(pos))
        menu->exec(globalPos);
}

void kvCollectionWidget::removeCollection()
{
    // The folder the box asks about: its view goes when its library closes or the folder is
    // deleted, and another library may hold a folder under the same id.
    const QPointer<const kvMileagelogView> view = currentView();
    if (!view)
        return;
    const kvCollectionInfo folder = view->collection();
    kvPromptRequest request;
    request.icon = QMessageBox::Warning;
    request.title = tr("Korvane Desktop");
    request.text = tr("Are you sure you want to permanently delete the selected folder?");
    request.buttons = {{tr("Cancel"), QMessageBox::RejectRole},
                       {tr("Delete"), QMessageBox::AcceptRole}};
    request.defaultButton = 1;
    request.escapeButton = 0;
    request.parent = this;
    if (kvprompt::ask(request) != 1 || !view)
        return;
    if (folder.kind() == kvCollectionInfo::Folder)
        emit removeCollection(folder.id());
    else if (folder.kind() == kvCollectionInfo::SmartFolder)
        emit removeSmartCollection(folder.id());
}

void kvCollectionWidget::editCollection()
{
    const kvMileagelogView *view = currentView();
    if (view && view->collection().kind() == kvCollectionInfo::SmartFolder)
        emit editSmartCollection(view->collection().id());
}

void kvCollectionWidget::printCollection()
{
    if (const kvMileagelogView *view = currentView())
        emit printRequested(view->collection().id());
}

void kvCollectionWidget::exportCollection()
{
    if (const kvMileagelogView *view = currentView())
        emit exportRequested(view->collection().id());
}

void kvCollectionWidget::clearRubberBand()
{
    m_rubberBand->hide();
}

void kvCollectionWidget::focusOutEvent(QFocusEvent *event)
{
    QListWidget::focusOutEvent(event);
    emit focusLost();
}

void kvCollectionWidget::leaveEvent(QEvent *event)
{
    QListWidget::leaveEvent(event);
    m_rubberBand->hide();
    m_dropTarget = nullptr;
}

bool kvCollectionWidget::acceptsSource(const QObject *source)
{
    // A drag from another program has no source object at all.
    const auto *widget = qobject_cast<const QWidget *>(source);
    return widget && widget->objectName() == QLatin1String("ritregView");
}

void kvCollectionWidget::handleDragEnter(QDragEnterEvent *event)
{
    if (acceptsSource(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void kvCollectionWidget::dragEnterEvent(QDragEnterEvent *event)
{
    handleDragEnter(event);
}

bool kvCollectionWidget::dragOver(const QPoint &pos, const QObject *source)
{
    QListWidgetItem *item = itemAt(pos);
    if (!item || folderKind(item) != kvCollectionInfo::Folder || !acceptsSource(source)) {
        m_rubberBand->hide();
        m_dropTarget = nullptr;
        return false;
    }
    if (item != m_dropTarget) {
        // The frame is a child of the list, the entry's rectangle is the viewport's.
        m_rubberBandRect =
            visualItemRect(item).normalized().translated(viewport()->geometry().topLeft());
        m_rubberBand->setGeometry(m_rubberBandRect);
        m_rubberBand->setStyleSheet(item == currentItem()
                                        ? kvCollectionWidgetSelection::CurrentFolderStyle
                                        : kvCollectionWidgetSelection::OtherFolderStyle);
        m_rubberBand->show();
        m_rubberBand->raise();
        m_dropTarget = item;
    }
    return true;
}

void kvCollectionWidget::dragMoveEvent(QDragMoveEvent *event)
{
    if (dragOver(event->position().toPoint(), event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void kvCollectionWidget::handleDrop(QDropEvent *event)
{
    QListWidgetItem *target = m_dropTarget;
    m_rubberBand->hide();
    m_dropTarget = nullptr;
    if (!acceptsSource(event->source()) || !target ||
        folderKind(target) != kvCollectionInfo::Folder) {
        event->ignore();
        return;
    }
    const int folderId = static_cast<kvCollectionWidgetItem *>(target)->view()->collection().id();
    event->acceptProposedAction();
    // Told once the drag has ended: a box now would run inside the drag's own loop.
    m_dropError = QSqlError();
    const DropOutcome outcome = storeDrop(event->mimeData(), folderId);
    if (outcome == DropOutcome::Gone)
        QTimer::singleShot(0, this, [this, folderId] { emit collectionGone(folderId); });
    if (outcome == DropOutcome::Failed) {
        // Whether another program held the file is asked now, while it may still hold it.
        const bool busy =
            heldByAnother(m_dropError) || writeLockHeldElsewhere(QSqlDatabase::database());
        QTimer::singleShot(0, this, [this, busy] {
            if (busy)
                tellLibraryBusy(this);
            else
                kvprompt::tell(QMessageBox::Warning, QString(),
                               tr("Your changes to the database could not be saved."), tr("OK"),
                               this);
        });
    }
}

void kvCollectionWidget::dropEvent(QDropEvent *event)
{
    handleDrop(event);
}

bool kvCollectionWidget::dropRecords(const QMimeData *data, int folderId)
{
    const DropOutcome outcome = storeDrop(data, folderId);
    if (outcome == DropOutcome::Gone)
        emit collectionGone(folderId);
    return outcome == DropOutcome::Stored;
}

kvCollectionWidget::DropOutcome kvCollectionWidget::storeDrop(const QMimeData *data, int folderId)
{
    if (!data)
        return DropOutcome::Failed;
    QByteArray text = data->data(QString::fromLatin1(kvMileagelogView::DragMimeType));
    const int end = text.indexOf('\0');
    if (end >= 0)
        text.truncate(end);
    const QStringList parts = QString::fromLatin1(text).split(QLatin1Char(':'));
    QList<int> recordIds;
    for (const QString &part : parts) {
        bool ok = false;
        const int recordId = part.toInt(&ok, 10);
        if (ok && recordId > 0)
            recordIds.append(recordId);
    }

    // The window's own import holds the file until its end (and a new trip's id is not safe
    // from it): nothing is filed meanwhile.
    kvTableModel *trips = tripModel(folderId);
    if (trips && kvImportRecords::isImportingInto(trips)) {
        kvMileagelogView::tellImportRunning(this);
        return DropOutcome::Refused;
    }
    // An insert still being written ends first: a dropped trip may be the new one.
    kvTableModel::waitForWrites();
    QSqlDatabase db = QSqlDatabase::database();
    if (!db.isOpen())
        return DropOutcome::Failed;
    QList<kvRowIdentity> dropped = draggedTrips(data, recordIds, trips);
    // A new trip stored under another id than it had joins the folder by the id it got.
    const kvKeyFollower follower(trips);
    if (const DropOutcome saved = storeNewTrips(recordIds, folderId, db);
        saved != DropOutcome::Stored)
        return saved;
    for (kvRowIdentity &trip : dropped)
        trip.key = follower.keyNow(trip.key);
    // The folder is read under the write lock, in the transaction that files the trips: another
    // window may have deleted it.
    if (!beginWriteTransaction(db, &m_dropError))
        return DropOutcome::Failed;
    const std::optional<bool> folderThere =
        folderInFile(folderId, kvCollectionInfo::Folder, db, &m_dropError);
    if (!folderThere || !*folderThere) {
        db.rollback();
        return folderThere ? DropOutcome::Gone : DropOutcome::Failed;
    }
    // Only the trips as they were dragged join the folder: a membership names a stored trip,
    // and another program may have given a dragged trip's id to another trip meanwhile.
    std::optional<QList<kvTableModel::InFile>> held;
    if (trips) {
        held = trips->inFile(dropped, db);
    } else {
        // No view of the folder shows trips: the ids name the stored trips.
        held.emplace();
        for (const kvRowIdentity &trip : std::as_const(dropped)) {
            const std::optional<bool> stored = isStoredTrip(trip.key.toInt(), db);
            if (!stored) {
                held.reset();
                break;
            }
            held->append(*stored ? kvTableModel::InFile::Same : kvTableModel::InFile::Gone);
        }
    }
    int refused = 0;
    bool ok = held.has_value();
    for (qsizetype i = 0; ok && i < dropped.size(); ++i) {
        if (held->at(i) != kvTableModel::InFile::Same)
            ++refused;
        else
            ok = addRecordToCollection(folderId, dropped.at(i).key.toInt(), db);
    }
    // A half-stored drop would leave the folder with some of the dragged trips only.
    if (!ok || !commitTransaction(db, &m_dropError)) {
        db.rollback();
        return DropOutcome::Failed;
    }
    emit collectionChanged(folderId);
    if (refused == 0 || !trips)
        return DropOutcome::Stored;
    trips->tellRowsGone(refused);
    return DropOutcome::Refused;
}

QList<kvRowIdentity> kvCollectionWidget::draggedTrips(const QMimeData *data,
                                                      const QList<int> &recordIds,
                                                      const kvTableModel *trips)
{
    if (const auto *dragged = qobject_cast<const kvTripDragData *>(data);
        dragged && !dragged->trips.isEmpty())
        return dragged->trips;
    // Drag data of another kind names the trips by id only: the trips the model shows now.
    QHash<qlonglong, int> rowOfId;
    const std::vector<qlonglong> ids = trips ? trips->integers(0) : std::vector<qlonglong>();
    for (size_t row = 0; row < ids.size(); ++row)
        rowOfId.insert(ids[row], int(row));
    QList<kvRowIdentity> dropped;
    for (int recordId : recordIds) {
        const int row = rowOfId.value(recordId, -1);
        kvRowIdentity trip = trips && row >= 0 ? trips->identity(row) : kvRowIdentity();
        // No trip the model shows: none the user saw either.
        trip.key = recordId;
        dropped << trip;
    }
    return dropped;
}

kvCollectionWidget::DropOutcome kvCollectionWidget::storeNewTrips(const QList<int> &recordIds,
                                                                  int folderId, QSqlDatabase db)
{
    // A new trip joins a folder only once it is stored, so the edits waiting in the trip model,
    // the new trips among them, are saved before any of them joins one.
    kvTableModel *const model = tripModel(folderId);
    bool unstored = false;
    for (int recordId : recordIds) {
        const std::optional<bool> stored = isStoredTrip(recordId, db);
        if (!stored)
            return DropOutcome::Failed;
        // Another program may have stored a trip under a new trip's id.
        unstored = unstored || !*stored || (model && model->isNewKey(recordId));
    }
    kvTableModel *trips = unstored ? model : nullptr;
    if (!trips || !trips->isDirty() || trips->submitAll())
        return DropOutcome::Stored;
    // The edits stay waiting; the folder stays as it was.
    if (!tellIfLibraryBusy(this, trips->lastError()))
        kvprompt::tell(QMessageBox::Warning, QString(),
                       tr("Your changes to the database could not be saved."), tr("OK"), this);
    return DropOutcome::Refused;
}

std::optional<bool> kvCollectionWidget::isStoredTrip(int recordId, QSqlDatabase db)
{
    QSqlQuery query(db);
    if (!query.prepare(QStringLiteral("SELECT 1 FROM records WHERE id=? LIMIT 1")))
        return std::nullopt;
    query.addBindValue(recordId);
    if (!query.exec())
        return std::nullopt;
    return query.next();
}

kvTableModel *kvCollectionWidget::tripModel(int folderId) const
{
    for (int i = 0; i < count(); ++i) {
        const auto *entry = dynamic_cast<const kvCollectionWidgetItem *>(item(i));
        const kvMileagelogView *view = entry ? entry->view() : nullptr;
        if (!view || view->collection().kind() != kvCollectionInfo::Folder ||
            view->collection().id() != folderId)
            continue;
        return view->tableModel();
    }
    return nullptr;
}
