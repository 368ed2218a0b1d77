// Who may read the files that hold the owner's name, number plate and trips: a new library,
// its journal and every raw log dump are the owner's alone whatever the umask, and a library
// that exists keeps the mode its owner gave it.
#include "devicepanels/device_base.h"
#include "library/kvdatabase.h"
#include "library/kvhelpers.h"
#include "library/kvprompt.h"
#include "support/kvtestmain.h"
#include "support/librarybuilder.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace kvtest;

namespace {

// The permission bits of the file itself (a link is not followed); 0 when there is none.
mode_t modeOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A umask for the life of the object.
struct Umask
{
    mode_t previous;
    explicit Umask(mode_t mask)
        : previous(::umask(mask))
    {}
    ~Umask() { ::umask(previous); }
};

void umaskRows()
{
    QTest::addColumn<uint>("mask");
    QTest::newRow("umask 0") << 0u;
    QTest::newRow("umask 022") << 022u;
    // Takes the owner's own write bit away.
    QTest::newRow("umask 0277") << 0277u;
}

} // namespace

class TestPrivateFiles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void newLibraryIsTheOwners_data();
    void newLibraryIsTheOwners();
    void existingLibraryKeepsItsMode_data();
    void existingLibraryKeepsItsMode();
    void dumpsAreTheOwners_data();
    void dumpsAreTheOwners();
    void dumpNameTakenByALink();

private:
    QTemporaryDir m_dir;
};

void TestPrivateFiles::init()
{
    QVERIFY(m_dir.isValid());
    kvprompt::setAnswerer([](const kvPromptRequest &) { return 0; });
}

void TestPrivateFiles::cleanup()
{
    kvprompt::setAnswerer({});
    QSqlDatabase::database().close();
    QDir(userDataDir()).removeRecursively();
}

void TestPrivateFiles::newLibraryIsTheOwners_data()
{
    umaskRows();
}

void TestPrivateFiles::newLibraryIsTheOwners()
{
    QFETCH(uint, mask);
    const QString file = m_dir.filePath(QString("new%1.kvdl").arg(mask, 0, 8));
    {
        Umask umask(mask);
        QVERIFY(openDatabase(file));
        QCOMPARE(modeOf(file), mode_t(0600));

        // While a change is written, its journal holds the same data.
        QSqlDatabase db = QSqlDatabase::database();
        QVERIFY(db.transaction());
        QSqlQuery q(db);
        QVERIFY(
            q.exec("INSERT INTO records (id, sortid, remarks) VALUES (1, 1, 'Anna, 12-AB-34')"));
        QVERIFY(QFile::exists(file + "-journal"));
        QCOMPARE(modeOf(file + "-journal"), mode_t(0600));
        q.finish();
        QVERIFY(db.rollback());
    }
    QCOMPARE(getSetting("dbversion", QSqlDatabase::database()).toInt(), kvdb::SchemaVersion);
}

void TestPrivateFiles::existingLibraryKeepsItsMode_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<uint>("mode");
    QTest::newRow("current, shared with the group") << 8 << 0640u;
    QTest::newRow("upgraded from 4, readable by all") << 4 << 0644u;
}

void TestPrivateFiles::existingLibraryKeepsItsMode()
{
    QFETCH(int, version);
    QFETCH(uint, mode);
    const QString file = m_dir.filePath(QString("old%1.kvdl").arg(version));
    QVERIFY(buildLibrary(file, version, {3, 2}));
    QVERIFY(::chmod(QFile::encodeName(file).constData(), mode) == 0);
    Umask umask(077);
    QVERIFY(openDatabase(file));
    QCOMPARE(getSetting("dbversion", QSqlDatabase::database()).toInt(), kvdb::SchemaVersion);
    QCOMPARE(modeOf(file), mode_t(mode));
}

void TestPrivateFiles::dumpsAreTheOwners_data()
{
    umaskRows();
}

void TestPrivateFiles::dumpsAreTheOwners()
{
    QFETCH(uint, mask);
    const QByteArray log("\x01\x02\x00\x03", 4);
    {
        Umask umask(mask);
        Device_Base::saveLogDump(log, "trelle");
        Device_Base::saveLogDump(log, "trelle");
    }
    const QString folder = userDataDir() + "/trelle";
    for (const QString name : {"dump1.bin", "dump2.bin"}) {
        QFile dump(folder + "/" + name);
        QVERIFY2(dump.open(QIODevice::ReadOnly), qPrintable(name));
        QCOMPARE(dump.readAll(), log);
        QCOMPARE(modeOf(dump.fileName()), mode_t(0600));
    }
}

void TestPrivateFiles::dumpNameTakenByALink()
{
    // A link under the next dump's name, pointing out of the folder to nothing yet: no dump is
    // written through it.
    const QString folder = userDataDir() + "/lm";
    QVERIFY(QDir().mkpath(folder));
    QFile first(folder + "/dump1.bin");
    QVERIFY(first.open(QIODevice::WriteOnly));
    first.close();
    const QString outside = m_dir.filePath("outside.bin");
    QVERIFY(QFile::link(outside, folder + "/dump2.bin"));

    Device_Base::saveLogDump("log", "lm");

    QVERIFY(!QFile::exists(outside));
    QFile dump(folder + "/dump3.bin");
    QVERIFY(dump.open(QIODevice::ReadOnly));
    QCOMPARE(dump.readAll(), QByteArray("log"));
    QCOMPARE(modeOf(dump.fileName()), mode_t(0600));
}

KV_TEST_MAIN(TestPrivateFiles)
#include "tst_privatefiles.moc"
