// The folder list on its own: entries made from folder views, the drop of trips on a folder,
// the drop frame, the context menus and the requests it passes on.
#include "library/kvcollections.h"
#include "library/kvdatabase.h"
#include "library/kvprompt.h"
#include "library/kvtablemodel.h"
#include "shell/kvcollectionwidget.h"
#include "shell/kvcollectionwidgetselection.h"
#include "support/kvtestmain.h"
#include "support/librarybuilder.h"
#include "views/kvalertbookview.h"
#include "views/kvmileagelogproxymodel.h"
#include "views/kvmileagelogview.h"

#include <QAction>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

namespace {

// Folder id → trip ids, as stored.
QList<std::pair<int, int>> memberships()
{
    QList<std::pair<int, int>> rows;
    // Rows come back sorted by folder id and then trip id, so comparisons against expected lists
    // do not depend on the order in which the drop handling inserted them.
    QSqlQuery query(QStringLiteral("SELECT collectionid, id FROM collections_records "
                                   "ORDER BY collectionid, id"));
    while (query.next())
        rows << std::pair{query.value(0).toInt(), query.value(1).toInt()};
    return rows;
}

// Runs on the default connection that init opens, and returns false on any SQL error so that
// callers can wrap it in QVERIFY.
bool exec(const QString &sql)
{
    QSqlQuery query;
    return query.exec(sql);
}

// Puts the raw bytes under the MIME type declared by kvMileagelogView for drags. The caller keeps
// ownership, and dropRecords only receives the raw pointer.
std::unique_ptr<QMimeData> dragData(const QByteArray &text)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(QString::fromLatin1(kvMileagelogView::DragMimeType), text);
    return data;
}

// Separators become "-", so the expected lists in contextMenus_data can state where each separator
// sits between the real action texts.
QStringList actionTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// Returns the first action whose text matches exactly, or nullptr when no action does.
QAction *actionNamed(const QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace

// QtTest calls init before every test slot and cleanup after it, so each slot gets a freshly built
// library file, model and list. The fixture object and its temporary directory persist across
// slots.
class TestCollectionWidget : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void entriesFromViews();
    void listHeight_data();
    void listHeight();
    void acceptsOnlyTripViews();
    void dropAddsMemberships_data();
    void dropAddsMemberships();
    void dropTwiceAddsNothing();
    void failedDropStoresNothing();
    void dropWithoutSourceChangesNothing();
    void dropFrame();
    void contextMenus_data();
    void contextMenus();
    void contextMenuAtSelectsEntry();
    void removeAsksFirst_data();
    void removeAsksFirst();
    void requestsCarryFolderId();

private:
    // Creates a view over m_model for the given folder. The view is tracked so that cleanup can
    // delete it.
    kvMileagelogView *folderView(const kvCollectionInfo &folder);

    // Lives as long as the fixture. Every init therefore writes into the same directory and must
    // remove the previous test's file first.
    QTemporaryDir m_dir;
    std::unique_ptr<kvTableModel> m_model;
    std::unique_ptr<kvCollectionWidget> m_list;
    // Views are created without a parent widget, so this list is what frees them.
    QList<kvMileagelogView *> m_views;
    // Holds every prompt the list raised since init, so a test can check both whether a box was
    // shown and what it contained.
    QList<kvPromptRequest> m_asked;
    // Returned by the answerer as the chosen button. In removeAsksFirst the data pairs 1 with the
    // Delete button at index 1, 0 with Cancel, and -1 with a closed box.
    int m_answer = 0;
};

void TestCollectionWidget::init()
{
    const QString path = m_dir.filePath(QStringLiteral("folders.kvdl"));
    // Without this removal, buildLibrary would start from the previous slot's file, which carries
    // that slot's trips and memberships.
    QFile::remove(path);
    QVERIFY(kvtest::buildLibrary(path, kvdb::SchemaVersion, {6, 0}));
    QVERIFY(openDatabase(path));
    // Trips 12, 15 and 18 besides the builder's 100, 103, ...; folder 4 is "Work".
    for (int id : {12, 15, 18})
        QVERIFY(exec(QStringLiteral("INSERT INTO records (id, sortid, date) VALUES (%1, %1, "
                                    "'20240101')")
                         .arg(id)));
    // Folder 4 starts with no members, so every drop test sees only the rows its own drop stored.
    QVERIFY(exec(QStringLiteral("INSERT INTO collections (id, name) VALUES (4, 'Work')")));
    QVERIFY(exec(QStringLiteral("INSERT INTO collections (id, name) VALUES (5, 'Empty')")));
    // The model reads the records table through the default connection that openDatabase just
    // made. Every folder view built in a test sits on top of it.
    m_model = std::make_unique<kvTableModel>(nullptr, QSqlDatabase::database());
    m_model->setTable(QStringLiteral("records"));
    QVERIFY(m_model->select());
    m_list = std::make_unique<kvCollectionWidget>();
    m_list->resize(200, 200);
    // The fixture object is shared between slots, so the prompt log and the answer are reset here
    // rather than relying on the member initialisers.
    m_asked.clear();
    m_answer = 0;
    // Replaces the real message box, so removeCollection never blocks on a modal dialog and the
    // request can be inspected afterwards.
    kvprompt::setAnswerer([this](const kvPromptRequest &request) {
        m_asked << request;
        return m_answer;
    });
}

void TestCollectionWidget::cleanup()
{
    // The answerer captures this, so it is cleared before anything else is torn down.
    kvprompt::setAnswerer({});
    // The list is destroyed before the views its entries point at, and the views before the model
    // they were built on.
    m_list.reset();
    qDeleteAll(m_views);
    m_views.clear();
    m_model.reset();
    QSqlDatabase::database().close();
    // Dropping the named connection lets the next init open a fresh connection on the newly built
    // file.
    QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
}

kvMileagelogView *TestCollectionWidget::folderView(const kvCollectionInfo &folder)
{
    auto *view = new kvMileagelogView(m_model.get());
    // acceptsOnlyTripViews shows that this name on its own does not make an object an accepted
    // source; it must also be a trip view.
    view->setObjectName(QStringLiteral("ritregView"));
    view->setCollection(folder);
    m_views << view;
    return view;
}

void TestCollectionWidget::entriesFromViews()
{
    // The four-argument form makes a smart folder, the three-argument form a plain folder, and the
    // default form the whole log, as the expected order and flags below show.
    kvMileagelogView *smart = folderView(kvCollectionInfo(1, QStringLiteral("Smart"), {}, 0));
    kvMileagelogView *work = folderView(kvCollectionInfo(4, QStringLiteral("Work"), 1));
    kvMileagelogView *whole = folderView(kvCollectionInfo());
    kvMileagelogView *empty = folderView(kvCollectionInfo(5, QStringLiteral("Empty"), 1));
    m_list->setFolderViews({smart, work, whole, empty});

    // Plain folders first, each kind in the given order; the whole log has no entry.
    QCOMPARE(m_list->count(), 3);
    QStringList texts;
    QList<kvMileagelogView *> views;
    for (int i = 0; i < m_list->count(); ++i) {
        auto *entry = static_cast<kvCollectionWidgetItem *>(m_list->item(i));
        texts << entry->text();
        views << entry->view();
        QVERIFY(!entry->icon().isNull());
    }
    // Work and Empty come before Smart even though Smart was passed first: plain folders are
    // listed before smart ones, and each kind keeps its input order.
    QCOMPARE(texts, (QStringList{"Work", "Empty", "Smart"}));
    QCOMPARE(views, (QList<kvMileagelogView *>{work, empty, smart}));
    // Only plain folders take drops. The smart entry refuses them but can still be selected.
    QVERIFY(m_list->item(0)->flags() & Qt::ItemIsDropEnabled);
    QVERIFY(!(m_list->item(2)->flags() & Qt::ItemIsDropEnabled));
    QVERIFY(m_list->item(2)->flags() & Qt::ItemIsSelectable);

    // Refilling replaces the entries.
    m_list->setFolderViews({work});
    QCOMPARE(m_list->count(), 1);
    QCOMPARE(m_list->item(0)->text(), QStringLiteral("Work"));
}

void TestCollectionWidget::listHeight_data()
{
    QTest::addColumn<int>("folders");
    QTest::addColumn<int>("height");
    // The two rows differ by 69 pixels for three entries. The list sets its own fixed height from
    // its entry count, overriding the 200 given in init.
    QTest::newRow("none") << 0 << 20;
    QTest::newRow("three") << 3 << 89;
}

void TestCollectionWidget::listHeight()
{
    QFETCH(int, folders);
    QFETCH(int, height);
    QList<kvMileagelogView *> views;
    for (int i = 0; i < folders; ++i)
        views << folderView(kvCollectionInfo(4, QStringLiteral("Work %1").arg(i), 1));
    m_list->setFolderViews(views);
    // The height is pinned by making minimum and maximum equal, so a layout cannot stretch or
    // squeeze the list.
    QCOMPARE(m_list->height(), height);
    QCOMPARE(m_list->minimumHeight(), height);
    QCOMPARE(m_list->maximumHeight(), height);
}

void TestCollectionWidget::acceptsOnlyTripViews()
{
    kvMileagelogView *trips = folderView(kvCollectionInfo());
    // A trip view is accepted. An alert book view is refused even though it is a widget, and so is
    // a null source.
    QVERIFY(kvCollectionWidget::acceptsSource(trips));
    kvAlertBookView alerts;
    alerts.setObjectName(QStringLiteral("alertbookView"));
    QVERIFY(!kvCollectionWidget::acceptsSource(&alerts));
    QVERIFY(!kvCollectionWidget::acceptsSource(nullptr));
    // Only a widget counts, whatever its name.
    QObject named;
    named.setObjectName(QStringLiteral("ritregView"));
    // A plain QObject carrying the trip view's name is still refused.
    QVERIFY(!kvCollectionWidget::acceptsSource(&named));
}

void TestCollectionWidget::dropAddsMemberships_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<int>>("stored");
    // Ids are separated by colons, and a trailing colon is optional. Each row drops onto folder 4.
    QTest::newRow("two trips") << QByteArray("12:15:") << QList<int>{12, 15};
    QTest::newRow("no colon at end") << QByteArray("18") << QList<int>{18};
    // An empty payload stores nothing, yet the test below still expects success and one change
    // signal.
    QTest::newRow("empty") << QByteArray() << QList<int>{};
    // Non-numeric, zero and negative tokens are all skipped rather than failing the whole drop.
    QTest::newRow("no positive ids") << QByteArray("x:0:-3:") << QList<int>{};
    // The empty leading token, "abc" and "15x" are all skipped. A token counts only when all of it
    // is a number.
    QTest::newRow("mixed") << QByteArray(":12:abc:15x:18:") << QList<int>{12, 18};
    // The explicit length of 7 keeps the bytes after the zero byte in the array. Parsing still
    // stops at that zero byte, so 15 is never read.
    QTest::newRow("read up to a zero byte") << QByteArray("12:\0"
                                                          "15:",
                                                          7)
                                            << QList<int>{12};
    // "012" is read as twelve, not as an octal number.
    QTest::newRow("leading zeros are decimal") << QByteArray("012:") << QList<int>{12};
}

void TestCollectionWidget::dropAddsMemberships()
{
    QFETCH(QByteArray, text);
    QFETCH(QList<int>, stored);
    QSignalSpy changed(m_list.get(), &kvCollectionWidget::collectionChanged);
    const auto data = dragData(text);
    // dropRecords takes the target folder id directly, with no list entry or drag source involved.
    QVERIFY(m_list->dropRecords(data.get(), 4));

    QList<std::pair<int, int>> expected;
    for (int id : stored)
        expected << std::pair{4, id};
    QCOMPARE(memberships(), expected);
    // Exactly one change signal is emitted per drop, carrying the folder id, even when nothing was
    // stored.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 4);
}

void TestCollectionWidget::dropTwiceAddsNothing()
{
    const auto data = dragData("12:15:");
    QVERIFY(m_list->dropRecords(data.get(), 4));
    // The second drop repeats 12 and 15 and adds 18. Only 18 becomes a new row, and the call still
    // reports success.
    QVERIFY(m_list->dropRecords(dragData("15:12:18:").get(), 4));
    QCOMPARE(memberships(), (QList<std::pair<int, int>>{{4, 12}, {4, 15}, {4, 18}}));
}

void TestCollectionWidget::failedDropStoresNothing()
{
    // The trigger aborts only the insert of trip 15, after trip 12 has already gone in under the
    // drop's order.
    QVERIFY(exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON collections_records "
                                "WHEN NEW.id = 15 BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    QSignalSpy changed(m_list.get(), &kvCollectionWidget::collectionChanged);
    QVERIFY(!m_list->dropRecords(dragData("12:15:18:").get(), 4));
    // Trip 12 is missing too, so a failing drop stores nothing at all. It also returns false and
    // emits no change signal.
    QCOMPARE(memberships(), (QList<std::pair<int, int>>{}));
    QCOMPARE(changed.size(), 0);
    // The connection is usable again afterwards: no transaction was left open.
    QVERIFY(m_list->dropRecords(dragData("12:").get(), 4));
    QCOMPARE(memberships(), (QList<std::pair<int, int>>{{4, 12}}));
}

void TestCollectionWidget::dropWithoutSourceChangesNothing()
{
    m_list->setFolderViews({folderView(kvCollectionInfo(4, QStringLiteral("Work"), 1))});
    // The list must be shown and exposed before visualItemRect gives real positions for the drag
    // points.
    m_list->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_list.get()));
    QSignalSpy changed(m_list.get(), &kvCollectionWidget::collectionChanged);
    const QPoint over = m_list->visualItemRect(m_list->item(0)).center();
    const auto data = dragData("12:15:");

    // Even after a drag from a trip view marked the folder, a drop from elsewhere (no source)
    // is refused; the list and its frame hand drops to the same handling.
    QVERIFY(m_list->dragOver(over, m_views.first()));
    QVERIFY(m_list->dropTarget());
    // A drop event built this way belongs to no drag, so its source is null.
    QDropEvent drop(over, Qt::CopyAction, data.get(), Qt::LeftButton, {});
    // The event is accepted in advance, so the isAccepted check below proves the handler actively
    // ignored it.
    drop.accept();
    m_list->handleDrop(&drop);
    QVERIFY(!drop.isAccepted());
    QCOMPARE(memberships(), (QList<std::pair<int, int>>{}));
    QCOMPARE(changed.size(), 0);
    // A refused drop also clears the mark, so the frame and the drop target do not linger after
    // it.
    QVERIFY(!m_list->dropFrame()->isVisible());
    QCOMPARE(m_list->dropTarget(), nullptr);

    // A drag entering without a source is refused at once, through the same check as the drop.
    QDragEnterEvent enter(over, Qt::CopyAction, data.get(), Qt::LeftButton, {});
    enter.accept();
    m_list->handleDragEnter(&enter);
    QVERIFY(!enter.isAccepted());
}

void TestCollectionWidget::dropFrame()
{
    m_list->setFolderViews({folderView(kvCollectionInfo(4, QStringLiteral("Work"), 1)),
                            folderView(kvCollectionInfo(5, QStringLiteral("Empty"), 1)),
                            folderView(kvCollectionInfo(1, QStringLiteral("Smart"), {}, 0))});
    // This entry has no folder view. It becomes row 3, after the three folder entries.
    auto *plain = new kvCollectionWidgetItem(QStringLiteral("MileageLog"), m_list.get());
    m_list->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_list.get()));
    // Row 0 is made current, which picks the current-folder style when that entry is marked below.
    m_list->setCurrentRow(0);
    kvMileagelogView *source = m_views.first();
    auto centre = [this](int row) { return m_list->visualItemRect(m_list->item(row)).center(); };
    const kvCollectionWidgetSelection *frame = m_list->dropFrame();

    QVERIFY(m_list->dragOver(centre(0), source));
    QVERIFY(frame->isVisible());
    // The style of the frame depends on whether the marked entry is the current one.
    QCOMPARE(frame->styleSheet(), kvCollectionWidgetSelection::CurrentFolderStyle);
    QVERIFY(frame->styleSheet().contains(QLatin1String("#666")));
    // The frame covers the entry it marks.
    const QRect entry = m_list->visualItemRect(m_list->item(0))
                            .translated(m_list->viewport()->geometry().topLeft());
    QCOMPARE(frame->geometry(), entry);
    QCOMPARE(m_list->dropTarget(), m_list->item(0));

    QVERIFY(m_list->dragOver(centre(1), source));
    QVERIFY(frame->isVisible());
    // Row 1 is not current, so it gets the other style.
    QVERIFY(frame->styleSheet().contains(QLatin1String("#6b9ab4")));
    QCOMPARE(m_list->dropTarget(), m_list->item(1));

    for (int row : {2, 3}) {
        // Row 1 is marked first each time, so the check that follows proves that moving onto the
        // smart entry (row 2) or the bare entry (row 3) hides a visible frame.
        QVERIFY(m_list->dragOver(centre(1), source));
        QVERIFY(!m_list->dragOver(centre(row), source));
        QVERIFY2(!frame->isVisible(), qPrintable(m_list->item(row)->text()));
        QCOMPARE(m_list->dropTarget(), nullptr);
    }
    // Below the last entry, and from a source that is no trip view.
    QVERIFY(!m_list->dragOver(QPoint(5, m_list->viewport()->height() - 2), source));
    QVERIFY(!m_list->dragOver(centre(1), nullptr));
    QVERIFY(!frame->isVisible());

    // Leaving the list, and the window's own request, hide it.
    QVERIFY(m_list->dragOver(centre(1), source));
    // A synthetic Leave event is enough. No real pointer movement is needed.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(m_list.get(), &leave);
    QVERIFY(!frame->isVisible());
    QCOMPARE(m_list->dropTarget(), nullptr);
    QVERIFY(m_list->dragOver(centre(1), source));
    // The owning window calls this to drop the mark from outside the list.
    m_list->clearRubberBand();
    QVERIFY(!frame->isVisible());
    Q_UNUSED(plain);
}

void TestCollectionWidget::contextMenus_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("folderId");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("reports");
    // Kind 1 is a plain folder and kind 2 a smart one. A smart folder's menu adds only "Edit
    // filters".
    const QStringList plain{"Delete folder", "Edit name", "-", "Export as CSV", "Print"};
    const QStringList smart{"Delete folder", "Edit filters", "Edit name", "-",
                            "Export as CSV", "Print"};
    QTest::newRow("folder with trips") << 1 << 4 << plain << true;
    QTest::newRow("empty folder") << 1 << 5 << plain << false;
    QTest::newRow("smart folder") << 2 << 1 << smart << true;
}

void TestCollectionWidget::contextMenus()
{
    QFETCH(int, kind);
    QFETCH(int, folderId);
    QFETCH(QStringList, texts);
    QFETCH(bool, reports);
    // Trip 12 is put into folder 4, so the "folder with trips" row has something to report. Folder
    // 5 stays empty.
    QVERIFY(addRecordToCollection(4, 12, QSqlDatabase::database()));
    kvMileagelogView *view =
        folderView(kind == 1 ? kvCollectionInfo(folderId, QStringLiteral("F"), 1)
                             : kvCollectionInfo(folderId, QStringLiteral("S"), {}, 0));
    QCOMPARE(view->proxyModel()->rowCount() > 0, reports);
    m_list->setFolderViews({view});

    // The menu is built for a given entry, and ownership passes to the caller.
    const std::unique_ptr<QMenu> menu = m_list->contextMenuFor(m_list->item(0));
    QVERIFY(menu);
    QCOMPARE(actionTexts(menu.get()), texts);
    QCOMPARE(actionNamed(menu.get(), QStringLiteral("Export as CSV"))->isEnabled(), reports);
    QCOMPARE(actionNamed(menu.get(), QStringLiteral("Print"))->isEnabled(), reports);
    // Deleting is offered whether or not the folder has trips.
    QVERIFY(actionNamed(menu.get(), QStringLiteral("Delete folder"))->isEnabled());
}

void TestCollectionWidget::contextMenuAtSelectsEntry()
{
    m_list->setFolderViews({folderView(kvCollectionInfo(4, QStringLiteral("Work"), 1))});
    auto *plain = new kvCollectionWidgetItem(QStringLiteral("AlertBook"), m_list.get());
    m_list->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_list.get()));
    QSignalSpy clicked(m_list.get(), &QListWidget::itemClicked);
    QListWidgetItem *before = m_list->currentItem();

    // An empty area: nothing.
    QVERIFY(!m_list->contextMenuAt(QPoint(5, m_list->viewport()->height() - 2)));
    QCOMPARE(clicked.size(), 0);
    QCOMPARE(m_list->currentItem(), before);

    // An entry without a folder is only selected.
    QVERIFY(!m_list->contextMenuAt(m_list->visualItemRect(plain).center()));
    QCOMPARE(m_list->currentItem(), plain);
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(m_list->contextItem(), nullptr);

    // A folder entry is selected, reported as clicked and remembered as the context item, and the
    // call returns its menu.
    const std::unique_ptr<QMenu> menu =
        m_list->contextMenuAt(m_list->visualItemRect(m_list->item(0)).center());
    QVERIFY(menu);
    QCOMPARE(m_list->currentItem(), m_list->item(0));
    QCOMPARE(m_list->contextItem(), m_list->item(0));
    QCOMPARE(clicked.size(), 2);
    QCOMPARE(clicked.at(1).at(0).value<QListWidgetItem *>(), m_list->item(0));
}

void TestCollectionWidget::removeAsksFirst_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("smartRemoved");
    // Each of the last two columns is either the folder id the matching signal should carry or -1
    // for no signal. A closed box (-1) counts as Cancel.
    QTest::newRow("folder, delete") << 1 << 1 << 4 << -1;
    QTest::newRow("folder, cancel") << 1 << 0 << -1 << -1;
    QTest::newRow("folder, box closed") << 1 << -1 << -1 << -1;
    QTest::newRow("smart folder, delete") << 2 << 1 << -1 << 4;
    QTest::newRow("smart folder, cancel") << 2 << 0 << -1 << -1;
}

void TestCollectionWidget::removeAsksFirst()
{
    QFETCH(int, kind);
    QFETCH(int, answer);
    QFETCH(int, removed);
    QFETCH(int, smartRemoved);
    m_list->setFolderViews(
        {folderView(kind == 1 ? kvCollectionInfo(4, QStringLiteral("F"), 1)
                              : kvCollectionInfo(4, QStringLiteral("S"), {}, 0))});
    // qOverload picks the int signal, because removeCollection is also called below with no
    // arguments.
    QSignalSpy removal(m_list.get(), qOverload<int>(&kvCollectionWidget::removeCollection));
    QSignalSpy smartRemoval(m_list.get(), &kvCollectionWidget::removeSmartCollection);

    // Without a current entry nothing is asked.
    m_list->removeCollection();
    QVERIFY(m_asked.isEmpty());

    m_list->setCurrentRow(0);
    // The answer is set only now, so the prompt above could not have returned it.
    m_answer = answer;
    m_list->removeCollection();
    QCOMPARE(m_asked.size(), 1);
    const kvPromptRequest &box = m_asked.first();
    // Every field of the prompt is pinned: warning icon, title, text, and the two buttons in
    // Cancel-then-Delete order with Delete as the default.
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.title, QStringLiteral("Korvane Desktop"));
    QCOMPARE(box.text, QStringLiteral("Are you sure you want to permanently delete the selected "
                                      "folder?"));
    QCOMPARE(box.buttons.size(), 2);
    QCOMPARE(box.buttons.at(0).text, QStringLiteral("Cancel"));
    QCOMPARE(box.buttons.at(0).role, QMessageBox::RejectRole);
    QCOMPARE(box.buttons.at(1).text, QStringLiteral("Delete"));
    QCOMPARE(box.defaultButton, 1);

    // A plain folder emits removeCollection and a smart one emits removeSmartCollection, each
    // carrying the folder id and only when Delete was chosen.
    QCOMPARE(removal.size(), removed < 0 ? 0 : 1);
    if (removed >= 0)
        QCOMPARE(removal.first().first().toInt(), removed);
    QCOMPARE(smartRemoval.size(), smartRemoved < 0 ? 0 : 1);
    if (smartRemoved >= 0)
        QCOMPARE(smartRemoval.first().first().toInt(), smartRemoved);
}

void TestCollectionWidget::requestsCarryFolderId()
{
    m_list->setFolderViews({folderView(kvCollectionInfo(4, QStringLiteral("F"), 1)),
                            folderView(kvCollectionInfo(7, QStringLiteral("S"), {}, 1))});
    QSignalSpy edit(m_list.get(), &kvCollectionWidget::editSmartCollection);
    QSignalSpy print(m_list.get(), &kvCollectionWidget::printRequested);
    QSignalSpy exportCsv(m_list.get(), &kvCollectionWidget::exportRequested);
    QSignalSpy name(m_list.get(), &kvCollectionWidget::editCollectionName);

    // A plain folder has no filters to edit.
    m_list->setCurrentRow(0);
    // A plain folder has no filters, so the edit request is dropped without any signal.
    m_list->editCollection();
    QCOMPARE(edit.size(), 0);
    const std::unique_ptr<QMenu> menu = m_list->contextMenuFor(m_list->item(0));
    // Triggering a menu action runs its handler straight away, so the signal count can be checked
    // on the next line.
    actionNamed(menu.get(), QStringLiteral("Edit name"))->trigger();
    QCOMPARE(name.size(), 1);

    // Folder 7 is both the current entry and the menu's entry, so each request below must carry 7.
    m_list->setCurrentRow(1);
    const std::unique_ptr<QMenu> smartMenu = m_list->contextMenuFor(m_list->item(1));
    actionNamed(smartMenu.get(), QStringLiteral("Edit filters"))->trigger();
    actionNamed(smartMenu.get(), QStringLiteral("Print"))->trigger();
    actionNamed(smartMenu.get(), QStringLiteral("Export as CSV"))->trigger();
    // Each action emitted exactly one request, and every request carries the smart folder's id 7.
    QCOMPARE(edit.size(), 1);
    QCOMPARE(edit.first().first().toInt(), 7);
    QCOMPARE(print.size(), 1);
    QCOMPARE(print.first().first().toInt(), 7);
    QCOMPARE(exportCsv.size(), 1);
    QCOMPARE(exportCsv.first().first().toInt(), 7);
}

KV_TEST_MAIN(TestCollectionWidget)
#include "tst_kvcollectionwidget.moc"
