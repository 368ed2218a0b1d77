// The library the user works in is kept. Every way of quitting leaves it named for the next
// start, run with the application's event loop as the application runs it; only a library the
// user closed is forgotten. A library another program holds is told as in use, never as
// damaged, also when it still needs its upgrade (a reader or a writer of another program keeps
// that from being written), and the user may try again once the other program let go. File >
// Open keeps the library that is open until the new one is. The files are read back on the
// test's own connection.
#include "library/kvprompt.h"
#include "shell/korvanedesktop.h"
#include "shell/kvapplication.h"
#include "support/kvtestmain.h"
#include "support/librarybuilder.h"
#include "support/modaldriver.h"
#include "support/tripedits.h"
#include "support/windowsetup.h"
#include "views/kvmileagelogview.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <optional>

using namespace kvtest;

namespace {

constexpr int RemarksColumn = 22;

class Window : public KorvaneDesktop
{
public:
    Window()
        : KorvaneDesktop(nullptr, simulatedWindowSetup())
    {}
    using KorvaneDesktop::closeLibraryAction;
    using KorvaneDesktop::libraryInfo;
    using KorvaneDesktop::libraryStatus;
    using KorvaneDesktop::mileageLogView;
    using KorvaneDesktop::openLibraryAction;
    using KorvaneDesktop::quitAction;

    int tripRows() const { return mileageLogView ? mileageLogView->model()->rowCount() : -1; }
};

const QString PostalCodesMissing = QStringLiteral("The Postal Code database is missing.");

QString inUseText(const QString &path)
{
    return QStringLiteral("The database \"%1\" is in use by another program and cannot be "
                          "opened. Close the other program and try again.")
        .arg(path);
}

// Boxes answered by the prompt helper: each text recorded, the answers given in turn (else the
// first button, "Cancel" of the in-use box); onAsk runs before the answer is given.
struct Answers
{
    QStringList texts;
    QList<int> answers;
    QStringList files;
    std::function<void()> onAsk;

    Answers()
    {
        kvprompt::setAnswerer([this](const kvPromptRequest &request) {
            // The start-up's note that the window has no postal-code databases.
            if (request.text.startsWith(PostalCodesMissing))
                return 0;
            texts << request.text;
            if (onAsk)
                onAsk();
            return answers.isEmpty() ? 0 : answers.takeFirst();
        });
        kvprompt::setFileDialogAnswerer([this](const kvFileDialogRequest &) {
            return files.isEmpty() ? QString() : files.takeFirst();
        });
    }
    ~Answers()
    {
        kvprompt::setAnswerer({});
        kvprompt::setFileDialogAnswerer({});
    }
};

// Another program holding the library file: a read transaction, a write (an insert it has not
// committed), or the whole file. Lets go when it is gone or asked to.
class Holder
{
public:
    Holder(const QString &path, const QString &how)
        : m_program(path)
    {
        if (how == QLatin1String("read"))
            m_held = m_program.exec(QStringLiteral("BEGIN")) &&
                     m_program.exec(QStringLiteral("SELECT count(*) FROM records"));
        else if (how == QLatin1String("write"))
            m_held = m_program.exec(QStringLiteral("BEGIN IMMEDIATE")) &&
                     m_program.exec(QStringLiteral("INSERT INTO records (id, sortid, date) "
                                                   "VALUES (900, 900, '20260401')"));
        else
            m_held = m_program.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    }
    ~Holder() { letGo(); }
    bool held() const { return m_held; }
    void letGo()
    {
        if (std::exchange(m_held, false))
            m_program.exec(QStringLiteral("ROLLBACK"));
    }

private:
    OtherProgram m_program;
    bool m_held = false;
};

QString storedVersion(const QString &path)
{
    return rowsOnFile(path, QStringLiteral("SELECT value FROM settings WHERE name='dbversion'"))
        .value(0);
}

int storedTrips(const QString &path)
{
    return rowsOnFile(path, QStringLiteral("SELECT count(*) FROM records")).value(0).toInt();
}

QString storedRemarks(const QString &path, int id)
{
    return rowsOnFile(path, QStringLiteral("SELECT remarks FROM records WHERE id=%1").arg(id))
        .value(0);
}

// Runs the application's event loop until it quits; 1 when it had to be ended after a while.
int runUntilQuit()
{
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    limit.start(60000);
    return QCoreApplication::exec();
}

} // namespace

class TestWindowLibraryKept : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void everyQuitKeepsTheLibrary_data();
    void everyQuitKeepsTheLibrary();
    void upgradeUnderAnotherProgramIsNoDamage_data();
    void upgradeUnderAnotherProgramIsNoDamage();
    void openKeepsTheLibraryOpen();
    void tryAgainInTheRealBox_data();
    void tryAgainInTheRealBox();
    void sessionEndsWhileTheBoxIsOpen_data();
    void sessionEndsWhileTheBoxIsOpen();

private:
    QString library(const QString &name, int version = 8, int trips = 4);
    std::optional<QTemporaryDir> m_dir;
};

void TestWindowLibraryKept::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    settingsOfReturningUser();
    QSettings().setValue(QStringLiteral("korvanedesktop_opendefaultlib"), true);
}

void TestWindowLibraryKept::cleanup()
{
    kvprompt::setAnswerer({});
    kvprompt::setFileDialogAnswerer({});
    QSettings().clear();
}

QString TestWindowLibraryKept::library(const QString &name, int version, int trips)
{
    const QString path = m_dir->filePath(name);
    return buildLibrary(path, version, {trips, 2}) ? path : QString();
}

void TestWindowLibraryKept::everyQuitKeepsTheLibrary_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("closedFirst"); // the user closed the library before quitting
    QTest::addColumn<bool>("heldAtStart"); // another program held it when the window started
    QTest::newRow("Quit action") << "quit" << false << false;
    QTest::newRow("window closed") << "close" << false << false;
    QTest::newRow("library closed, then Quit") << "quit" << true << false;
    QTest::newRow("library closed, then window closed") << "close" << true << false;
    QTest::newRow("held at the start, then Quit") << "quit" << false << true;
    // The session ends by a signal (log-out, shut-down, the terminal gone).
    QTest::newRow("SIGTERM") << "SIGTERM" << false << false;
    QTest::newRow("SIGHUP") << "SIGHUP" << false << false;
    QTest::newRow("library closed, then SIGTERM") << "SIGTERM" << true << false;
}

// The notes typed are saved by the quit, and the next start opens the library again.
void TestWindowLibraryKept::everyQuitKeepsTheLibrary()
{
    QFETCH(QString, how);
    QFETCH(bool, closedFirst);
    QFETCH(bool, heldAtStart);
    const QString path = library(QStringLiteral("trips.kvdl"));
    QVERIFY(!path.isEmpty());
    QSettings().setValue(QStringLiteral("defaultlib"), path);
    Answers answers;
    {
        Window window;
        kvQuitWithLastWindow(&window);
        kvQuitOnStopSignals(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (heldAtStart) {
            Holder holder(path, QStringLiteral("exclusive"));
            QVERIFY(holder.held());
            window.afterShowStartup();
            QCOMPARE(answers.texts, QStringList{inUseText(path)});
            QVERIFY(!window.libraryInfo.isOpen());
        } else {
            window.afterShowStartup();
            QCOMPARE(window.libraryInfo.path(), path);
            QVERIFY(type(window.mileageLogView, 103, RemarksColumn, QStringLiteral("to Utrecht")));
            if (closedFirst)
                window.closeLibraryAction->trigger();
        }
        QTimer::singleShot(0, &window, [&window, how] {
            if (how == QLatin1String("quit"))
                window.quitAction->trigger();
            else if (how == QLatin1String("SIGTERM"))
                std::raise(SIGTERM);
            else if (how == QLatin1String("SIGHUP"))
                std::raise(SIGHUP);
            else
                window.close();
        });
        QCOMPARE(runUntilQuit(), 0);
        QCOMPARE(QSettings().value(QStringLiteral("defaultlib")).toString(),
                 closedFirst ? QString() : path);
        QVERIFY(!window.isVisible());
    }
    if (!heldAtStart)
        QCOMPARE(storedRemarks(path, 103), QStringLiteral("to Utrecht"));

    // The next start.
    Window next;
    next.show();
    QVERIFY(QTest::qWaitForWindowExposed(&next));
    next.afterShowStartup();
    QCOMPARE(next.libraryInfo.isOpen(), !closedFirst);
    if (!closedFirst) {
        QCOMPARE(next.libraryInfo.path(), path);
        QCOMPARE(next.tripRows(), 4);
    }
    QCOMPARE(answers.texts, heldAtStart ? QStringList{inUseText(path)} : QStringList());
}

void TestWindowLibraryKept::upgradeUnderAnotherProgramIsNoDamage_data()
{
    QTest::addColumn<QString>("lock");
    QTest::addColumn<bool>("atStart"); // else by File > Open, with another library open
    QTest::addColumn<int>("trips");
    QTest::newRow("reader, at the start") << "read" << true << 5;
    QTest::newRow("writer, at the start") << "write" << true << 5;
    QTest::newRow("reader, File > Open") << "read" << false << 5;
    QTest::newRow("writer, File > Open") << "write" << false << 5;
    // Its upgrade changes more pages than SQLite's cache holds.
    QTest::newRow("reader, 30,000 trips, at the start") << "read" << true << 30000;
    QTest::newRow("reader, 30,000 trips, File > Open") << "read" << false << 30000;
}

// A library of the previous format opened while another program reads it or writes to it: the
// user hears at once that it is in use, whatever its size, the file stays as it was, and once
// the other program has let go the library opens with every trip.
void TestWindowLibraryKept::upgradeUnderAnotherProgramIsNoDamage()
{
    QFETCH(QString, lock);
    QFETCH(bool, atStart);
    QFETCH(int, trips);
    const QString old = library(QStringLiteral("previous format.kvdl"), 7, trips);
    QVERIFY(!old.isEmpty());
    const QByteArray before = fileHash(old);
    const QString current = library(QStringLiteral("current.kvdl"));
    QVERIFY(!current.isEmpty());
    QSettings().setValue(QStringLiteral("defaultlib"), atStart ? old : current);

    Answers answers;
    Window window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    {
        Holder holder(old, lock);
        QVERIFY(holder.held());
        QElapsedTimer clock;
        qint64 toldAfter = -1;
        answers.onAsk = [&] { toldAfter = clock.elapsed(); };
        if (atStart) {
            clock.start();
            window.afterShowStartup();
        } else {
            window.afterShowStartup();
            QCOMPARE(window.libraryInfo.path(), current);
            answers.files << old;
            clock.start();
            window.openLibraryAction->trigger();
        }
        // "Cancel".
        QCOMPARE(answers.texts, QStringList{inUseText(old)});
        // The file's pages are checked first; a wait for the other program per page written
        // took minutes.
        qInfo("told after %lld ms", toldAfter);
        QVERIFY2(toldAfter < 20000, qPrintable(QStringLiteral("told after %1 ms").arg(toldAfter)));
        QCOMPARE(window.libraryInfo.isOpen(), !atStart);
        if (!atStart)
            QCOMPARE(window.libraryInfo.path(), current);
    }
    QCOMPARE(fileHash(old), before);
    QCOMPARE(storedVersion(old), QStringLiteral("7"));
    QCOMPARE(storedTrips(old), trips);

    // Another try once the other program is done.
    answers.onAsk = {};
    answers.files << old;
    window.openLibraryAction->trigger();
    QCOMPARE(answers.texts.size(), 1);
    QCOMPARE(window.libraryInfo.path(), old);
    QCOMPARE(window.tripRows(), trips);
    QCOMPARE(storedVersion(old), QStringLiteral("8"));
}

// File > Open of a library another program holds: the library open before stays open with the
// notes typed into it, and they are saved when it closes.
void TestWindowLibraryKept::openKeepsTheLibraryOpen()
{
    const QString first = library(QStringLiteral("first.kvdl"));
    const QString held = library(QStringLiteral("held.kvdl"), 8, 3);
    QVERIFY(!first.isEmpty() && !held.isEmpty());
    const QByteArray heldBefore = fileHash(held);
    QSettings().setValue(QStringLiteral("defaultlib"), first);
    Answers answers;
    Window window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.afterShowStartup();
    QCOMPARE(window.libraryInfo.path(), first);
    QVERIFY(type(window.mileageLogView, 109, RemarksColumn, QStringLiteral("to Zwolle")));
    {
        Holder holder(held, QStringLiteral("exclusive"));
        QVERIFY(holder.held());
        answers.files << held;
        window.openLibraryAction->trigger();
    }
    QCOMPARE(answers.texts, QStringList{inUseText(held)});
    QCOMPARE(window.libraryInfo.path(), first);
    QCOMPARE(window.libraryStatus->text(), QStringLiteral("Name: first"));
    QCOMPARE(window.tripRows(), 4);
    QCOMPARE(shown(window.mileageLogView, 109, RemarksColumn), QStringLiteral("to Zwolle"));
    QCOMPARE(QSettings().value(QStringLiteral("defaultlib")).toString(), first);
    QCOMPARE(fileHash(held), heldBefore);

    QVERIFY(window.libraryClose());
    QCOMPARE(storedRemarks(first, 109), QStringLiteral("to Zwolle"));
}

void TestWindowLibraryKept::tryAgainInTheRealBox_data()
{
    QTest::addColumn<bool>("atStart");
    QTest::newRow("at the start") << true;
    QTest::newRow("File > Open") << false;
}

// The real box, with its own event loop: the other program lets go while it is open, and
// "Try again" opens the library. The window answers all the while.
void TestWindowLibraryKept::tryAgainInTheRealBox()
{
    QFETCH(bool, atStart);
    const QString wanted = library(QStringLiteral("wanted.kvdl"), 7, 5);
    const QString current = library(QStringLiteral("current.kvdl"));
    QVERIFY(!wanted.isEmpty() && !current.isEmpty());
    QSettings().setValue(QStringLiteral("defaultlib"), wanted);
    QueuedFiles files;
    files.queued << wanted;
    Holder holder(wanted, QStringLiteral("write"));
    QVERIFY(holder.held());
    QStringList seen;
    QStringList buttons;
    ModalDriver driver([&] {
        QMessageBox *box = openBox();
        if (!box)
            return;
        if (box->text().startsWith(PostalCodesMissing)) {
            clickButton(box, QString());
            return;
        }
        seen << box->text();
        buttons.clear();
        for (QAbstractButton *button : box->buttons())
            buttons << button->text();
        // Tried again once while the file is still held, so the box comes back.
        if (seen.size() == 2)
            holder.letGo();
        const bool offered = buttons.contains(QStringLiteral("Try again"));
        clickButton(box, offered ? QStringLiteral("Try again") : QString());
    });
    Window window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (atStart) {
        window.afterShowStartup();
    } else {
        QSettings().setValue(QStringLiteral("defaultlib"), current);
        window.afterShowStartup();
        QCOMPARE(window.libraryInfo.path(), current);
        QVERIFY(seen.isEmpty());
        window.openLibraryAction->trigger();
    }

    QCOMPARE(seen, (QStringList{inUseText(wanted), inUseText(wanted)}));
    buttons.sort();
    QCOMPARE(buttons, (QStringList{"Cancel", "Try again"}));
    QCOMPARE(window.libraryInfo.path(), wanted);
    QCOMPARE(window.tripRows(), 5);
    QCOMPARE(QSettings().value(QStringLiteral("defaultlib")).toString(), wanted);
}

void TestWindowLibraryKept::sessionEndsWhileTheBoxIsOpen_data()
{
    QTest::addColumn<bool>("bySignal");
    QTest::newRow("the desktop closes every window") << false;
    QTest::newRow("SIGTERM") << true;
}

// The session ends while the in-use box of File > Open is open (the desktop closes every window,
// or the process is sent SIGTERM): the application quits with the library that was open saved
// and named for the next start.
void TestWindowLibraryKept::sessionEndsWhileTheBoxIsOpen()
{
    QFETCH(bool, bySignal);
    const QString first = library(QStringLiteral("first.kvdl"));
    const QString held = library(QStringLiteral("held.kvdl"), 8, 3);
    QVERIFY(!first.isEmpty() && !held.isEmpty());
    const QByteArray heldBefore = fileHash(held);
    QSettings().setValue(QStringLiteral("defaultlib"), first);
    QueuedFiles files;
    files.queued << held;
    {
        QStringList seen;
        ModalDriver driver([&] {
            QMessageBox *box = openBox();
            if (!box)
                return;
            if (box->text().startsWith(PostalCodesMissing)) {
                clickButton(box, QString());
            } else if (seen.isEmpty()) {
                seen << box->text();
                if (bySignal)
                    std::raise(SIGTERM);
                else
                    QApplication::closeAllWindows();
            }
        });
        Window window;
        kvQuitWithLastWindow(&window);
        kvQuitOnStopSignals(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.afterShowStartup();
        QCOMPARE(window.libraryInfo.path(), first);
        QVERIFY(type(window.mileageLogView, 100, RemarksColumn, QStringLiteral("to Delft")));

        Holder holder(held, QStringLiteral("exclusive"));
        QVERIFY(holder.held());
        QTimer::singleShot(0, window.openLibraryAction, &QAction::trigger);
        QCOMPARE(runUntilQuit(), 0);
        QCOMPARE(seen, QStringList{inUseText(held)});
        QVERIFY(!window.isVisible());
        QVERIFY(!window.libraryInfo.isOpen());
    }
    QCOMPARE(storedRemarks(first, 100), QStringLiteral("to Delft"));
    QCOMPARE(QSettings().value(QStringLiteral("defaultlib")).toString(), first);
    QCOMPARE(fileHash(held), heldBefore);
}

KV_TEST_MAIN(TestWindowLibraryKept)
#include "tst_window_library_kept.moc"
