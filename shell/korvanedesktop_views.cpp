// The record views of an open library: models, views and their column set-up, the titles in
// the current unit, the footer, the switch of menus with the shown page, the selection of the
// side-list entries, and the window's current device panel.
#include "shell/korvanedesktop.h"

#include "devicepanels/device_base.h"
#include "library/kvcollections.h"
#include "library/kvdatabase.h"
#include "library/kvimportrecords.h"
#include "library/kvlockwait.h"
#include "library/kvprompt.h"
#include "library/kvtablemodel.h"
#include "library/kvunits.h"
#include "shell/kvcollectionwidget.h"
#include "shell/kvlibrarygate.h"
#include "shell/mainprogressview.h"
#include "views/focusawarelineedit.h"
#include "views/kvalertbookproxymodel.h"
#include "views/kvalertbookview.h"
#include "views/kvcollectionlabel.h"
#include "views/kvcomboeditdelegate.h"
#include "views/kvdateeditdelegate.h"
#include "views/kvlineeditdelegate.h"
#include "views/kvlocalizedtimeeditdelegate.h"
#include "views/kvmileagelogproxymodel.h"
#include "views/kvmileagelogview.h"
#include "views/kvsearchlineedit.h"
#include "views/kvtimeeditdelegate.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QStackedLayout>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <utility>

namespace {

// Style sheet for trip pages, matched by the object name "ritregView" that createMileageLogView
// gives each trip view; createAlertBookView reuses it by replacing that name with "alertbookView",
// so the selector text and both object names must change together.
const QString tripViewStyle =
    QStringLiteral("#ritregView { border:0;font-family:\"Lucida Grande\"; font-size: 10px; "
                   "alternate-background-color: #e0e8ec; selection-background-color:#97cadf;"
                   "selection-color:#000; } #ritregView::item { border-right: 1px solid #94999b; } "
                   "#ritregView::item:selected { border-right: 1px solid #94999b; "
                   "background-color:#97cadf;}");
// Header style matched by the object name "tvHHeader"; the alert header takes a copy with that
// name replaced by "abHHeader".
const QString tripHeaderStyle =
    QStringLiteral("#tvHHeader::section { font-size:10px;border:0; border-bottom:1px solid #000; "
                   "border-right:1px solid #bfc9cd; background-color: #cbd4d8; color: #57676f; "
                   "selection-background-color:#cbd4d8; selection-color:#57676f; }");
// One fixed header height, shared by every trip header and the alert header.
constexpr int HeaderHeight = 28;
// How often a table another program kept from being read is tried again.
constexpr int UnreadRetryMs = 300;

// The Edit menu serves text editors only; a combo box of the trip type has nothing to cut or
// paste.
bool isTextDelegate(const QAbstractItemDelegate *delegate)
{
    // Any other delegate, including the combo delegate of the trip type and a null pointer, gives
    // false, because qobject_cast of a null or unrelated object returns null.
    return qobject_cast<const kvLineEditDelegate *>(delegate) ||
           qobject_cast<const kvDateEditDelegate *>(delegate) ||
           qobject_cast<const kvTimeEditDelegate *>(delegate) ||
           qobject_cast<const kvLocalizedTimeEditDelegate *>(delegate);
}

// Runs a task once, from the event loop, after the watched widget's first paint.
class AfterFirstPaint : public QObject
{
public:
    // Parented to the watched widget, so it is deleted with that widget; if no paint comes before
    // then, the task never runs.
    AfterFirstPaint(QWidget *watched, std::function<void()> task)
        : QObject(watched)
        , m_task(std::move(task))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The flag keeps a second Paint, delivered before the removal takes effect, from
        // scheduling the task twice.
        if (event->type() == QEvent::Paint && !m_scheduled) {
            m_scheduled = true;
            // Later paints no longer pass through this filter.
            watched->removeEventFilter(this);
            // A zero-delay timer runs the task from the event loop once the paint has finished;
            // with this object as context, the call is dropped if the object has been deleted
            // meanwhile.
            QTimer::singleShot(0, this, [this] {
                m_task();
                // The helper removes itself once its single task has run.
                deleteLater();
            });
        }
        // The paint is never consumed; the widget paints as usual.
        return false;
    }

private:
    std::function<void()> m_task;
    // Set on the first paint; afterwards no further task is scheduled.
    bool m_scheduled = false;
};

// Used by deleteAllViews and deleteAlertBookView right before the model itself is deleted.
void releaseModel(kvTableModel *model)
{
    // The statement of the model's last select() must be released before the connection goes.
    QSqlQuery query = model->query();
    // finish() ends the active statement of the model's query; clear() then drops the rows the
    // model still holds.
    query.finish();
    model->clear();
}

} // namespace

// Fills the two hashes from field name to column info with titles in the current distance unit;
// metricsChanged calls it again after a unit change, and applyHeaderTitles copies the titles onto
// the models.
void KorvaneDesktop::buildColumnHeaderTables()
{
    // The unit is read once per call, so with miles the trip field "startkm" gets the title "Start
    // (mi)" and "speed" gets "Speed (mph)".
    const bool miles = kvUnits::miles();
    const QString distance = miles ? tr("mi") : tr("km");
    const QString speed = miles ? tr("mph") : tr("kph");
    // The degree sign, used in both "Direction" titles.
    const QString degree = QString(QChar(0x00B0));

    // Any earlier info for the field is deleted before the new one goes in, so a rebuild neither
    // leaks nor keeps an old title; the third argument is true only for the field "id".
    auto store = [](QHash<QString, kvColumnInfo *> &table, const QString &field,
                    const QString &title) {
        delete table.take(field);
        table.insert(field, new kvColumnInfo(field, title, field == QLatin1String("id")));
    };

    // Keyed by field name in the hash, so the order of this list has no effect; "id" and "sortid"
    // share the title "Record #".
    const QList<std::pair<const char *, QString>> trips = {
        {"id", tr("Record #")},
        {"sortid", tr("Record #")},
        {"date", tr("Date")},
        {"number", tr("Trip #")},
        {"type", tr("Trip type")},
        {"starttime", tr("Start time")},
        {"endtime", tr("End time")},
        {"duration", tr("Duration")},
        {"startkm", tr("Start (%1)").arg(distance)},
        {"endkm", tr("End (%1)").arg(distance)},
        {"distance", tr("Distance (%1)").arg(distance)},
        {"zipfrom", tr("From postal")},
        {"streetfrom", tr("From street")},
        {"locationfrom", tr("From city")},
        {"countryfrom", tr("From country")},
        {"zipto", tr("To postal")},
        {"streetto", tr("To street")},
        {"locationto", tr("To city")},
        {"countryto", tr("To country")},
        {"visitaddress", tr("Destination")},
        {"pitstopinfo", tr("Pitstop")},
        {"routevia", tr("Route")},
        {"remarks", tr("Notes")},
        {"startgps", tr("From GPS location")},
        {"stopgps", tr("To GPS location")},
        {"direction", tr("Direction (%1)").arg(degree)},
        {"speed", tr("Speed (%1)").arg(speed)},
    };
    for (const auto &[field, title] : trips)
        store(mileageLogColumns, QString::fromLatin1(field), title);

    // The alert table's fields; "speed" and "direction" carry the same unit suffixes as the trip
    // titles.
    const QList<std::pair<const char *, QString>> alerts = {
        {"id", tr("Record #")},
        {"date", tr("Date")},
        {"number", tr("Trip #")},
        {"time", tr("Time")},
        {"type", tr("Trap type")},
        {"speed", tr("Speed (%1)").arg(speed)},
        {"info", tr("Trap details")},
        {"street", tr("Street")},
        {"location", tr("City")},
        {"country", tr("Country")},
        {"direction", tr("Direction (%1)").arg(degree)},
        {"gps", tr("GPS coordinate")},
        {"amplitude", tr("Amplitude")},
        {"sortid", tr("Sort id")},
    };
    for (const auto &[field, title] : alerts)
        store(alertBookColumns, QString::fromLatin1(field), title);
}

// Titles are placed by column position: position i takes the title of the i-th name in the fields
// list, and a field without info in the hash keeps its current header.
void KorvaneDesktop::applyHeaderTitles()
{
    auto apply = [](kvTableModel *model, const QStringList &fields,
                    const QHash<QString, kvColumnInfo *> &columns) {
        // A missing model is skipped: rebuildMileageLogModel calls this before createAlertBookView
        // has made the alert model.
        if (!model)
            return;
        for (int i = 0; i < fields.size(); ++i) {
            if (const kvColumnInfo *info = columns.value(fields.at(i)))
                model->setHeaderData(i, Qt::Horizontal, info->title(), Qt::EditRole);
        }
    };
    apply(mileageLogModel, mileageLogFields, mileageLogColumns);
    apply(alertBookModel, alertBookFields, alertBookColumns);
}

// Makes one view over the shared trip model; a collection of kind None stands for the whole log,
// any other kind for a folder page.
kvMileagelogView *KorvaneDesktop::createMileageLogView(const kvCollectionInfo &folder)
{
    // A folder's view filters its rows when first shown or read.
    auto *view = new kvMileagelogView(mileageLogModel, folder);
    view->setObjectName(QStringLiteral("ritregView"));
    view->horizontalHeader()->setObjectName(QStringLiteral("tvHHeader"));
    view->horizontalHeader()->setFixedHeight(HeaderHeight);

    // Delegates are set by column position in the model: columns 1 and 3 and 8 to 24 get line
    // editors, 2 a date editor, 4 the combo box, 5 and 6 localized time editors, 7 a time editor.
    view->setItemDelegateForColumn(1, lineEditDelegate);
    view->setItemDelegateForColumn(3, lineEditDelegate);
    view->setItemDelegateForColumn(2, dateEditDelegate);
    view->setItemDelegateForColumn(4, comboEditDelegate);
    view->setItemDelegateForColumn(5, localizedTimeEditDelegate);
    view->setItemDelegateForColumn(6, localizedTimeEditDelegate);
    view->setItemDelegateForColumn(7, timeEditDelegate);
    for (int column = 8; column <= 24; ++column)
        view->setItemDelegateForColumn(column, lineEditDelegate);
    // Columns 0 and 25 to 27 stay in the model but are not shown.
    view->setHiddenColumns({0, 25, 26, 27});

    // Ascending by column 1, the same column the model sorts its select on.
    view->sortByColumn(1, Qt::AscendingOrder);

    // A removal or an insert both rewrites the footer totals and refreshes the folder page.
    connect(view, &kvDataView::recordsRemoved, this, &KorvaneDesktop::updateFooterMessage);
    connect(view, &kvDataView::recordsRemoved, this, &KorvaneDesktop::refreshFolderView);
    connect(view, &kvMileagelogView::recordInserted, this, &KorvaneDesktop::updateFooterMessage);
    connect(view, &kvMileagelogView::recordInserted, this, &KorvaneDesktop::refreshFolderView);
    connect(view, &kvDataView::widgetBecameActive, this, &KorvaneDesktop::handleWidgetEditability);
    connect(view, qOverload<QWidget *>(&kvDataView::widgetBecameInactive), this,
            &KorvaneDesktop::cleanupViewWidget);
    // Either drag signal clears the rubber band of the folder list.
    connect(view, &kvMileagelogView::dragEnded, folderList, &kvCollectionWidget::clearRubberBand);
    connect(view, &kvMileagelogView::dragInProgress, folderList,
            &kvCollectionWidget::clearRubberBand);
    // openTripInfo finds this view again through sender().
    connect(view, &kvMileagelogView::getInfoRequested, this, &KorvaneDesktop::openTripInfo);
    connect(view, &kvMileagelogView::tripFiguresChanged, this,
            &KorvaneDesktop::updateFooterMessage);

    // The whole log is the page shown on open. A folder's page is styled, measured and added to
    // the stack of pages when it is first shown (showPage): every widget in the window is styled
    // anew when the application's style is installed after start-up, and opening a library
    // need not pay that, nor the style sheets, for pages nobody has looked at yet.
    if (folder.kind() == kvCollectionInfo::None) {
        // The whole-log page is styled, stacked and measured now, as it is shown on open.
        addTripPage(view);
        view->resizeColumnsToContents();
    } else {
        // Column widths for a folder page wait until the page is first shown.
        view->resizeColumnsToContentsWhenShown();
    }
    return view;
}

// Called for the whole-log view at creation and from showPage for a folder view the first time it
// is shown.
void KorvaneDesktop::addTripPage(kvMileagelogView *view)
{
    view->setStyleSheet(tripViewStyle);
    view->horizontalHeader()->setStyleSheet(tripHeaderStyle);
    viewStack->addWidget(view);
}

// Reads the folder and smart folder definitions, replaces the trip model, then builds the
// whole-log view and one view per folder, in that order, all over the new model.
void KorvaneDesktop::rebuildMileageLogModel()
{
    QSqlDatabase db = QSqlDatabase::database();
    const QList<kvCollectionInfo> folders = loadCollections(db);
    const QList<kvCollectionInfo> smartFolders = loadSmartCollections(db);

    // Deleting a null pointer does nothing, so the first build needs no check.
    delete mileageLogModel;
    mileageLogModel = new kvTableModel(nullptr, db);
    mileageLogModel->setTable(QStringLiteral("records"));
    mileageLogModel->setRowIdentity(kvdb::TripIdentityFields, QLatin1String(kvdb::RowNumberField));
    // Edits are held in the model until they are submitted, which is why a reload can keep them
    // and why dropped edits are counted.
    mileageLogModel->setEditStrategy(QSqlTableModel::OnManualSubmit);
    // The sort is set before select(), so the first read already comes sorted.
    mileageLogModel->setSort(1, Qt::AscendingOrder);
    mileageLogModel->select();
    connect(mileageLogModel, &kvTableModel::editsDroppedAtSave, this,
            &KorvaneDesktop::noteDroppedEdits);
    // A reload that meets another program's lock (the one after an import, say) is tried
    // again once the file may be free, not left empty until the user clicks.
    connect(mileageLogModel, &QAbstractItemModel::modelReset, this,
            &KorvaneDesktop::watchUnreadTables);
    applyHeaderTitles();
    // The importer writes through the new model.
    m_importer->setMileageLogModel(mileageLogModel);

    // The whole-log view is built with a default collection info.
    mileageLogView = createMileageLogView(kvCollectionInfo());
    for (const kvCollectionInfo &folder : folders)
        folderViews.append(createMileageLogView(folder));
    for (const kvCollectionInfo &folder : smartFolders)
        folderViews.append(createMileageLogView(folder));
}

// Builds the alert model and page; unlike folder pages, the alert page is styled and stacked at
// once.
void KorvaneDesktop::createAlertBookView()
{
    // No parent: deleteAlertBookView deletes it explicitly after releasing it.
    alertBookModel = new kvTableModel(nullptr, QSqlDatabase::database());
    alertBookModel->setTable(QStringLiteral("records_alertbook"));
    alertBookModel->setRowIdentity(kvdb::AlertIdentityFields, QLatin1String(kvdb::RowNumberField));
    alertBookModel->setEditStrategy(QSqlTableModel::OnManualSubmit);
    alertBookModel->select();
    connect(alertBookModel, &kvTableModel::editsDroppedAtSave, this,
            &KorvaneDesktop::noteDroppedEdits);
    connect(alertBookModel, &QAbstractItemModel::modelReset, this,
            &KorvaneDesktop::watchUnreadTables);
    applyHeaderTitles();

    alertBookView = new kvAlertBookView(centralWidget());
    // Held until the page is first shown or read: the sort below then places nothing yet.
    auto *proxy = new kvAlertBookProxyModel(alertBookView);
    // Rows are held before the source model is set, so the sortByColumn below places nothing;
    // placeRows runs after the first paint of the log or when the alert page is selected.
    proxy->holdRows();
    proxy->setSourceModel(alertBookModel);
    alertBookView->setObjectName(QStringLiteral("alertbookView"));
    // The trip style with its object name swapped, so the same look applies to the alert view.
    alertBookView->setStyleSheet(
        QString(tripViewStyle)
            .replace(QLatin1String("ritregView"), QLatin1String("alertbookView")));
    alertBookView->horizontalHeader()->setObjectName(QStringLiteral("abHHeader"));
    alertBookView->horizontalHeader()->setStyleSheet(
        QString(tripHeaderStyle).replace(QLatin1String("tvHHeader"), QLatin1String("abHHeader")));
    alertBookView->horizontalHeader()->setFixedHeight(HeaderHeight);
    alertBookView->setModel(proxy);

    // Columns 1 and 3 get date and localized time editors, every other shown column a line editor;
    // there is no combo box, which is why isRecordTextEditor accepts any alert cell.
    alertBookView->setItemDelegateForColumn(0, lineEditDelegate);
    alertBookView->setItemDelegateForColumn(2, lineEditDelegate);
    alertBookView->setItemDelegateForColumn(1, dateEditDelegate);
    alertBookView->setItemDelegateForColumn(3, localizedTimeEditDelegate);
    for (int column = 4; column <= 11; ++column)
        alertBookView->setItemDelegateForColumn(column, lineEditDelegate);
    // Columns 12 to 15 are kept in the model but hidden.
    alertBookView->setHiddenColumns({12, 13, 14, 15});
    alertBookView->sortByColumn(0, Qt::AscendingOrder);

    connect(alertBookView, &kvDataView::recordsRemoved, this, &KorvaneDesktop::refreshFolderView);
    connect(alertBookView, &kvDataView::widgetBecameActive, this,
            &KorvaneDesktop::handleWidgetEditability);
    connect(alertBookView, qOverload<QWidget *>(&kvDataView::widgetBecameInactive), this,
            &KorvaneDesktop::cleanupViewWidget);
    // Stacked at once so that showPage finds it already present.
    viewStack->addWidget(alertBookView);
    m_importer->setAlertBookModel(alertBookModel);
}

// Order matters: the importer drops its pointer, the shown trip page is replaced, the views go,
// and only then is the model they display released and deleted.
void KorvaneDesktop::deleteAllViews()
{
    // The import thread lets go of the model before it goes.
    m_importer->setMileageLogModel(nullptr);
    // A trip page that goes while shown would show the next one, which would filter its trips
    // and fit its columns for nothing.
    if (currentTripView())
        viewStack->setCurrentWidget(emptyView);
    // Pointers are nulled so currentTripView and updatePrintMenu do not compare against a deleted
    // view.
    delete mileageLogView;
    mileageLogView = nullptr;
    while (!folderViews.isEmpty())
        delete folderViews.takeFirst();
    // Without a library open the model is null and nothing is released.
    if (mileageLogModel) {
        releaseModel(mileageLogModel);
        delete mileageLogModel;
        mileageLogModel = nullptr;
    }
}

// Same order for the alerts: importer first, then the view, then the model.
void KorvaneDesktop::deleteAlertBookView()
{
    m_importer->setAlertBookModel(nullptr);
    delete alertBookView;
    alertBookView = nullptr;
    if (alertBookModel) {
        releaseModel(alertBookModel);
        delete alertBookModel;
        alertBookModel = nullptr;
    }
}

// Sets up everything an open library shows; the connections made here are collected in
// m_libraryConnections so tearDownLibraryViews can undo exactly these.
void KorvaneDesktop::setUpLibraryViews()
{
    // The window's reads wait for the commits of its own import and saves; another program's
    // lock they wait for a frame or two only.
    kvWindowLockWait::install(QSqlDatabase::database());
    rebuildMileageLogModel();
    createAlertBookView();
    // The alert page sorts its alerts once the whole log has painted: the user sees the log
    // first. A folder's page filters its trips only when it is shown or its rows are needed.
    new AfterFirstPaint(mileageLogView->viewport(), [this] {
        if (alertBookView)
            alertBookView->placeRows();
    });

    m_libraryConnections << connect(folderCaption, &kvCollectionLabel::dragEntered, folderList,
                                    &kvCollectionWidget::clearRubberBand);
    libraryList->show();

    // Qt calls slots in the order they were connected, so a click first runs
    // processItemFolderUpdate and then folder_removeEditor, in both lists.
    m_libraryConnections << connect(libraryList, &QListWidget::itemClicked, this,
                                    &KorvaneDesktop::processItemFolderUpdate)
                         << connect(libraryList, &QListWidget::itemClicked, this,
                                    &KorvaneDesktop::folder_removeEditor)
                         << connect(folderList, &kvCollectionWidget::collectionEmptied, this,
                                    &KorvaneDesktop::refreshFolderView)
                         << connect(folderList,
                                    qOverload<int>(&kvCollectionWidget::removeCollection), this,
                                    &KorvaneDesktop::removeFolderFromList)
                         << connect(folderList, &kvCollectionWidget::removeSmartCollection, this,
                                    &KorvaneDesktop::removeSmartFolderFromList)
                         << connect(folderList, &kvCollectionWidget::editSmartCollection, this,
                                    &KorvaneDesktop::editSmartFolder)
                         << connect(folderList, &kvCollectionWidget::editCollectionName, this,
                                    &KorvaneDesktop::performFolderNameEdit)
                         << connect(folderList, &QListWidget::itemClicked, this,
                                    &KorvaneDesktop::processItemFolderUpdate)
                         << connect(folderList, &QListWidget::itemClicked, this,
                                    &KorvaneDesktop::folder_removeEditor)
                         << connect(folderList, &QListWidget::itemDoubleClicked, this,
                                    &KorvaneDesktop::folder_insertEditor)
                         << connect(folderList, &kvCollectionWidget::printRequested, this,
                                    &KorvaneDesktop::printAction)
                         << connect(folderList, &kvCollectionWidget::exportRequested, this,
                                    &KorvaneDesktop::exportToCsv);
    // Builds the folder entries for the views just made and sizes the list.
    layoutFolderList();
}

// Reverses setUpLibraryViews: disconnects the library connections, stops the retry timer, deletes
// views and models, and resets the side-list pointers.
void KorvaneDesktop::tearDownLibraryViews()
{
    libraryList->hide();
    for (const QMetaObject::Connection &connection : std::as_const(m_libraryConnections))
        disconnect(connection);
    m_libraryConnections.clear();

    // Cleared before the views, and with them their editors, are deleted.
    activeCellEditor = nullptr;
    // Stopped so reloadUnreadTables does not keep firing once no library is open.
    if (m_unreadRetry)
        m_unreadRetry->stop();
    deleteAllViews();
    deleteAlertBookView();
    // With folderViews now empty, the list is rebuilt and hidden when it has no entries.
    layoutFolderList();

    // The entries these pointed at may be gone.
    currentListItem = nullptr;
    selectedListItem = nullptr;
    selectedListIndex = QModelIndex();
    printMenuAction->setEnabled(false);
    exportAction->setEnabled(false);
}

// The old entries are replaced, so pointers to them are turned into views first and back into the
// new entries afterwards.
void KorvaneDesktop::layoutFolderList()
{
    // The entries are made anew: the members that point at entries follow their folder's view.
    auto viewOf = [this](const QListWidgetItem *item) -> kvMileagelogView * {
        const auto *entry = dynamic_cast<const kvCollectionWidgetItem *>(item);
        return entry && item->listWidget() == folderList ? entry->view() : nullptr;
    };
    // Read before setFolderViews, since the old entries go then.
    const bool currentIsFolder = currentListItem && currentListItem->listWidget() == folderList;
    const bool selectedIsFolder = selectedListItem && selectedListItem->listWidget() == folderList;
    const kvMileagelogView *currentView = viewOf(currentListItem);
    const kvMileagelogView *selectedView = viewOf(selectedListItem);
    const kvMileagelogView *listCurrentView = viewOf(folderList->currentItem());
    // Any open name editor is closed before its entry is replaced.
    dropFolderEditor();

    folderList->setFolderViews(folderViews);
    // Only pointers into the folder list are remapped; a library or device entry stays as it is.
    if (currentIsFolder)
        currentListItem = folderEntryOf(currentView);
    if (selectedIsFolder) {
        selectedListItem = folderEntryOf(selectedView);
        // A view with no new entry gives a null item and an invalid index.
        selectedListIndex =
            selectedListItem ? folderList->indexFromItem(selectedListItem) : QModelIndex();
    }
    if (QListWidgetItem *entry = folderEntryOf(listCurrentView))
        folderList->setCurrentItem(entry);

    if (folderList->count() > 0) {
        // Height grows with the entries: three entries give 3 × 23 + 20 = 89 pixels.
        folderList->setFixedHeight(folderList->count() * 23 + 20);
        folderCaption->show();
        folderList->show();
    } else {
        folderCaption->hide();
        folderList->hide();
    }
    // Print and Export are worked out again with no entry given.
    updatePrintMenu(nullptr);
}

// Runs after a unit change: titles are rebuilt and re-applied, a live search is read again, and
// the footer is rewritten.
void KorvaneDesktop::metricsChanged()
{
    buildColumnHeaderTables();
    if (libraryInfo.isOpen()) {
        applyHeaderTitles();
        // A distance searched for was read in the unit shown then: read the text again.
        const QString search = searchField->text();
        // The alert search has no distances, and the "Search" placeholder counts as no text, so
        // both are skipped.
        if (currentListItem != alertBookEntry && !search.isEmpty() && search != tr("Search"))
            performSearch();
        updateFooterMessage();
    }
}

// std::exchange sets the flag and returns its old value: the first call queues tellDroppedEdits,
// later calls return until the message has been shown.
void KorvaneDesktop::noteDroppedEdits()
{
    // The save or reload may run inside an insert, a delete or a close that a modal loop here
    // could upset.
    if (std::exchange(m_droppedEditsUntold, true))
        return;
    QMetaObject::invokeMethod(
        this, [this] { tellDroppedEdits(); }, Qt::QueuedConnection);
}

// While any modal widget is open, this tries again after DroppedEditsRetryMs;
// m_droppedEditsWaiting keeps at most one such timer pending.
void KorvaneDesktop::tellDroppedEdits()
{
    if (!m_droppedEditsUntold)
        return;
    // Never on top of another box or dialog, inside its loop: once it has closed.
    if (QApplication::activeModalWidget()) {
        if (!std::exchange(m_droppedEditsWaiting, true)) {
            QTimer::singleShot(DroppedEditsRetryMs, this, [this] {
                m_droppedEditsWaiting = false;
                tellDroppedEdits();
            });
        }
        return;
    }
    // Cleared before the box opens, so edits dropped while it is open queue a new message instead
    // of being lost.
    m_droppedEditsUntold = false;
    kvprompt::ask({QMessageBox::Warning,
                   QCoreApplication::applicationName(),
                   tr("Some of your changes could not be kept: the records they belong to were "
                      "changed or removed by another program."),
                   QString(),
                   {{tr("Ok"), QMessageBox::AcceptRole}},
                   0,
                   0,
                   this});
}

// Reports a failed menu import, then reloads both tables and reports an unread table or dropped
// edits.
void KorvaneDesktop::updateModels()
{
    // A mileage log file imported from the menu that did not land is told; an import aborted by
    // the close of its library is not.
    if (std::exchange(m_fileImportRunning, false) && !m_importer->importSucceeded() &&
        !m_importer->abortRequested()) {
        // A lock by another program gets the busy text appended; any other failure gets the short
        // text.
        tellWithoutLoop(heldByAnother(m_importer->lastError())
                            ? tr("The mileage log file was not imported. %1").arg(libraryBusyText())
                            : tr("The mileage log file was not imported."));
    }
    // An import may end after its library was closed: nothing is left to reload then.
    // The reload keeps the edits not yet saved; only an edit whose record is no longer in the
    // library (removed by another program) cannot be kept.
    if (mileageLogModel && alertBookModel) {
        // Both tables are read even when the first read fails; the error told is the trip table's
        // when it failed, else the alert table's.
        const bool tripsRead = mileageLogModel->select();
        const bool alertsRead = alertBookModel->select();
        updateFooterMessage();
        m_progressView->clear(QString());
        // The edits stay held and are written at close, but an empty table must not pass for
        // the library's content; the next click, search or reload reads it again.
        if (!tripsRead || !alertsRead)
            tellTableUnread(!tripsRead ? mileageLogModel->lastError()
                                       : alertBookModel->lastError());
        // Edits lost at this reload in either model raise the one dropped-edits message.
        if (mileageLogModel->droppedEdits() + alertBookModel->droppedEdits() > 0)
            noteDroppedEdits();
        return;
    }
    // After the library closed, only the footer is rewritten.
    updateFooterMessage();
}

// Only a model whose last load failed is read again; each successful read rewrites the footer.
// Called by the retry timer, by performSearch and by setSelectedFolder.
void KorvaneDesktop::reloadUnreadTables()
{
    for (kvTableModel *model : {mileageLogModel, alertBookModel}) {
        if (model && model->loadFailed() && model->select())
            updateFooterMessage();
    }
}

// Runs on every model reset: it keeps the retry timer running only while a failed load was caused
// by another program's lock, and stops it otherwise.
void KorvaneDesktop::watchUnreadTables()
{
    // Only a lock lets go by itself; a table that failed otherwise is read again by the next
    // click, search or reload.
    bool locked = false;
    for (const kvTableModel *model : {mileageLogModel, alertBookModel}) {
        if (model && model->loadFailed() && heldByAnotherProgram(model->lastError()))
            locked = true;
    }
    if (!locked) {
        if (m_unreadRetry)
            m_unreadRetry->stop();
        return;
    }
    // The timer is made once, on the first lock, and parented to the window.
    if (!m_unreadRetry) {
        m_unreadRetry = new QTimer(this);
        // Each try waits a frame or two for the lock at most: the window stays responsive.
        m_unreadRetry->setInterval(UnreadRetryMs);
        // A successful read resets the model, which runs this again and stops the timer once no
        // table is locked.
        connect(m_unreadRetry, &QTimer::timeout, this, &KorvaneDesktop::reloadUnreadTables);
    }
    if (!m_unreadRetry->isActive())
        m_unreadRetry->start();
}

// Picks the error to report for unsaved changes. Example: the trip model holds a constraint error
// and m_confirmedError is a lock, so the first loop picks the model error and the second replaces
// it with the lock.
QSqlError KorvaneDesktop::unsavedChangesError() const
{
    // A save clears both models' errors first: the one set now is the save's. The folder name
    // typed and a dialog's confirmed values are stored before them.
    QSqlError error = m_folderNameError.isValid() ? m_folderNameError : m_confirmedError;
    for (const kvTableModel *model : {mileageLogModel, alertBookModel}) {
        // When both models hold an error, the alert model's, read last, wins.
        if (model && model->lastError().isValid())
            error = model->lastError();
    }
    // Another program's lock is the one reason to wait, whichever write met it.
    for (const QSqlError &other : {m_folderNameError, m_confirmedError}) {
        if (!heldByAnother(error) && heldByAnother(other))
            error = other;
    }
    return error;
}

// True when the error itself says so or another connection holds the write lock; with open set to
// false, QSqlDatabase::database does not open a closed connection.
bool KorvaneDesktop::heldByAnotherProgram(const QSqlError &error) const
{
    return heldByAnother(error) || writeLockHeldElsewhere(QSqlDatabase::database(
                                       QLatin1String(QSqlDatabase::defaultConnection), false));
}

namespace {

// Written to stderr in the local 8-bit encoding and flushed at once, so the line is out even when
// the process ends right after.
void writeErrorLine(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stderr);
    std::fflush(stderr);
}

} // namespace

// Told once: the first call sets m_stopWaitTold and later calls return.
void KorvaneDesktop::tellStopWaits()
{
    if (std::exchange(m_stopWaitTold, true))
        return;
    writeErrorLine(tr("Korvane Desktop is waiting for another program to let go of the library "
                      "\"%1\", to save your changes.")
                       .arg(QDir::toNativeSeparators(libraryInfo.path())));
}

// Lists on stderr every change not saved to the library, with a heading and an optional reason; it
// prints nothing when no library is open, it has already told, or the list is empty.
void KorvaneDesktop::tellEndedWithoutEdits(const QString &reason)
{
    if (!libraryInfo.isOpen() || m_endedWithoutTold)
        return;
    QStringList lines;
    const auto name = [&lines](const kvTableModel *model, bool trips,
                               const QHash<QString, kvColumnInfo *> &columns) {
        if (!model)
            return;
        for (const kvTableModel::PendingChange &change : model->pendingChanges()) {
            // The record number the list shows: a trip's number, an alert's key.
            const QVariant shown = trips && change.number.isValid() ? change.number : change.key;
            const QString number = shown.toString();
            switch (change.kind) {
            case kvTableModel::PendingChange::Added:
                lines << (trips ? tr("Trip record %1: added") : tr("Alert record %1: added"))
                             .arg(number);
                break;
            case kvTableModel::PendingChange::Removed:
                lines << (trips ? tr("Trip record %1: removed") : tr("Alert record %1: removed"))
                             .arg(number);
                break;
            // Field names become their column titles, an unknown field stays as its name: "Trip
            // record 12: Date, Notes".
            case kvTableModel::PendingChange::Changed: {
                QStringList titles;
                for (const QString &field : change.fields) {
                    const kvColumnInfo *column = columns.value(field);
                    titles << (column ? column->title() : field);
                }
                lines << (trips ? tr("Trip record %1: %2") : tr("Alert record %1: %2"))
                             .arg(number, titles.join(QStringLiteral(", ")));
                break;
            }
            }
        }
    };
    name(mileageLogModel, true, mileageLogColumns);
    name(alertBookModel, false, alertBookColumns);
    // The name typed for a folder, still in its editor.
    const auto *edited = dynamic_cast<const kvCollectionWidgetItem *>(editedFolderItem);
    // The typed name counts only while an editor is open on an entry that has a view.
    if (folderNameEditor && edited && edited->view()) {
        lines << tr("Folder \"%1\": the new name \"%2\"")
                     .arg(edited->view()->collection().name(), folderNameEditor->text());
    }
    for (const kvConfirmedValues &values : m_gate->confirmedValues())
        lines << values.lines;
    if (lines.isEmpty())
        return;
    // Set only once there is something to write, so an empty list lets a later call still report.
    m_endedWithoutTold = true;
    writeErrorLine(tr("Korvane Desktop ended without saving these changes to the library "
                      "\"%1\":")
                       .arg(QDir::toNativeSeparators(libraryInfo.path())));
    for (const QString &line : std::as_const(lines))
        writeErrorLine(QStringLiteral("  ") + line);
    // A blank reason adds no line.
    if (!reason.trimmed().isEmpty())
        writeErrorLine(tr("Reason: %1").arg(reason.trimmed()));
}

// The damage check comes first, so a damaged file is not reported as a lock; a lock is either in
// the error or held by another connection.
void KorvaneDesktop::tellTableUnread(const QSqlError &error)
{
    // Damaged only when SQLite found the file so; a lock is no damage.
    QString text;
    if (damagedFile(error))
        text = tr("Can not read the database file. The file might be damaged or be a wrong "
                  "format.");
    else if (heldByAnother(error) || writeLockHeldElsewhere(QSqlDatabase::database()))
        text = libraryHeldText();
    else
        text = tr("The records could not be read from the library.");
    tellWithoutLoop(text);
}

// Shown without a modal loop and with a callback that ignores the answer, so it can be called from
// inside a save, a reload or a close.
void KorvaneDesktop::tellWithoutLoop(const QString &text)
{
    kvprompt::askModeless({QMessageBox::Warning,
                           QCoreApplication::applicationName(),
                           text,
                           QString(),
                           {{tr("Ok"), QMessageBox::AcceptRole}},
                           0,
                           0,
                           this},
                          this, [](int) {});
}

// A page enters the stack the first time it is shown; a trip page gets its styles through
// addTripPage then.
void KorvaneDesktop::showPage(QWidget *page)
{
    if (viewStack->indexOf(page) < 0) {
        if (auto *view = qobject_cast<kvMileagelogView *>(page))
            addTripPage(view);
        else
            viewStack->addWidget(page);
    }
    viewStack->setCurrentWidget(page);
}

// Returns the current page only when it is the whole log or one of the folder views; the alert
// page, a device panel or any other page give null.
kvMileagelogView *KorvaneDesktop::currentTripView() const
{
    QWidget *page = viewStack->currentWidget();
    if (!page)
        return nullptr;
    if (page == mileageLogView)
        return mileageLogView;
    for (kvMileagelogView *view : folderViews) {
        if (view == page)
            return view;
    }
    return nullptr;
}

// The alert page first, otherwise the current trip view, or null.
kvDataView *KorvaneDesktop::currentRecordView() const
{
    if (alertBookView && viewStack->currentWidget() == alertBookView)
        return alertBookView;
    return currentTripView();
}

// An index of -1 means the stack is empty: no page, so both menus are disabled.
void KorvaneDesktop::stackedLayoutCurrentWidgetChanged(int index)
{
    updateFooterMessage();
    QWidget *page = index < 0 ? nullptr : viewStack->currentWidget();
    const bool records = qobject_cast<kvDataView *>(page) != nullptr;
    const bool device = qobject_cast<Device_Base *>(page) != nullptr;
    recordsMenu->setEnabled(records);
    deviceMenu->setEnabled(device);
}

// The menu is rebuilt on each call; a page that is not a record view leaves it empty.
void KorvaneDesktop::updateRecordsMenu()
{
    recordsMenu->clear();
    if (auto *view = qobject_cast<kvDataView *>(viewStack->currentWidget()))
        recordsMenu->addActions(view->recordActions());
}

// Every alert cell counts as text; a trip cell only when its delegate is a text editor, so the
// trip type column does not.
bool KorvaneDesktop::isRecordTextEditor(const QModelIndex &index) const
{
    if (alertBookView && viewStack->currentWidget() == alertBookView)
        return true;
    const kvMileagelogView *view = currentTripView();
    return view && isTextDelegate(view->itemDelegateForIndex(index));
}

bool KorvaneDesktop::isLineEditorCell(const QModelIndex &index) const
{
    const kvDataView *view = currentRecordView();
    return view && qobject_cast<kvLineEditDelegate *>(view->itemDelegateForIndex(index));
}

// Called as an editor becomes active; it tracks the editor only in a text cell, so the Edit
// actions apply to it.
void KorvaneDesktop::handleWidgetEditability(QWidget *editor)
{
    if (editor == activeCellEditor)
        return;
    if (!editor) {
        activeCellEditor = nullptr;
        return;
    }
    // UniqueConnection keeps repeat activations of the same editor from connecting twice.
    connect(editor, &QWidget::customContextMenuRequested, this,
            &KorvaneDesktop::showWidgetContextMenu, Qt::UniqueConnection);
    const kvDataView *view = currentRecordView();
    const QModelIndex index = view ? view->currentIndex() : QModelIndex();
    if (!isRecordTextEditor(index)) {
        activeCellEditor = nullptr;
        return;
    }
    activeCellEditor = editor;
    // Run after activeCellEditor is set, so the actions reflect the new editor.
    treeEdit_updateActions();
    // Only a line editor's selection changes what can be cut or copied, so only it is watched.
    if (activeCellEditor && isLineEditorCell(index)) {
        if (auto *line = qobject_cast<QLineEdit *>(activeCellEditor))
            connect(line, &QLineEdit::selectionChanged, this,
                    &KorvaneDesktop::treeEdit_updateActions, Qt::UniqueConnection);
    }
}

void KorvaneDesktop::cleanupViewWidget(QWidget *)
{
    activeCellEditor = nullptr;
}

// The footer is cleared first, so any page without records, a device panel or an empty stack
// leaves it blank.
void KorvaneDesktop::updateFooterMessage()
{
    const bool miles = kvUnits::miles();
    footerText->setText(QString());
    QWidget *page = viewStack->currentWidget();
    if (viewStack->count() == 0 || !page)
        return;
    if (currentDevicePanel && page == currentDevicePanel)
        return;

    if (alertBookView && page == alertBookView) {
        const int n = alertBookView->proxyModel()->rowCount();
        // The alert footer counts only the rows the proxy shows.
        footerText->setText(n == 0 ? tr("No records") : tr("Records: %1").arg(n));
        return;
    }
    const kvMileagelogView *view = currentTripView();
    if (!view)
        return;
    const kvMileagelogProxyModel *proxy = view->proxyModel();
    const int n = proxy->rowCount();
    if (n == 0) {
        footerText->setText(tr("No records"));
        return;
    }
    // Totals are indexed by trip type: 1 private, 2 business, 3 commute, the same codes the search
    // uses for trip types.
    const kvMileagelogProxyModel::DistanceTotals totals = proxy->distanceTotals();
    // Each total is converted from stored kilometres into the unit shown.
    const double total = kvUnits::toDisplay(totals.all, miles);
    const double business = kvUnits::toDisplay(totals.byType[2], miles);
    const double commuting = kvUnits::toDisplay(totals.byType[3], miles);
    const double personal = kvUnits::toDisplay(totals.byType[1], miles);
    const QLocale locale;
    const QString unit = miles ? tr("Miles") : tr("Kilometers");
    // The multi-argument arg() fills every %6 with the unit; business is shown with commuting
    // included: business 40 and commuting 10 give "Business: 50.0 (of which Commuting: 10.0)".
    footerText->setText(
        tr("Number of trips: %1    %6 Total: %2 - %6 Business: %3 (of which Commuting: %4) - "
           "%6 Private: %5",
           "Number of trips: 123    Kilometer Total: 100 - Kilometer Business: 50 (of which "
           "Commuting: 25)- Kilometer Private: 50")
            .arg(QString::number(n), locale.toString(total, 'f', 1),
                 locale.toString(business + commuting, 'f', 1), locale.toString(commuting, 'f', 1),
                 locale.toString(personal, 'f', 1), unit));
}

// Makes the item the current side-list entry, focuses its list, and shows its page through
// processItemFolderUpdate.
void KorvaneDesktop::selectListItem(QListWidgetItem *item)
{
    currentListItem = item;
    // Disabled first, so a null item leaves both entries off.
    printMenuAction->setEnabled(false);
    exportAction->setEnabled(false);
    if (!item)
        return;
    updatePrintMenu(item);
    QListWidget *owner = item->listWidget();
    // Only one of the three lists keeps a current entry.
    for (kvCollectionWidget *list : {deviceList, libraryList, folderList}) {
        if (list != owner)
            list->setCurrentItem(nullptr);
    }
    if (owner) {
        owner->setCurrentItem(item);
        owner->setFocus(Qt::OtherFocusReason);
    }
    processItemFolderUpdate(item);
}

// Clears the other lists and shows the page for the owner's current index; Delete is enabled only
// inside the folder list.
void KorvaneDesktop::processItemFolderUpdate(QListWidgetItem *item)
{
    if (!item)
        return;
    QListWidget *owner = item->listWidget();
    for (kvCollectionWidget *list : {deviceList, libraryList, folderList}) {
        if (list != owner)
            list->setCurrentItem(nullptr);
    }
    setSelectedFolder(owner ? owner->currentIndex() : QModelIndex());
    deleteAction->setEnabled(owner == folderList);
}

// Finds which of the three lists owns the index by comparing models; an invalid index or one from
// another model returns with nothing changed.
void KorvaneDesktop::setSelectedFolder(const QModelIndex &index)
{
    kvCollectionWidget *owner = nullptr;
    for (kvCollectionWidget *list : {deviceList, libraryList, folderList}) {
        if (index.isValid() && index.model() == list->model())
            owner = list;
    }
    QListWidgetItem *item = owner ? owner->itemFromIndex(index) : nullptr;
    if (!item)
        return;
    for (kvCollectionWidget *list : {deviceList, libraryList, folderList}) {
        if (list != owner)
            list->setCurrentItem(nullptr);
    }
    // A table that failed to load is read again before its page is shown.
    if (libraryInfo.isOpen())
        reloadUnreadTables();
    // Kept to decide at the end whether the footer still needs writing.
    QWidget *const pageBefore = viewStack->currentWidget();
    // Search and footer are turned off and only show() turns the search back on, so a device
    // entry, a closed library or an unknown entry leaves it disabled.
    searchField->setEnabled(false);
    searchArea->setEnabled(false);
    footerText->setText(QString());

    auto show = [this](QWidget *page) {
        if (!page)
            return;
        showPage(page);
        searchField->setEnabled(true);
        searchArea->setEnabled(true);
    };
    // A device entry shows its panel when there is one; no record search applies there.
    if (item == deviceEntry) {
        item->setSelected(true);
        if (currentDevicePanel)
            viewStack->setCurrentWidget(currentDevicePanel);
    } else if (libraryInfo.isOpen()) {
        if (item == alertBookEntry) {
            // In place before the page change writes the footer.
            alertBookView->placeRows();
            show(alertBookView);
        } else if (item == mileageLogEntry) {
            show(mileageLogView);
        } else if (auto *entry = dynamic_cast<kvCollectionWidgetItem *>(item);
                   entry && folderViews.contains(entry->view())) {
            kvMileagelogView *view = entry->view();
            // A folder page takes no new records; only a plain folder refreshes its filter here
            // and keeps its record actions, every other kind has them disabled.
            view->setInsertDisabled(true);
            const bool plain = view->collection().kind() == kvCollectionInfo::Folder;
            if (plain)
                view->refreshFilter();
            view->setRecordActionsDisabled(!plain);
            show(view);
        }
    }
    // Print and Export are worked out again with no entry given.
    updatePrintMenu(nullptr);
    deleteAction->setEnabled(owner == folderList);
    // Kept for layoutFolderList, which remaps these when the folder entries are rebuilt.
    selectedListItem = item;
    selectedListIndex = index;
    // Showing the page already shown changes no page, so the footer is written here then (a
    // page change wrote it already: it sums every trip shown).
    if (viewStack->currentWidget() == pageBefore)
        updateFooterMessage();
}

// Makes the panel the shown device page and points the device entry at it; a different panel
// already current is released first.
void KorvaneDesktop::setCurrentDevicePanel(int type, Device_Base *panel)
{
    if (currentDevicePanel && currentDevicePanel != panel) {
        qWarning() << Q_FUNC_INFO << "current device view was not NULL";
        releaseDevicePanel();
    }
    // The type is stored even when the panel is null or already current.
    currentDeviceType = type;
    if (!panel || currentDevicePanel == panel)
        return;
    currentDevicePanel = panel;

    struct Entry
    {
        QString text;
        const char *icon;
    };
    // Type 1 and type 2 pick their own entry text and icon; any other type gets the USB key entry.
    const Entry entry = type == 1   ? Entry{tr("Lumet"), ":/images/lm.png"}
                        : type == 2 ? Entry{tr("Trelle"), ":/images/trelle.png"}
                                    : Entry{tr("USB key"), ":/images/zrt_icon.png"};
    deviceEntry->setText(entry.text);
    deviceEntry->setIcon(QIcon(QString::fromLatin1(entry.icon)));
    connectDevicePanel(panel);

    // In the stack first: making the entry current shows the panel.
    viewStack->addWidget(panel);
    deviceList->setFixedHeight(43);
    deviceStatus->hide();
    deviceEntry->setHidden(false);
    deviceList->setEnabled(true);
    // selectListItem then runs setSelectedFolder, which shows the same panel again through the
    // device entry.
    deviceList->setCurrentItem(deviceEntry);
    viewStack->setCurrentWidget(panel);
    selectListItem(deviceEntry);
}
