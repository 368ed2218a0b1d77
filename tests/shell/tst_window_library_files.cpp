// Library files the user opens or creates in the main window: a damaged, foreign, unreadable or
// outdated-looking file is refused with one box and left byte for byte as it was, and the
// library open before stays open; a file another program holds is told apart from a damaged
// one; a new library is the owner's alone and a replaced one keeps its mode.
#include "devicelink/device_api.h"
#include "library/kvprompt.h"
#include "shell/korvanedesktop.h"
#include "support/kvtestmain.h"
#include "support/librarybuilder.h"
#include "support/lockingprogram.h"
#include "support/testdevicepanel.h"
#include "support/windowsetup.h"
#include "views/kvmileagelogview.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <functional>

#include <sys/stat.h>

using namespace kvtest;

namespace {

class Window : public KorvaneDesktop
{
public:
    Window()
        : KorvaneDesktop(nullptr, simulatedWindowSetup())
    {}
    using KorvaneDesktop::libraryInfo;
    using KorvaneDesktop::libraryStatus;
    using KorvaneDesktop::mileageLogView;
    using KorvaneDesktop::newLibraryAction;
    using KorvaneDesktop::openLibraryAction;

    void connectUnit()
    {
        auto *panel = new TestDevicePanel(importer(), deviceApi(), this);
        panel->id = QStringLiteral("TRELLE-7");
        setCurrentDevicePanel(Device_Api::TrelleDevice, panel);
    }
    int tripRows() const { return mileageLogView ? mileageLogView->model()->rowCount() : -1; }
};

// Every box is recorded and closed with its first button; the file dialogs answer in order and
// the vehicle data is filled in and saved.
struct Prompts
{
    QStringList told;
    QStringList files;
    // Runs before a box is answered, and gives its answer (else the first button).
    std::function<int(const kvPromptRequest &)> onAsk;

    Prompts()
    {
        kvprompt::setAnswerer([this](const kvPromptRequest &request) {
            told << request.text;
            return onAsk ? onAsk(request) : 0;
        });
        kvprompt::setFileDialogAnswerer([this](const kvFileDialogRequest &) {
            return files.isEmpty() ? QString() : files.takeFirst();
        });
        kvprompt::setDialogRunner([](QDialog *dialog) {
            for (const char *name :
                 {"lineEditOwner", "lineEditCarBrand", "lineEditCarType", "lineEditCarLicense"})
                dialog->findChild<QLineEdit *>(QLatin1String(name))->setText(QStringLiteral("x"));
            dialog->findChild<QPushButton *>(QStringLiteral("pushButtonSave"))->click();
            return dialog->result();
        });
    }
    ~Prompts()
    {
        kvprompt::setAnswerer({});
        kvprompt::setFileDialogAnswerer({});
        kvprompt::setDialogRunner({});
    }
};

QString inUseText(const QString &path)
{
    return QStringLiteral("The database \"%1\" is in use by another program and cannot be opened. "
                          "Close the other program and try again.")
        .arg(path);
}

QString damagedText(const QString &path)
{
    return QStringLiteral("The database \"%1\" appears to be corrupted and cannot be opened. For "
                          "further help please contact your local Korvane distributor.")
        .arg(path);
}

const QString UnreadableText = QStringLiteral(
    "Can not read the database file. The file might be damaged or be a wrong format.");

mode_t modeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

enum Fixture { DamagedPage, VersionBelowOne, ForeignFile, RowsUnreadable };

bool makeFixture(Fixture fixture, const QString &path)
{
    switch (fixture) {
    case DamagedPage:
        return buildLibrary(path, 8, {2000, 10}) && damageFile(path);
    case VersionBelowOne:
        return buildLibrary(path, 8, {3, 1}) &&
               execOnFile(path, {"UPDATE settings SET value='-3' WHERE name='dbversion'"});
    case ForeignFile:
        return buildForeignFile(path);
    case RowsUnreadable: {
        // Damage only a full integrity check finds: the trips' order index still lists a trip
        // that is gone. Made by hiding the index from the table while the trip is deleted.
        const QString index = QStringLiteral(R"(CREATE INDEX "records_sortid" ON %1 ("sortid"))");
        const auto pointIndexAt = [&](const QString &table) {
            return execOnFile(path, {"PRAGMA writable_schema=ON",
                                     QStringLiteral("UPDATE sqlite_master SET tbl_name='%1', "
                                                    "sql='%2' WHERE name='records_sortid'")
                                         .arg(table, index.arg(table))});
        };
        return buildLibrary(path, 8, {3, 1}) &&
               execOnFile(path, {"DROP INDEX records_sortid", "CREATE TABLE aside (sortid)",
                                 index.arg("records")}) &&
               pointIndexAt("aside") &&
               execOnFile(path, {"DELETE FROM records WHERE id = (SELECT min(id) FROM records)"}) &&
               pointIndexAt("records") && execOnFile(path, {"DROP TABLE aside"});
    }
    }
    return false;
}

} // namespace

class TestWindowLibraryFiles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void refusedFileIsLeftAsItWas_data();
    void refusedFileIsLeftAsItWas();
    void fileHeldByAnotherProgram();
    void previousLibraryHeldWhenOpenedAgain();
    void newLibraryIsTheOwners();

private:
    QTemporaryDir m_dir;
};

void TestWindowLibraryFiles::init()
{
    QVERIFY(m_dir.isValid());
    settingsOfReturningUser();
}

void TestWindowLibraryFiles::cleanup()
{
    QSettings().clear();
}

void TestWindowLibraryFiles::refusedFileIsLeftAsItWas_data()
{
    QTest::addColumn<int>("fixture");
    QTest::addColumn<bool>("damaged"); // told it is damaged, or that it cannot be read
    QTest::newRow("damaged page") << int(DamagedPage) << true;
    QTest::newRow("version below 1") << int(VersionBelowOne) << true;
    QTest::newRow("another program's file") << int(ForeignFile) << false;
    QTest::newRow("rows that cannot be read") << int(RowsUnreadable) << true;
}

void TestWindowLibraryFiles::refusedFileIsLeftAsItWas()
{
    QFETCH(int, fixture);
    QFETCH(bool, damaged);
    const QString good = m_dir.filePath(QStringLiteral("good %1.kvdl").arg(fixture));
    QVERIFY(buildLibrary(good, 8, {4, 1}));
    const QString file = m_dir.filePath(QStringLiteral("refused %1.kvdl").arg(fixture));
    QVERIFY(makeFixture(Fixture(fixture), file));
    const QByteArray before = fileHash(file);

    Prompts prompts;
    Window window;
    window.show();
    QVERIFY(window.libraryOpen(good));
    QCOMPARE(window.tripRows(), 4);

    prompts.files << file;
    window.openLibraryAction->trigger();

    QCOMPARE(prompts.told, QStringList{damaged ? damagedText(file) : UnreadableText});
    // The library open before stays open.
    QCOMPARE(window.libraryInfo.path(), good);
    QCOMPARE(window.libraryStatus->text(), QStringLiteral("Name: good %1").arg(fixture));
    QCOMPARE(window.tripRows(), 4);
    // The next start opens the library that last opened, not the refused file.
    QCOMPARE(QSettings().value(QStringLiteral("defaultlib")).toString(), good);
    QVERIFY(!QFile::exists(file + QStringLiteral("-journal")));
    QCOMPARE(fileHash(file), before);
}

// File > Open of a file whose rows cannot be read, which is found only once the library open
// before was closed for it; meanwhile another program has taken that library. The user hears
// that it is in use and may try again; once the other program let go, "Try again" opens it with
// its trips.
void TestWindowLibraryFiles::previousLibraryHeldWhenOpenedAgain()
{
    const QString good = m_dir.filePath(QStringLiteral("good.kvdl"));
    QVERIFY(buildLibrary(good, 8, {4, 1}));
    const QString file = m_dir.filePath(QStringLiteral("unreadable rows.kvdl"));
    QVERIFY(makeFixture(RowsUnreadable, file));
    Prompts prompts;
    Window window;
    window.show();
    QVERIFY(window.libraryOpen(good));
    kvtest::LockingProgram other(good);
    QStringList buttons;
    prompts.onAsk = [&](const kvPromptRequest &request) {
        if (request.text == damagedText(file)) {
            if (!other.take(kvtest::LockingProgram::Lock::Exclusive))
                return -1;
            return 0;
        }
        for (const kvPromptButton &button : request.buttons)
            buttons << button.text;
        other.letGo();
        return 1;
    };
    prompts.files << file;
    window.openLibraryAction->trigger();
    QCOMPARE(prompts.told, (QStringList{damagedText(file), inUseText(good)}));
    QCOMPARE(buttons, (QStringList{"Cancel", "Try again"}));
    QCOMPARE(window.libraryInfo.path(), good);
    QCOMPARE(window.tripRows(), 4);
}

void TestWindowLibraryFiles::fileHeldByAnotherProgram()
{
    const QString file = m_dir.filePath(QStringLiteral("held.kvdl"));
    QVERIFY(buildLibrary(file, 8, {3, 1}));
    const QByteArray before = fileHash(file);
    Prompts prompts;
    Window window;
    window.show();
    {
        QSqlDatabase other =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other program"));
        other.setDatabaseName(file);
        QVERIFY(other.open());
        QSqlQuery hold(other);
        QVERIFY(hold.exec(QStringLiteral("BEGIN EXCLUSIVE")));

        prompts.files << file;
        window.openLibraryAction->trigger();
        QCOMPARE(prompts.told, QStringList{inUseText(file)});
        QVERIFY(!window.libraryInfo.isOpen());
        QCOMPARE(fileHash(file), before);

        QVERIFY(hold.exec(QStringLiteral("ROLLBACK")));
        hold.finish();
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other program"));

    // The other program closed: the same file opens with its trips.
    prompts.files << file;
    window.openLibraryAction->trigger();
    QVERIFY(window.libraryInfo.isOpen());
    QCOMPARE(window.tripRows(), 3);
    QCOMPARE(prompts.told.size(), 1);
}

void TestWindowLibraryFiles::newLibraryIsTheOwners()
{
    const mode_t previous = ::umask(0);
    const auto restore = qScopeGuard([previous] { ::umask(previous); });
    Prompts prompts;
    Window window;
    window.show();
    window.connectUnit();

    const QString fresh = m_dir.filePath(QStringLiteral("Trips.kvdl"));
    prompts.files << fresh;
    window.newLibraryAction->trigger();
    QCOMPARE(window.libraryInfo.path(), fresh);
    QCOMPARE(modeOf(fresh), mode_t(0600));

    // A library the user replaces keeps the mode it had.
    const QString shared = m_dir.filePath(QStringLiteral("Shared.kvdl"));
    QVERIFY(buildLibrary(shared, 8, {5, 0}));
    QVERIFY(::chmod(QFile::encodeName(shared).constData(), 0640) == 0);
    prompts.files << shared;
    window.newLibraryAction->trigger();
    QCOMPARE(window.libraryInfo.path(), shared);
    QCOMPARE(window.tripRows(), 0);
    QCOMPARE(modeOf(shared), mode_t(0640));
    QCOMPARE(prompts.told, QStringList());
}

KV_TEST_MAIN(TestWindowLibraryFiles)
#include "tst_window_library_files.moc"
