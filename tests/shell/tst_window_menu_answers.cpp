// A USB key's answer that closes or switches the library while a list's context menu runs its own
// loop, or a dialog or box chosen from that menu runs one inside it. The close deletes the views
// and with them the menu's owner, so the answer waits until the menu's loop has returned, then
// acts; what the box chosen from the menu confirms lands in the library and on the row it asked
// about. The menus are the real ones, opened by a right click through the window; the boxes and
// dialogs are real, clicked through their windows; the files and the known-devices registry are
// read back on the test's own connection.
#include "library/kvprompt.h"
#include "shell/kvapplication.h"
#include "shell/kvcollectionwidget.h"
#include "support/keydesk.h"
#include "support/kvtestmain.h"
#include "support/modaldriver.h"
#include "support/shownboxes.h"
#include "support/tripedits.h"
#include "support/windowtexts.h"
#include "views/kvalertbookview.h"
#include "views/kvgetinfodialog.h"
#include "views/kvmileagelogview.h"

#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QThread>
#include <QTimer>

#include <optional>

using namespace kvtest;

namespace {

constexpr int Wait = 20000;
// Longer than the window waits before it tries a waiting change again.
constexpr int LaterMs = 150;
constexpr int RemarksColumn = 22;

const QString DeleteFolderQuestion =
    QStringLiteral("Are you sure you want to permanently delete the selected folder?");

QMenu *openMenu()
{
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

// The right button pressed on the viewport at pos, through the window: the context menu opens
// and runs its loop, and this returns once the menu has closed. The button is let go by
// releaseRightButton() once the menu is open, as the user lets it go.
struct RightClick
{
    QWidget *top;
    QPoint at;

    RightClick(QWidget *viewport, QPoint pos)
        : top(viewport->window())
        , at(viewport->mapTo(top, pos))
    {}
    void press() const { QTest::mousePress(top->windowHandle(), Qt::RightButton, {}, at); }
    void release() const { QTest::mouseRelease(top->windowHandle(), Qt::RightButton, {}, at); }
};

// The right click on a list's first row, where the user opens its menu.
RightClick onFirstRow(const QAbstractItemView *view)
{
    return RightClick(view->viewport(), view->visualRect(view->model()->index(0, 2)).center());
}

// The entry of that text chosen in the menu with the mouse, from the event loop: what it opens
// runs a loop of its own, which the test's steps must not be inside. False when the menu has no
// enabled entry of that text.
bool chooseEntry(QMenu *menu, const QString &text)
{
    const QList<QAction *> entries = menu->actions();
    for (QAction *entry : entries) {
        if (entry->text() == text && entry->isEnabled()) {
            const QPoint at = menu->actionGeometry(entry).center();
            QTimer::singleShot(0, menu, [menu, at] { clickThroughWindow(menu, at); });
            return true;
        }
    }
    return false;
}

// What the window shows while the loop of a menu, or of a box or dialog chosen from it, still
// runs, once every change it would make meanwhile has had its chance.
struct UnderTheMenu
{
    bool looked = false;
    bool insideLoop = false;
    QString library;
    int fileDialogs = 0;
};

// Looks once a while has passed after start(): the window retries a waiting change every few
// tens of milliseconds.
class LookLater
{
public:
    void start()
    {
        m_due = false;
        QTimer::singleShot(LaterMs, [this] { m_due = true; });
    }
    bool due() const { return m_due; }

private:
    bool m_due = false;
};

QString count(const QString &path, const QString &table)
{
    return storedOn(path, QStringLiteral("SELECT count(*) FROM %1").arg(table));
}

} // namespace

class TestWindowMenuAnswers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void answerWaitsForTheListsMenu_data();
    void answerWaitsForTheListsMenu();
    void answerWaitsForTripInfoFromTheMenu_data();
    void answerWaitsForTripInfoFromTheMenu();
    void deleteFromTheMenuStaysInItsLibrary_data();
    void deleteFromTheMenuStaysInItsLibrary();
    void deletedFolderIsTheOneAskedAbout();
    void quitWaitsForTheListsMenu();

private:
    // Library A (two alerts besides its trips), bound to neither key; B, the second key's
    // (registered to it, driver Bert); C, the first key's, not registered. Each holds a plain
    // folder 1 with its first trip.
    void threeLibraries();
    // The menu opened by the right click, the entry chosen, and while its confirmation is open
    // the key plugged in and its question answered; once the answer has had its chance to act,
    // what the window shows is noted and the confirmation's "Delete" clicked. Returns once the
    // menu's loop has, with what was noted.
    UnderTheMenu deleteAfterTheKeysAnswer(Desk &desk, const RightClick &right, const QString &entry,
                                          const QString &confirmation, const QString &key,
                                          const QString &question, const QString &answer);
    std::optional<QTemporaryDir> m_dir;
    QString m_a;
    QString m_b;
    QString m_c;
    int m_fileDialogs = 0;
    // The loop level each file dialog came at.
    QList<int> m_fileDialogLevels;
    QStringList m_queuedFiles;
};

void TestWindowMenuAnswers::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    startKeyStory();
    m_fileDialogs = 0;
    m_fileDialogLevels.clear();
    m_queuedFiles.clear();
    kvprompt::setFileDialogAnswerer([this](const kvFileDialogRequest &) {
        ++m_fileDialogs;
        m_fileDialogLevels << QThread::currentThread()->loopLevel();
        return m_queuedFiles.isEmpty() ? QString() : m_queuedFiles.takeFirst();
    });
}

void TestWindowMenuAnswers::cleanup()
{
    endKeyStory();
}

void TestWindowMenuAnswers::threeLibraries()
{
    m_a = buildBoundLibrary(m_dir->filePath(QStringLiteral("anna.kvdl")), OtherId,
                            QStringLiteral("Anna"), QStringLiteral("A trips"), {3, 2});
    m_b = buildBoundLibrary(m_dir->filePath(QStringLiteral("bert.kvdl")), SecondKeyId,
                            QStringLiteral("Bert"), QStringLiteral("B holidays"));
    m_c = buildBoundLibrary(m_dir->filePath(QStringLiteral("carla.kvdl")), KeyId,
                            QStringLiteral("Carla"), QStringLiteral("C work"));
    QVERIFY(!m_a.isEmpty() && !m_b.isEmpty() && !m_c.isEmpty());
    for (const auto &[path, folder] :
         {std::pair{m_a, "A plain"}, std::pair{m_b, "B plain"}, std::pair{m_c, "C plain"}}) {
        QVERIFY(execOnFile(
            path,
            {QStringLiteral("INSERT INTO collections (id, name) VALUES (1, '%1')").arg(folder),
             QStringLiteral("INSERT INTO collections_records SELECT 1, min(id) FROM records")}));
    }
    registerDevice(2, SecondKeyId, m_b, QStringLiteral("Bert"), QString(), QString(), QString());
}

UnderTheMenu TestWindowMenuAnswers::deleteAfterTheKeysAnswer(
    Desk &desk, const RightClick &right, const QString &entry, const QString &confirmation,
    const QString &key, const QString &question, const QString &answer)
{
    int stage = 0;
    UnderTheMenu under;
    LookLater later;
    ModalDriver driver([&] {
        switch (stage) {
        case 0:
            if (QMenu *menu = openMenu()) {
                right.release();
                stage = chooseEntry(menu, entry) ? 1 : -1;
            }
            return;
        case 1:
            if (shownBox(confirmation))
                stage = desk.plugKey(key) ? 2 : -1;
            return;
        case 2:
            if (QMessageBox *box = shownBox(question)) {
                clickBoxButton(box, answer);
                later.start();
                stage = 3;
            }
            return;
        case 3:
            if (!later.due() || shownBox(question))
                return;
            under = {true, QThread::currentThread()->loopLevel() > 0, desk.window->openLibrary(),
                     m_fileDialogs};
            clickBoxButton(shownBox(confirmation), QStringLiteral("Delete"));
            stage = 4;
            return;
        default:
            return;
        }
    });
    right.press();
    return under;
}

void TestWindowMenuAnswers::answerWaitsForTheListsMenu_data()
{
    QTest::addColumn<bool>("alerts"); // the alert page's menu, else the trip page's
    QTest::addColumn<QString>("answer");
    QTest::newRow("trips, Cancel") << false << "Cancel";
    QTest::newRow("trips, Open other database") << false << "Open other database";
    QTest::newRow("alerts, Cancel") << true << "Cancel";
    QTest::newRow("alerts, Open other database") << true << "Open other database";
}

// Library A open, a trip (or an alert) right-clicked, its menu open: an unknown key is plugged in
// and its "does not belong" box answered with Cancel or "Open other database". Nothing changes
// while the menu's loop runs; once it has returned, A is closed (its view goes from the window's
// own loop), and "Open other database" shows its file dialog there, where the key's own library C
// is chosen and opens.
void TestWindowMenuAnswers::answerWaitsForTheListsMenu()
{
    QFETCH(bool, alerts);
    QFETCH(QString, answer);
    threeLibraries();
    m_queuedFiles << m_c;
    Desk desk;
    DeskWindow &window = *desk.window;
    QVERIFY(window.libraryOpen(m_a));
    kvDataView *view = window.firstRowClicked(alerts);
    QVERIFY(view);

    // The loop level the view went at: 0 is the test's own, where the window's loop would run.
    int viewWentAt = -1;
    connect(view, &QObject::destroyed, this,
            [&viewWentAt] { viewWentAt = QThread::currentThread()->loopLevel(); });
    const RightClick right = onFirstRow(view);
    int stage = 0;
    ModalDriver driver([&] {
        switch (stage) {
        case 0:
            if (!openMenu())
                return;
            right.release();
            stage = desk.plugKey(KeyId) ? 1 : -1;
            return;
        case 1:
            if (answerBox(LibraryMismatch, answer))
                stage = 2;
            return;
        default:
            return;
        }
    });
    right.press();
    QCOMPARE(stage, 2);
    const bool other = answer == QLatin1String("Open other database");
    QTRY_COMPARE_WITH_TIMEOUT(window.openLibrary(), other ? m_c : QString(), Wait);
    QCOMPARE(viewWentAt, 0);
    QCOMPARE(m_fileDialogLevels, other ? QList<int>{0} : QList<int>());
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), Wait);
    desk.window.reset();
    QCOMPARE(count(m_a, QStringLiteral("records")), QStringLiteral("3"));
    QCOMPARE(count(m_a, QStringLiteral("records_alertbook")), QStringLiteral("2"));
    QCOMPARE(registeredDriver(KeyId), QString());
}

void TestWindowMenuAnswers::answerWaitsForTripInfoFromTheMenu_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("opensB"); // else no library is left open
    QTest::newRow("unknown key, Cancel") << KeyId << LibraryMismatch << "Cancel" << false;
    QTest::newRow("registered key, Yes") << SecondKeyId << OpenKeysLibrary << "Yes" << true;
}

// "Get Info" chosen from a trip's menu, a note typed in it; a key is plugged in and its question
// answered, which closes A or opens the key's library B. The answer waits for the dialog, and on
// its OK for the menu's loop too: the note is saved into A's trip, then the answer acts.
void TestWindowMenuAnswers::answerWaitsForTripInfoFromTheMenu()
{
    QFETCH(QString, key);
    QFETCH(QString, question);
    QFETCH(QString, answer);
    QFETCH(bool, opensB);
    threeLibraries();
    Desk desk;
    DeskWindow &window = *desk.window;
    QVERIFY(window.libraryOpen(m_a));
    kvDataView *view = window.firstRowClicked(false);
    QVERIFY(view);
    const QString trip =
        storedOn(m_a, QStringLiteral("SELECT id FROM records ORDER BY sortid LIMIT 1"));

    const RightClick right = onFirstRow(view);
    int stage = 0;
    QString libraryUnderDialog;
    ModalDriver driver([&] {
        auto *info = qobject_cast<kvGetInfoDialog *>(QApplication::activeModalWidget());
        switch (stage) {
        case 0:
            if (QMenu *menu = openMenu()) {
                right.release();
                stage = chooseEntry(menu, QStringLiteral("Get Info")) ? 1 : -1;
            }
            return;
        case 1:
            if (!info || !info->isVisible())
                return;
            info->findChild<QTextEdit *>(QStringLiteral("wRemarks"))
                ->setPlainText(QStringLiteral("client visit"));
            stage = desk.plugKey(key) ? 2 : -1;
            return;
        case 2:
            if (answerBox(question, answer))
                stage = 3;
            return;
        case 3:
            if (shownBox(question) || !info)
                return;
            // The answer waited for the dialog.
            libraryUnderDialog = window.openLibrary();
            clickThroughWindow(info->findChild<QPushButton *>(QStringLiteral("wOk")));
            stage = 4;
            return;
        default:
            return;
        }
    });
    right.press();
    // The menu's loop has returned with the dialog's: the answer acts from here on.
    QCOMPARE(stage, 4);
    QCOMPARE(libraryUnderDialog, m_a);
    QTRY_COMPARE_WITH_TIMEOUT(window.openLibrary(), opensB ? m_b : QString(), Wait);
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), Wait);
    desk.window.reset();
    QCOMPARE(storedOn(m_a, QStringLiteral("SELECT remarks FROM records WHERE id=%1").arg(trip)),
             QStringLiteral("client visit"));
    QCOMPARE(registeredDriver(SecondKeyId), m_b + QStringLiteral(" Bert"));
    QCOMPARE(registeredDriver(KeyId), QString());
}

void TestWindowMenuAnswers::deleteFromTheMenuStaysInItsLibrary_data()
{
    QTest::addColumn<bool>("alerts");
    QTest::newRow("trip") << false;
    QTest::newRow("alert") << true;
}

// "Delete selected record(s)" chosen from a trip's (or an alert's) menu, its confirmation open;
// the second key, registered to library B, is plugged in and its modeless "open the corresponding
// database?" answered Yes beside the confirmation. B does not open while the confirmation or the
// menu runs; "Delete" removes the record from A, the library it asked about, and then B opens with
// all its records.
void TestWindowMenuAnswers::deleteFromTheMenuStaysInItsLibrary()
{
    QFETCH(bool, alerts);
    threeLibraries();
    Desk desk;
    DeskWindow &window = *desk.window;
    QVERIFY(window.libraryOpen(m_a));
    kvDataView *view = window.firstRowClicked(alerts);
    QVERIFY(view);

    const UnderTheMenu under = deleteAfterTheKeysAnswer(
        desk, onFirstRow(view), QStringLiteral("Delete selected record(s)"), DeleteConfirmation,
        SecondKeyId, OpenKeysLibrary, QStringLiteral("Yes"));
    QVERIFY(under.looked);
    QVERIFY(under.insideLoop);
    QCOMPARE(under.library, m_a);
    QTRY_COMPARE_WITH_TIMEOUT(window.openLibrary(), m_b, Wait);
    desk.window.reset();
    const QString table = alerts ? QStringLiteral("records_alertbook") : QStringLiteral("records");
    QCOMPARE(count(m_a, table), QStringLiteral("%1").arg(alerts ? 1 : 2));
    QCOMPARE(count(m_b, QStringLiteral("records")), QStringLiteral("3"));
}

// A's folder "A plain" right-clicked in the folder list, "Delete folder", its confirmation open;
// an unknown key is plugged in and "Open other database" answered. The key's library C (which
// holds a folder under the same id) does not open inside the confirmation; "Delete" deletes A's
// folder, and only then is C chosen and opened, its folder kept.
void TestWindowMenuAnswers::deletedFolderIsTheOneAskedAbout()
{
    threeLibraries();
    m_queuedFiles << m_c;
    Desk desk;
    DeskWindow &window = *desk.window;
    QVERIFY(window.libraryOpen(m_a));
    QListWidgetItem *folder = nullptr;
    for (int i = 0; i < window.folderList->count(); ++i) {
        if (window.folderList->item(i)->text() == QLatin1String("A plain"))
            folder = window.folderList->item(i);
    }
    QVERIFY(folder);

    const UnderTheMenu under =
        deleteAfterTheKeysAnswer(desk,
                                 RightClick(window.folderList->viewport(),
                                            window.folderList->visualItemRect(folder).center()),
                                 QStringLiteral("Delete folder"), DeleteFolderQuestion, KeyId,
                                 LibraryMismatch, QStringLiteral("Open other database"));
    QVERIFY(under.looked);
    QVERIFY(under.insideLoop);
    QCOMPARE(under.library, m_a);
    QCOMPARE(under.fileDialogs, 0);
    QTRY_COMPARE_WITH_TIMEOUT(window.openLibrary(), m_c, Wait);
    QCOMPARE(m_fileDialogs, 1);
    desk.window.reset();
    QCOMPARE(count(m_a, QStringLiteral("collections")), QStringLiteral("0"));
    QCOMPARE(count(m_c, QStringLiteral("collections")), QStringLiteral("1"));
    QCOMPARE(count(m_c, QStringLiteral("collections_records")), QStringLiteral("1"));
}

// The window closed, as its title bar's close button does, while a trip's context menu runs in the
// application's event loop: the quit waits until the menu's loop has returned, then saves the note
// typed before and ends the application, the views going from the window's own loop.
void TestWindowMenuAnswers::quitWaitsForTheListsMenu()
{
    threeLibraries();
    Desk desk;
    DeskWindow &window = *desk.window;
    QVERIFY(window.libraryOpen(m_a));
    const int trip = storedOn(m_a, QStringLiteral("SELECT min(id) FROM records")).toInt();
    kvDataView *view = window.firstRowClicked(false);
    QVERIFY(view);
    QVERIFY(type(view, trip, RemarksColumn, QStringLiteral("to Utrecht")));
    // As the application wires its window: its own loop is the one exec() runs below.
    kvQuitWithLastWindow(&window);
    kvQuitOnStopSignals(&window);
    const int ownLevel = QThread::currentThread()->loopLevel() + 1;

    int viewWentAt = -1;
    connect(view, &QObject::destroyed, this,
            [&viewWentAt] { viewWentAt = QThread::currentThread()->loopLevel(); });
    const RightClick right = onFirstRow(view);
    int stage = 0;
    UnderTheMenu under;
    bool shownUnder = false;
    LookLater later;
    ModalDriver driver([&] {
        switch (stage) {
        case 0:
            if (!openMenu())
                return;
            right.release();
            window.close();
            later.start();
            stage = 1;
            return;
        case 1:
            if (!later.due())
                return;
            under = {true, QThread::currentThread()->loopLevel() > ownLevel, window.openLibrary(),
                     m_fileDialogs};
            shownUnder = window.isVisible();
            if (QMenu *menu = openMenu())
                QTest::keyClick(menu, Qt::Key_Escape);
            stage = 2;
            return;
        default:
            return;
        }
    });
    QTimer::singleShot(0, &window, [&right] { right.press(); });
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    limit.start(Wait);
    QCOMPARE(QCoreApplication::exec(), 0);
    QCOMPARE(stage, 2);
    QVERIFY(under.looked && under.insideLoop);
    QCOMPARE(under.library, m_a);
    QVERIFY(shownUnder);
    QCOMPARE(viewWentAt, ownLevel);
    QVERIFY(!window.isVisible());
    desk.window.reset();
    QCOMPARE(storedOn(m_a, QStringLiteral("SELECT remarks FROM records WHERE id=%1").arg(trip)),
             QStringLiteral("to Utrecht"));
}

KV_TEST_MAIN(TestWindowMenuAnswers)
#include "tst_window_menu_answers.moc"
