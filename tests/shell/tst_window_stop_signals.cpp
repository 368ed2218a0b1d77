// The application asked to stop (SIGTERM at log-out or shut-down, SIGHUP, SIGINT) while the user
// is in the middle of something: a context menu, a real box, the trip information, a drag, an
// import. The application is started as a user starts it (kvApplication, on a library named as
// its last argument) in a child process of the test, which sends it the real signal. Each time
// the process ends by itself, promptly and without a sanitizer report, the notes typed are in the
// file, the settings name the library for the next start, and an import under way left all of
// its log or none of it.
#include "devicelink/device_api.h"
#include "devicepanels/device_base.h"
#include "library/kvimportrecords.h"
#include "library/kvprompt.h"
#include "shell/korvanedesktop.h"
#include "shell/kvapplication.h"
#include "shell/kvpreferencesdialog.h"
#include "support/e2ewindow.h"
#include "support/fakevolumesource.h"
#include "support/kvtestmain.h"
#include "support/librarybuilder.h"
#include "support/logrecordbuilder.h"
#include "support/postalcodedatabasebuilder.h"
#include "support/simbridgebackend.h"
#include "support/tripedits.h"
#include "support/windowsetup.h"
#include "support/windowtexts.h"
#include "support/zrtkeyfiles.h"
#include "views/kvgetinfodialog.h"
#include "views/kvmileagelogview.h"
#include "views/kvsmartselectiondialog.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QStackedLayout>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <optional>
#include <thread>

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

using namespace kvtest;

namespace {

constexpr char ChildArgument[] = "--stopped-window";
constexpr int LibraryTrips = 4;
constexpr int LogTrips = 60;
// The trip the notes are typed into, and its notes column.
constexpr int NotedTrip = 103;
constexpr int RemarksColumn = 22;
const QString Notes = QStringLiteral("to Utrecht, for the client");
// From the signal to the end of the process, on a machine loaded with builds and tests.
constexpr int EndLimitMs = 30000;
constexpr int StartLimitMs = 60000;

// The smart folder of the library, and the new name typed for it.
const QString FolderName = QStringLiteral("Work");
const QString TypedFolderName = QStringLiteral("Trips for the client");

const QString UpdateName = QStringLiteral("Korvane_update.kvsu");
const QString BusyText = QStringLiteral(
    "Korvane Desktop is currently processing information.\n\nQuitting Korvane Desktop now might "
    "result in loss of important data!");

// What the stop says on standard error while another program holds the library, and when it
// ends without edits.
QString waitingText(const QString &path)
{
    return QStringLiteral("Korvane Desktop is waiting for another program to let go of the "
                          "library \"%1\", to save your changes.")
        .arg(path);
}
QString endedWithoutText(const QString &path)
{
    return QStringLiteral("Korvane Desktop ended without saving these changes to the library "
                          "\"%1\":")
        .arg(path);
}
// How long the other program holds the library after the signal: longer than a stop used to
// wait before it ended without the notes.
constexpr int HeldAfterSignalMs = 8000;
// "At once": well before the other program lets go, on a loaded machine.
constexpr int ToldWithinMs = HeldAfterSignalMs / 2;

// The values a user confirms with OK in a dialog while another program reads the library.
const QString TypedPlate = QStringLiteral("99-XY-11");
const QDate RuleDate(2024, 5, 17);
const QString BusyBox = QStringLiteral("box:Another program is using the library; try again.");

QString inUseText(const QString &path)
{
    return QStringLiteral("The database \"%1\" is in use by another program and cannot be "
                          "opened. Close the other program and try again.")
        .arg(path);
}

// ---- the child: the application with the user in the middle of something -------------------

void say(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

kvMileagelogView *tripView(KorvaneDesktop *window)
{
    return qobject_cast<kvMileagelogView *>(window->pageStack()->currentWidget());
}

// The point of a trip's cell in the view's viewport, the trip made current.
QPoint cellPoint(kvMileagelogView *view, int id, int column)
{
    const QModelIndex index = shownIndex(view, id, column);
    view->setCurrentIndex(index);
    view->scrollTo(index);
    return view->visualRect(index).center();
}

// The child's scenario; empty in the test itself.
QString childScenario;

// A new licence plate in the Preferences, or another date in the rule editor's first rule,
// confirmed with OK from the dialog's own loop, as a click comes. False when the form is not
// there.
bool confirmInDialog(QWidget *dialog)
{
    const bool preferences = qobject_cast<kvPreferencesDialog *>(dialog);
    auto *ok = dialog->findChild<QPushButton *>(preferences ? QStringLiteral("pushButton")
                                                            : QStringLiteral("pushButton_2"));
    if (!ok)
        return false;
    if (preferences) {
        auto *plate = dialog->findChild<QLineEdit *>(QStringLiteral("lineEditCarLicense"));
        if (!plate)
            return false;
        plate->setText(TypedPlate);
    } else {
        auto *rows = dialog->findChild<QListWidget *>(QStringLiteral("lw"));
        QWidget *row = rows && rows->count() ? rows->itemWidget(rows->item(0)) : nullptr;
        QWidget *value = row ? row->layout()->itemAt(2)->widget() : nullptr;
        auto *date = value ? value->findChild<QDateEdit *>() : nullptr;
        if (!date)
            return false;
        date->setDate(RuleDate);
    }
    QTimer::singleShot(0, ok, &QPushButton::click);
    return true;
}

// Tells the test what is open, from the start-up on: the menu, each box with its text, the trip
// information (with the notes typed into it), the Preferences or the rule editor (with a value
// confirmed in it), a drag (a loop of its own with no menu or box).
void lookWhatIsOpen()
{
    static QSet<QObject *> told;
    static bool menuTold = false;
    static bool dragTold = false;
    if (qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
        if (!std::exchange(menuTold, true))
            say(QStringLiteral("menu"));
        return;
    }
    QWidget *modal = QApplication::activeModalWidget();
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        if (!told.contains(box)) {
            told.insert(box);
            say(QStringLiteral("box:") + box->text().replace(QLatin1Char('\n'), "\\n"));
            // The user reads the box and goes back to the dialog under it.
            if (childScenario.endsWith(QLatin1String(", box answered"))) {
                QTimer::singleShot(0, box, [box] {
                    box->buttons().constFirst()->click();
                    say(QStringLiteral("box answered"));
                });
            }
        }
    } else if (auto *info = qobject_cast<kvGetInfoDialog *>(modal)) {
        if (!told.contains(info)) {
            told.insert(info);
            if (auto *notes = info->findChild<QTextEdit *>(QStringLiteral("wRemarks")))
                notes->setPlainText(Notes);
            say(QStringLiteral("trip information"));
        }
    } else if (qobject_cast<kvPreferencesDialog *>(modal) ||
               qobject_cast<kvSmartSelectionDialog *>(modal)) {
        if (!told.contains(modal)) {
            told.insert(modal);
            say(confirmInDialog(modal) ? childScenario : QStringLiteral("no form"));
        }
    } else if (!modal && childScenario == QLatin1String("drag") &&
               QThread::currentThread()->loopLevel() > 1) {
        if (!std::exchange(dragTold, true))
            say(QStringLiteral("drag"));
    }
}

// From the application object's construction on, before the start-up runs.
void watchChild()
{
    if (childScenario.isEmpty())
        return;
    // Not the pid of a wrapper such as xvfb-run.
    say(QStringLiteral("pid:%1").arg(::getpid()));
    auto *poll = new QTimer(QCoreApplication::instance());
    QObject::connect(poll, &QTimer::timeout, [] { lookWhatIsOpen(); });
    poll->start(10);
}
Q_COREAPP_STARTUP_FUNCTION(watchChild)

// Holds the window's import in its thread once rows are written and the file's write lock is
// held: it goes on only once the quit asks it to end.
class ImportHeldUntilAbort
{
public:
    explicit ImportHeldUntilAbort(kvImportRecords *importer)
    {
        m_hold = QObject::connect(
            importer, &kvImportRecords::actionProgress, importer,
            [this, importer](int percent, const QString &) {
                if (percent < 10 || percent >= 100 || m_held.exchange(true))
                    return;
                say(QStringLiteral("import held"));
                QElapsedTimer waited;
                waited.start();
                while (!importer->abortRequested() && !waited.hasExpired(2 * EndLimitMs))
                    QThread::msleep(2);
            },
            Qt::DirectConnection);
    }
    ~ImportHeldUntilAbort() { QObject::disconnect(m_hold); }
    ImportHeldUntilAbort(const ImportHeldUntilAbort &) = delete;
    ImportHeldUntilAbort &operator=(const ImportHeldUntilAbort &) = delete;
    bool held() const { return m_held; }

private:
    QMetaObject::Connection m_hold;
    std::atomic<bool> m_held{false};
};

// argv: the program, ChildArgument, the scenario, a second library, a mileage log file, the
// postal-code folder, the library to open (last, as a user names it).
int runStoppedWindow(int argc, char *argv[])
{
    std::optional<QTemporaryDir> home;
    prepareEnvironment(home);
    kvSetApplicationIdentity();
    const QString scenario = childScenario = QString::fromLocal8Bit(argv[2]);
    const QString other = QString::fromLocal8Bit(argv[3]);
    const QString logFile = QString::fromLocal8Bit(argv[4]);
    const bool atStartup = scenario == QLatin1String("in-use box at start-up");
    kvprompt::setFileDialogAnswerer([scenario, other, logFile](const kvFileDialogRequest &) {
        return scenario == QLatin1String("in-use box") ? other : logFile;
    });
    KorvaneDesktopSetup setup = simulatedWindowSetup();
    // Postal-code databases, so the start-up has nothing to tell.
    setup.postalFolder = QString::fromLocal8Bit(argv[5]);
    kvApplication app(argc, argv, std::move(setup));
    KorvaneDesktop *window = app.mainWindow();
    if (atStartup) {
        // The start-up ended the box; the quit follows in the application's event loop.
        const int code = app.exec();
        say(QStringLiteral("ended"));
        return code;
    }
    kvMileagelogView *view = tripView(window);
    if (!view) {
        say(QStringLiteral("no trip view"));
        return 3;
    }
    const bool notesInDialog = scenario == QLatin1String("trip information");
    const bool notesInEditor = scenario == QLatin1String("cell editor menu");
    if (!notesInDialog && !notesInEditor && !type(view, NotedTrip, RemarksColumn, Notes)) {
        say(QStringLiteral("notes not typed"));
        return 3;
    }

    ImportHeldUntilAbort import(window->importer());
    // The user's step, from the application's event loop as a click would come.
    QTimer::singleShot(0, window, [&] {
        if (scenario == QLatin1String("nothing open")) {
            say(QStringLiteral("idle"));
        } else if (scenario == QLatin1String("trip list menu")) {
            const QPoint at = cellPoint(view, NotedTrip, RemarksColumn);
            QContextMenuEvent event(QContextMenuEvent::Mouse, at,
                                    view->viewport()->mapToGlobal(at));
            QApplication::sendEvent(view->viewport(), &event);
        } else if (notesInEditor) {
            const QModelIndex index = shownIndex(view, NotedTrip, RemarksColumn);
            view->setCurrentIndex(index);
            view->edit(index);
            auto *editor = view->viewport()->findChild<QLineEdit *>();
            if (!editor) {
                say(QStringLiteral("no cell editor"));
                return;
            }
            // Typed, and not yet committed by Enter or by leaving the cell.
            editor->setText(Notes);
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                    editor->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(editor, &event);
        } else if (notesInDialog) {
            window->openTripInfo(shownIndex(view, NotedTrip, RemarksColumn).row());
        } else if (scenario == QLatin1String("drag")) {
            const QPoint from = cellPoint(view, NotedTrip, 0);
            QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
            const QPoint to = from + QPoint(QApplication::startDragDistance() + 20, 0);
            QMouseEvent move(QEvent::MouseMove, to, view->viewport()->mapToGlobal(to), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view->viewport(), &move);
        } else if (scenario == QLatin1String("folder name typed")) {
            // Typed into the name editor of the folder list, not yet stored by Return or by
            // leaving it.
            auto *folders =
                window->findChild<QListWidget *>(QStringLiteral("col_mileagelogfolders"));
            const QList<QListWidgetItem *> entries =
                folders ? folders->findItems(FolderName, Qt::MatchExactly)
                        : QList<QListWidgetItem *>();
            if (entries.isEmpty()) {
                say(QStringLiteral("no folder entry"));
                return;
            }
            window->folder_insertEditor(entries.first());
            auto *editor = folders->findChild<QLineEdit *>(QStringLiteral("inlineEdit"));
            if (!editor) {
                say(QStringLiteral("no name editor"));
                return;
            }
            editor->setText(TypedFolderName);
            say(QStringLiteral("folder name typed"));
        } else if (scenario.startsWith(QLatin1String("preferences"))) {
            window->openPreferencesDialog();
        } else if (scenario == QLatin1String("rule editor")) {
            // The library's smart folder "Work".
            window->editSmartFolder(1);
        } else if (scenario == QLatin1String("in-use box")) {
            windowAction(window, QStringLiteral("Open existing database..."))->trigger();
        } else {
            // The window's own import of a mileage log file; "busy question": the user then
            // quits while it runs.
            window->importMileageLogFile();
        }
    });
    QTimer quitWhileImporting;
    // "busy question": the user quits while the import runs; "close question": closes the
    // library.
    const bool closes = scenario == QLatin1String("close question");
    if (scenario == QLatin1String("busy question") || closes) {
        QObject::connect(&quitWhileImporting, &QTimer::timeout, window, [&, closes] {
            if (!import.held())
                return;
            quitWhileImporting.stop();
            windowAction(window,
                         closes ? QStringLiteral("Close current database") : QStringLiteral("Quit"))
                ->trigger();
        });
        quitWhileImporting.start(10);
    }
    const int code = app.exec();
    say(QStringLiteral("ended"));
    return code;
}

// ---- the test: the child started, signalled and its files read ------------------------------

struct Child
{
    QProcess process;
    QStringList lines;
    QByteArray partial;
    QByteArray errors;
    QElapsedTimer sinceSignal;

    void read()
    {
        errors += process.readAllStandardError();
        partial += process.readAllStandardOutput();
        qsizetype end;
        while ((end = partial.indexOf('\n')) >= 0) {
            lines << QString::fromUtf8(partial.left(end));
            partial.remove(0, end + 1);
        }
    }
    // Waits until the child said a line starting with prefix, after its first `after` lines.
    bool waitFor(const QString &prefix, int after = 0, int timeoutMs = StartLimitMs)
    {
        auto said = [&] {
            for (int i = after; i < lines.size(); ++i) {
                if (lines.at(i).startsWith(prefix))
                    return true;
            }
            return false;
        };
        // Ends early when the child has gone.
        const bool ended = QTest::qWaitFor(
            [&] {
                read();
                return said() || process.state() == QProcess::NotRunning;
            },
            timeoutMs);
        read();
        return ended && said();
    }
    // Waits until the child wrote text on standard error.
    bool waitForError(const QString &text, int timeoutMs)
    {
        const QByteArray wanted = text.toLocal8Bit();
        // Read once more below, whatever ended the wait.
        [[maybe_unused]] const bool ended = QTest::qWaitFor(
            [&] {
                read();
                return errors.contains(wanted) || process.state() == QProcess::NotRunning;
            },
            timeoutMs);
        read();
        return errors.contains(wanted);
    }
    // Whether the child still runs as the other program lets go, HeldAfterSignalMs after the
    // signal.
    bool runsWhileHeld()
    {
        [[maybe_unused]] const bool held = QTest::qWaitFor(
            [&] {
                read();
                return process.state() != QProcess::Running ||
                       sinceSignal.hasExpired(HeldAfterSignalMs);
            },
            2 * HeldAfterSignalMs);
        return process.state() == QProcess::Running;
    }
    int count(const QString &prefix) const
    {
        int n = 0;
        for (const QString &line : lines)
            n += line.startsWith(prefix) ? 1 : 0;
        return n;
    }
    void signal(int number)
    {
        if (!sinceSignal.isValid())
            sinceSignal.start();
        const QStringList pids = lines.filter(QRegularExpression(QStringLiteral("^pid:")));
        QVERIFY(!pids.isEmpty());
        ::kill(pid_t(pids.first().mid(4).toLongLong()), number);
    }
    QString report()
    {
        read();
        // The head of a sanitizer report, else the last words.
        const qsizetype report = errors.indexOf("Sanitizer");
        const QByteArray shown =
            report >= 0 ? errors.mid(qMax(0, report - 40), 6000) : errors.right(6000);
        return QStringLiteral("exit status %1, code %2; said:\n%3\nerrors:\n%4")
            .arg(process.exitStatus())
            .arg(process.exitCode())
            .arg(lines.join(QLatin1Char('\n')), QString::fromLocal8Bit(shown));
    }
};

int storedTrips(const QString &path)
{
    return rowsOnFile(path, QStringLiteral("SELECT count(*) FROM records")).value(0).toInt();
}

QString storedNotes(const QString &path, int id)
{
    return rowsOnFile(path, QStringLiteral("SELECT remarks FROM records WHERE id=%1").arg(id))
        .value(0);
}

} // namespace

class TestWindowStopSignals : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void stopSignalEndsTheApplication_data();
    void stopSignalEndsTheApplication();
    void stopWaitsForAnotherProgramToLetGo_data();
    void stopWaitsForAnotherProgramToLetGo();
    void stopNamesTheEditsItCannotSave();
    void stopSavesTheFolderNameTyped_data();
    void stopSavesTheFolderNameTyped();
    void stopSavesWhatADialogConfirmed_data();
    void stopSavesWhatADialogConfirmed();
    void signalWhileUpdateIsWritten();

private:
    bool startChild(Child &child, const QString &scenario, const QString &other = {},
                    const QString &logFile = {});
    void checkEnded(Child &child);
    void checkKept(const QString &notes);
    // A read transaction of another program on the library, from now on.
    void startReading(std::optional<OtherProgram> &reader);
    // The stop signal. While reader reads, the stop says once that it waits and is still there
    // as the reader lets go (8 s after the signal). Then the child ends by itself with the notes
    // in the file.
    void stopWhileRead(Child &child, std::optional<OtherProgram> &reader);
    // What the stop said on standard error: that it waited, or the edit it ended without.
    void checkToldOnStandardError(Child &child, bool endedWithout, const QString &unsaved);
    std::optional<QTemporaryDir> m_dir;
    QString m_library;
    QString m_postalFolder;
};

void TestWindowStopSignals::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    settingsOfReturningUser();
    QSettings settings;
    settings.setValue(QStringLiteral("defaultLocale"), QStringLiteral("en_US"));
    settings.sync();
    m_library = m_dir->filePath(QStringLiteral("trips.kvdl"));
    QVERIFY(buildLibrary(m_library, 8, {LibraryTrips, 2}));
    QCOMPARE(storedTrips(m_library), LibraryTrips);
    QVERIFY(storedNotes(m_library, NotedTrip) != Notes);
    m_postalFolder = m_dir->filePath(QStringLiteral("postal"));
    QVERIFY(QDir().mkpath(m_postalFolder));
    QVERIFY(buildPostalCodeDatabase(m_postalFolder + QStringLiteral("/zipcodes_nl.sqlite"), {}));
}

void TestWindowStopSignals::cleanup()
{
    kvprompt::setAnswerer({});
    kvprompt::setFileDialogAnswerer({});
}

bool TestWindowStopSignals::startChild(Child &child, const QString &scenario, const QString &other,
                                       const QString &logFile)
{
    QStringList arguments{QString::fromLatin1(ChildArgument),
                          scenario,
                          other.isEmpty() ? QStringLiteral("-") : other,
                          logFile.isEmpty() ? QStringLiteral("-") : logFile,
                          m_postalFolder,
                          m_library};
    QString program = QCoreApplication::applicationFilePath();
    // A drag runs a loop of its own only on a display (the offscreen platform drops it at once).
    if (scenario == QLatin1String("drag")) {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
        if (xvfb.isEmpty())
            return false;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // On a display Qt reaches for a session bus that is not there; libdbus keeps a buffer of
        // that attempt to the end.
        const QString suppressions = m_dir->filePath(QStringLiteral("lsan.supp"));
        QFile file(suppressions);
        if (!file.open(QIODevice::WriteOnly) || file.write("leak:libdbus-1.so\n") <= 0)
            return false;
        file.close();
        env.insert(QStringLiteral("LSAN_OPTIONS"),
                   QStringLiteral("suppressions='%1':print_suppressions=0").arg(suppressions));
        child.process.setProcessEnvironment(env);
        // A random first display number: parallel runs race for the same one.
        arguments.prepend(program);
        arguments = QStringList{QStringLiteral("-a"), QStringLiteral("-n"),
                                QString::number(QRandomGenerator::global()->bounded(100, 900))} +
                    arguments;
        program = xvfb;
    }
    child.process.setProcessChannelMode(QProcess::SeparateChannels);
    child.process.start(program, arguments);
    return child.process.waitForStarted();
}

// The process ended by itself, soon, without a sanitizer report.
void TestWindowStopSignals::checkEnded(Child &child)
{
    const bool ended = QTest::qWaitFor(
        [&] {
            child.read();
            return child.process.state() == QProcess::NotRunning;
        },
        EndLimitMs);
    if (!ended) {
        child.process.kill();
        child.process.waitForFinished();
    }
    const qint64 tookMs = child.sinceSignal.elapsed();
    const QString report = child.report();
    QVERIFY2(ended, qPrintable(QStringLiteral("still running after the signal\n") + report));
    QVERIFY2(child.process.exitStatus() == QProcess::NormalExit && child.process.exitCode() == 0,
             qPrintable(report));
    QVERIFY2(!report.contains(QLatin1String("Sanitizer")) &&
                 !report.contains(QLatin1String("runtime error")),
             qPrintable(report));
    QVERIFY2(child.lines.contains(QLatin1String("ended")), qPrintable(report));
    qInfo("ended %lld ms after the first signal", tookMs);
}

void TestWindowStopSignals::startReading(std::optional<OtherProgram> &reader)
{
    reader.emplace(m_library);
    QVERIFY(reader->exec(QStringLiteral("BEGIN")));
    QVERIFY(reader->exec(QStringLiteral("SELECT count(*) FROM records")));
}

void TestWindowStopSignals::stopWhileRead(Child &child, std::optional<OtherProgram> &reader)
{
    child.signal(SIGTERM);
    if (reader) {
        QVERIFY2(child.waitForError(waitingText(m_library), EndLimitMs),
                 qPrintable(child.report()));
        QVERIFY2(child.runsWhileHeld(), qPrintable(child.report()));
        reader.reset();
    }
    checkEnded(child);
    if (!QTest::currentTestFailed())
        checkKept(Notes);
}

void TestWindowStopSignals::checkToldOnStandardError(Child &child, bool endedWithout,
                                                     const QString &unsaved)
{
    const QString report = child.report();
    const QByteArray ended = endedWithoutText(m_library).toLocal8Bit();
    if (endedWithout) {
        QVERIFY2(child.errors.contains(ended), qPrintable(report));
        QVERIFY2(child.errors.contains(unsaved.toLocal8Bit()), qPrintable(report));
    } else {
        QCOMPARE(child.errors.count(waitingText(m_library).toLocal8Bit()), 1);
        QVERIFY2(!child.errors.contains(ended), qPrintable(report));
    }
}

// The notes are in the file and the library is named for the next start.
void TestWindowStopSignals::checkKept(const QString &notes)
{
    QCOMPARE(storedNotes(m_library, NotedTrip), notes);
    QSettings settings;
    settings.sync();
    QCOMPARE(settings.value(QStringLiteral("defaultlib")).toString(), m_library);
}

void TestWindowStopSignals::stopSignalEndsTheApplication_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("open"); // what the child says once it is open
    QTest::addColumn<QList<int>>("stops");
    const QList<int> term{SIGTERM};
    QTest::newRow("nothing open") << "nothing open"
                                  << "idle" << term;
    QTest::newRow("trip list menu") << "trip list menu"
                                    << "menu" << term;
    QTest::newRow("trip list menu, Ctrl+C twice") << "trip list menu"
                                                  << "menu" << QList<int>{SIGINT, SIGINT};
    QTest::newRow("cell editor menu, terminal gone") << "cell editor menu"
                                                     << "menu" << QList<int>{SIGHUP};
    QTest::newRow("trip information") << "trip information"
                                      << "trip information" << term;
    QTest::newRow("drag") << "drag"
                          << "drag" << term;
    QTest::newRow("in-use box") << "in-use box"
                                << "box:The database" << term;
    QTest::newRow("import") << "import"
                            << "import held" << term;
    QTest::newRow("import, two signals") << "import"
                                         << "import held" << QList<int>{SIGTERM, SIGTERM};
    QTest::newRow("busy question") << "busy question"
                                   << "box:Korvane Desktop is currently" << term;
    QTest::newRow("busy question, two signals")
        << "busy question"
        << "box:Korvane Desktop is currently" << QList<int>{SIGTERM, SIGTERM};
    QTest::newRow("close question") << "close question"
                                    << "box:Log data is still being imported" << term;
    // Another program holds the library as the application starts on it.
    QTest::newRow("in-use box at start-up") << "in-use box at start-up"
                                            << "box:The database" << term;
}

void TestWindowStopSignals::stopSignalEndsTheApplication()
{
    QFETCH(QString, scenario);
    QFETCH(QString, open);
    QFETCH(QList<int>, stops);

    // A second library another program holds, for File > Open.
    const QString held = m_dir->filePath(QStringLiteral("held.kvdl"));
    QVERIFY(buildLibrary(held, 8, {3, 0}));
    const QByteArray heldBefore = fileHash(held);
    const bool atStartup = scenario == QLatin1String("in-use box at start-up");
    const QByteArray libraryBefore = fileHash(m_library);
    const QString notesBefore = storedNotes(m_library, NotedTrip);
    std::optional<OtherProgram> holder;
    if (scenario == QLatin1String("in-use box") || atStartup) {
        holder.emplace(atStartup ? m_library : held);
        QVERIFY(holder->exec(QStringLiteral("BEGIN EXCLUSIVE")));
    }
    if (atStartup) {
        // The library of the last session, which the start-up opens.
        QSettings settings;
        settings.setValue(QStringLiteral("defaultlib"), m_library);
        settings.setValue(QStringLiteral("korvanedesktop_opendefaultlib"), true);
        settings.sync();
    }
    const QString log =
        writeKeyLog(m_dir->filePath(QStringLiteral("mileagelog.bin")), tripsKeyLog(LogTrips));
    QVERIFY(!log.isEmpty());

    Child child;
    if (scenario == QLatin1String("drag") &&
        QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
        QSKIP("xvfb-run is not installed");
    QVERIFY(startChild(child, scenario, held, log));
    QVERIFY2(child.waitFor(open), qPrintable(child.report()));
    if (scenario == QLatin1String("in-use box") || atStartup)
        QVERIFY2(
            child.lines.contains(QStringLiteral("box:") + inUseText(atStartup ? m_library : held)),
            qPrintable(child.report()));
    if (scenario == QLatin1String("busy question"))
        QVERIFY2(child.lines.contains(QStringLiteral("box:") +
                                      QString(BusyText).replace(QLatin1Char('\n'), "\\n")),
                 qPrintable(child.report()));
    for (const int number : stops)
        child.signal(number);
    checkEnded(child);
    if (QTest::currentTestFailed())
        return;
    if (atStartup) {
        // The library never opened; nothing was typed.
        holder.reset();
        QCOMPARE(fileHash(m_library), libraryBefore);
        checkKept(notesBefore);
        QCOMPARE(child.count(QStringLiteral("box:")), 1);
        return;
    }
    checkKept(Notes);
    // The signal itself asked nothing.
    QCOMPARE(child.count(QStringLiteral("box:")),
             scenario == QLatin1String("in-use box") ||
                     scenario == QLatin1String("busy question") ||
                     scenario == QLatin1String("close question")
                 ? 1
                 : 0);
    const int trips = storedTrips(m_library);
    QVERIFY2(trips == LibraryTrips || trips == LibraryTrips + LogTrips,
             qPrintable(QString::number(trips)));
    QCOMPARE(rowsOnFile(m_library, QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
    holder.reset();
    QCOMPARE(fileHash(held), heldBefore);
}

// Another program holds the library as the signal comes, and for 8 s after it: the quit says at
// once on standard error that it waits, shows no box, a second signal calls nothing off, and the
// notes are saved once the other program lets go. Also with the trip list's real menu open as the
// signal comes.
void TestWindowStopSignals::stopWaitsForAnotherProgramToLetGo_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("open");
    QTest::newRow("nothing open") << "nothing open"
                                  << "idle";
    QTest::newRow("trip list menu") << "trip list menu"
                                    << "menu";
}

void TestWindowStopSignals::stopWaitsForAnotherProgramToLetGo()
{
    QFETCH(QString, scenario);
    QFETCH(QString, open);
    Child child;
    QVERIFY(startChild(child, scenario));
    QVERIFY2(child.waitFor(open), qPrintable(child.report()));
    const QString waiting = waitingText(m_library);
    {
        OtherProgram holder(m_library);
        QVERIFY(holder.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        child.signal(SIGTERM);
        QVERIFY2(child.waitForError(waiting, EndLimitMs), qPrintable(child.report()));
        const qint64 toldMs = child.sinceSignal.elapsed();
        QVERIFY2(toldMs < ToldWithinMs,
                 qPrintable(QStringLiteral("told %1 ms after the signal").arg(toldMs)));
        child.signal(SIGTERM);
        // Still there as the other program lets go.
        QVERIFY2(child.runsWhileHeld(), qPrintable(child.report()));
        qInfo("told %lld ms after the signal", toldMs);
    }
    checkEnded(child);
    if (QTest::currentTestFailed())
        return;
    checkKept(Notes);
    QCOMPARE(storedTrips(m_library), LibraryTrips);
    QCOMPARE(child.count(QStringLiteral("box:")), 0);
    QCOMPARE(child.errors.count(waiting.toLocal8Bit()), 1);
    QVERIFY2(!child.errors.contains(endedWithoutText(m_library).toLocal8Bit()),
             qPrintable(child.report()));
}

// The save fails for another reason than a lock (the other program made the trips refuse every
// change): waiting would not mend it, so the stop ends at once and names on standard error the
// trip and the field it ends without.
void TestWindowStopSignals::stopNamesTheEditsItCannotSave()
{
    const QString trip =
        rowsOnFile(m_library,
                   QStringLiteral("SELECT sortid FROM records WHERE id=%1").arg(NotedTrip))
            .value(0);
    QVERIFY(!trip.isEmpty());
    Child child;
    QVERIFY(startChild(child, QStringLiteral("nothing open")));
    QVERIFY2(child.waitFor(QStringLiteral("idle")), qPrintable(child.report()));
    QVERIFY(execOnFile(m_library, {QStringLiteral("CREATE TRIGGER refused BEFORE UPDATE ON records "
                                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END")}));
    child.signal(SIGTERM);
    checkEnded(child);
    if (QTest::currentTestFailed())
        return;
    const QString report = child.report();
    QVERIFY2(child.errors.contains(endedWithoutText(m_library).toLocal8Bit()), qPrintable(report));
    QVERIFY2(
        child.errors.contains(QStringLiteral("  Trip record %1: Notes\n").arg(trip).toLocal8Bit()),
        qPrintable(report));
    QVERIFY2(!child.errors.contains(waitingText(m_library).toLocal8Bit()), qPrintable(report));
    QCOMPARE(child.count(QStringLiteral("box:")), 0);
    QVERIFY(storedNotes(m_library, NotedTrip) != Notes);
}

void TestWindowStopSignals::stopSavesTheFolderNameTyped_data()
{
    QTest::addColumn<bool>("refused"); // the library refuses the name, else another program reads
    QTest::newRow("another program reading") << false;
    QTest::newRow("the library refuses the name") << true;
}

// Notes are typed into a trip and a new name into the folder list's editor when the stop comes.
// While another program reads the library (for 8 s after the signal), the stop waits for it, says
// so once on standard error and shows no box; then it saves the notes and the folder name alike.
// A name the library refuses (waiting would not mend it) ends the application with the notes
// saved and the name named on standard error.
void TestWindowStopSignals::stopSavesTheFolderNameTyped()
{
    QFETCH(bool, refused);
    const auto folderName = [this] {
        return rowsOnFile(m_library, QStringLiteral("SELECT name FROM smartcollections WHERE id=1"))
            .value(0);
    };
    QCOMPARE(folderName(), FolderName);
    if (refused) {
        QVERIFY(execOnFile(
            m_library, {QStringLiteral("CREATE TRIGGER refused BEFORE UPDATE ON smartcollections "
                                       "BEGIN SELECT RAISE(ABORT, 'refused'); END")}));
    }
    Child child;
    QVERIFY(startChild(child, QStringLiteral("folder name typed")));
    QVERIFY2(child.waitFor(QStringLiteral("folder name typed")), qPrintable(child.report()));
    std::optional<OtherProgram> reader;
    if (!refused)
        startReading(reader);
    // Neither was stored before the signal.
    QCOMPARE(folderName(), FolderName);
    QVERIFY(storedNotes(m_library, NotedTrip) != Notes);
    stopWhileRead(child, reader);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(child.count(QStringLiteral("box:")), 0);
    QCOMPARE(folderName(), refused ? FolderName : TypedFolderName);
    checkToldOnStandardError(
        child, refused,
        QStringLiteral("  Folder \"%1\": the new name \"%2\"\n").arg(FolderName, TypedFolderName));
}

void TestWindowStopSignals::stopSavesWhatADialogConfirmed_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<bool>("refused");   // the library refuses the value, else the reader lets go
    QTest::addColumn<QString>("select"); // the value as the file holds it
    QTest::addColumn<QString>("confirmed");
    QTest::addColumn<QString>("refusal"); // the trigger that refuses it
    QTest::addColumn<QString>("unsaved"); // how standard error names it
    const QString plate =
        QStringLiteral("SELECT value FROM settings WHERE name='korvanedevice_ownerlicense'");
    const QString plateRefused = QStringLiteral(
        "CREATE TRIGGER refused BEFORE INSERT ON settings WHEN "
        "NEW.name='korvanedevice_ownerlicense' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const QString plateLine =
        QStringLiteral("  Vehicle information: License plate \"%1\"\n").arg(TypedPlate);
    const QString rule = QStringLiteral("SELECT value FROM smartfilters WHERE id=1");
    const QString ruleRefused = QStringLiteral("CREATE TRIGGER refused BEFORE INSERT ON "
                                               "smartfilters BEGIN SELECT RAISE(ABORT, "
                                               "'refused'); END");
    const QString ruleLine = QStringLiteral("  Smart folder \"%1\": the rules\n").arg(FolderName);
    const QString date = RuleDate.toString(QStringLiteral("yyyyMMdd"));
    for (const bool refused : {false, true}) {
        const char *how = refused ? "the library refuses it" : "another program reading";
        QTest::addRow("preferences, %s", how)
            << "preferences" << refused << plate << TypedPlate << plateRefused << plateLine;
        QTest::addRow("rule editor, %s", how)
            << "rule editor" << refused << rule << date << ruleRefused << ruleLine;
    }
    // The stop comes while the dialog is open again, the box answered.
    QTest::newRow("preferences, box answered, another program reading")
        << "preferences, box answered" << false << plate << TypedPlate << plateRefused << plateLine;
}

// Another program reads the library as the user confirms a value with OK in the Preferences or
// the rule editor: "Another program is using the library" is shown, and the stop comes while
// that box is open (or the dialog, once the box is answered). The confirmed value counts as an
// edit, as the notes typed into a trip: the stop waits for the other program (saying so once on
// standard error), then stores both. A value the library refuses (waiting would not mend it) ends
// the application with the notes saved and the value named on standard error.
void TestWindowStopSignals::stopSavesWhatADialogConfirmed()
{
    QFETCH(QString, scenario);
    QFETCH(bool, refused);
    QFETCH(QString, select);
    QFETCH(QString, confirmed);
    QFETCH(QString, refusal);
    QFETCH(QString, unsaved);
    const QStringList before = rowsOnFile(m_library, select);
    QVERIFY(!before.contains(confirmed));
    // Reading from before the start on: the OK's store meets it.
    std::optional<OtherProgram> reader;
    startReading(reader);
    Child child;
    QVERIFY(startChild(child, scenario));
    QVERIFY2(child.waitFor(BusyBox), qPrintable(child.report()));
    QVERIFY2(child.lines.contains(scenario), qPrintable(child.report()));
    if (scenario.endsWith(QLatin1String("box answered")))
        QVERIFY2(child.waitFor(QStringLiteral("box answered")), qPrintable(child.report()));
    QCOMPARE(rowsOnFile(m_library, select), before);
    if (refused) {
        // The reader lets go, and from now on the library refuses the value.
        QVERIFY(reader->exec(refusal));
        QVERIFY(reader->exec(QStringLiteral("COMMIT")));
        reader.reset();
    }
    stopWhileRead(child, reader);
    if (QTest::currentTestFailed())
        return;
    // The busy box only.
    QCOMPARE(child.count(QStringLiteral("box:")), 1);
    QCOMPARE(rowsOnFile(m_library, select), refused ? before : QStringList{confirmed});
    checkToldOnStandardError(child, refused, unsaved);
}

// A stop signal while an update is written to a USB key: nothing is asked, the quit waits for the
// write, and the key holds the whole new file. The window runs in the test's own process, with
// the application's wiring.
void TestWindowStopSignals::signalWhileUpdateIsWritten()
{
    QStringList asked;
    kvprompt::setAnswerer([&asked](const kvPromptRequest &request) {
        asked << request.text;
        return 0;
    });
    const QString updateFile = m_dir->filePath(QStringLiteral("new.kvsu"));
    const QByteArray oldUpdate = kvuPackage(1000, 'o');
    const QByteArray newUpdate = kvuPackage(300000, 'n');
    QVERIFY(writeFileAt(m_dir->path(), QStringLiteral("new.kvsu"), newUpdate));
    kvprompt::setFileDialogAnswerer(
        [updateFile](const kvFileDialogRequest &) { return updateFile; });

    KorvaneDesktopSetup setup = simulatedWindowSetup();
    setup.deviceTickIntervalMs = TestTickMs;
    auto *volumes = static_cast<FakeVolumeSource *>(setup.volumeSource);
    {
        E2eWindow window(setup);
        kvQuitWithLastWindow(&window);
        kvQuitOnStopSignals(&window);
        window.show();
        const QString root = volumes->drive(QStringLiteral("key"));
        QVERIFY(writeZrtSystemFile(root, zrtKeySystemFile()));
        QVERIFY(writeFileAt(root, UpdateName, oldUpdate));
        volumes->mount(QStringLiteral("key"));
        QTRY_VERIFY_WITH_TIMEOUT(window.panel() && window.panel()->isInitialized(), EndLimitMs);

        volumes->holdWrites(true);
        auto *update = window.panel()->findChild<QPushButton *>(QStringLiteral("checkForUpdates"));
        QTRY_VERIFY(update && update->isEnabled());
        QTest::mouseClick(update, Qt::LeftButton, Qt::ShiftModifier);
        QTRY_COMPARE_WITH_TIMEOUT(volumes->heldWrites(), 1, EndLimitMs);
        QVERIFY(window.panel()->isBusy());

        // The write goes on only once the quit has stopped the device thread and waits for it.
        QElapsedTimer waited;
        waited.start();
        std::thread releaser([&] {
            while (!window.deviceApi()->isFinished() && !waited.hasExpired(2 * EndLimitMs))
                QThread::msleep(2);
            volumes->holdWrites(false);
        });
        QTimer::singleShot(0, &window, [] { std::raise(SIGTERM); });
        QTimer limit;
        QObject::connect(&limit, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        limit.start(2 * EndLimitMs);
        const int code = QCoreApplication::exec();
        releaser.join();
        QCOMPARE(code, 0);
        QVERIFY(!waited.hasExpired(2 * EndLimitMs));
        QCOMPARE(asked, QStringList());
        QVERIFY(!window.deviceApi()->isRunning());
        QCOMPARE(readFileAt(root, UpdateName), newUpdate);
    }
}

int main(int argc, char *argv[])
{
    if (argc == 7 && qstrcmp(argv[1], ChildArgument) == 0)
        return runStoppedWindow(argc, argv);
    std::optional<QTemporaryDir> home;
    kvtest::prepareEnvironment(home);
    QApplication app(argc, argv);
    kvtest::prepareApplication(app);
    TestWindowStopSignals tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_window_stop_signals.moc"
