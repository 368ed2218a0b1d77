// The start-up reads the library it is going to open on threads of its own while the window is
// built. The window must show exactly what it shows without that read, take nothing from it
// for a file that changed since or for any later open, refuse a damaged file as before, and
// leave no thread behind when it goes during the read.
#include "library/kvdatabase.h"
#include "library/kvlibraryprefetch.h"
#include "library/kvtablemodel.h"
#include "shell/korvanedesktop.h"
#include "shell/kvapplication.h"
#include "support/kvtestmain.h"
#include "support/librarybuilder.h"
#include "support/postalcodedatabasebuilder.h"
#include "support/promptrecorder.h"
#include "support/windowsetup.h"
#include "views/kvalertbookproxymodel.h"
#include "views/kvalertbookview.h"
#include "views/kvmileagelogview.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSet>
#include <QSettings>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>

using namespace kvtest;

namespace {

class Window : public KorvaneDesktop
{
public:
    explicit Window(const KorvaneDesktopSetup &setup)
        : KorvaneDesktop(nullptr, setup)
    {}
    using KorvaneDesktop::alertBookView;
    using KorvaneDesktop::footerText;
    using KorvaneDesktop::libraryInfo;
    using KorvaneDesktop::mileageLogModel;
    using KorvaneDesktop::mileageLogView;
};

// What the window shows of a library: every cell of the trip list and of the alert book as
// their views get them, in their order, and the footer; and the trip ids in the order of the
// trip model's rows, which its callers go by.
struct Shown
{
    QList<QStringList> trips;
    QList<QStringList> alerts;
    QString footer;
    QStringList modelIds;

    bool operator==(const Shown &other) const
    {
        return trips == other.trips && alerts == other.alerts && footer == other.footer &&
               modelIds == other.modelIds;
    }
};

QList<QStringList> cells(const QAbstractItemModel *model)
{
    QList<QStringList> rows;
    if (!model)
        return rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < model->columnCount(); ++c)
            row << model->index(r, c).data().toString();
        rows << row;
    }
    return rows;
}

Shown shownBy(const Window &window)
{
    QStringList ids;
    for (int r = 0; window.mileageLogModel && r < window.mileageLogModel->rowCount(); ++r)
        ids << window.mileageLogModel->index(r, 0).data().toString();
    return {cells(window.mileageLogView ? window.mileageLogView->model() : nullptr),
            cells(window.alertBookView ? window.alertBookView->proxyModel() : nullptr),
            window.footerText->text(), ids};
}

// Replaces every occurrence of from by to (the same length) in the file's bytes, as a program
// writing past SQLite would, and gives the file back its modification time: nothing but the
// bytes tells the change.
bool patchBytesKeepingTime(const QString &path, const QByteArray &from, const QByteArray &to)
{
    struct stat before = {};
    if (::stat(QFile::encodeName(path).constData(), &before) != 0 || from.size() != to.size())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    if (!bytes.contains(from))
        return false;
    bytes.replace(from, to);
    if (!file.seek(0) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// Adds a page at the end of the file that no table uses, and counts it in the header: SQLite
// reads every row as before, its page check reports the page.
bool appendUnusedPage(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray header = file.read(100);
    if (header.size() != 100)
        return false;
    const auto byte = [&](int i) { return quint32(quint8(header.at(i))); };
    const quint32 pageSize = byte(16) << 8 | byte(17);
    const quint32 pages = (byte(28) << 24 | byte(29) << 16 | byte(30) << 8 | byte(31)) + 1;
    for (int i = 0; i < 4; ++i)
        header[28 + i] = char(pages >> (24 - 8 * i));
    return pageSize >= 512 && file.size() == qint64(pages - 1) * pageSize && file.seek(0) &&
           file.write(header) == 100 && file.seek(file.size()) &&
           file.write(QByteArray(int(pageSize), '\0')) == pageSize;
}

bool prefetchConnectionOpen()
{
    for (const QString &name : QSqlDatabase::connectionNames()) {
        if (name.startsWith(QLatin1String("kv_prefetch")))
            return true;
    }
    return false;
}

} // namespace

class TestStartupPrefetch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void sameRowsAsWithout_data();
    void sameRowsAsWithout();
    void changedFileShowsItsRows_data();
    void changedFileShowsItsRows();
    void otherReadNotTaken();
    void damagedFileRefused_data();
    void damagedFileRefused();
    void quitDuringRead();
    void laterOpenReadsTheFile();

private:
    QString library(const QString &name) const { return m_dir.filePath(name); }
    KorvaneDesktopSetup setup() const;
    // The start-up on the last library, path: with the read beside the window when prefetch.
    Shown startUp(const QString &path, bool prefetch, const QString &pending = QString());

    QTemporaryDir m_dir;
};

void TestStartupPrefetch::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(buildPostalCodeDatabase(m_dir.filePath(QStringLiteral("zipcodes_nl.sqlite")),
                                    numberedRows({{1000, 2000}})));
    settingsOfReturningUser();
    QSettings().setValue(QStringLiteral("korvanedesktop_opendefaultlib"), true);
}

void TestStartupPrefetch::cleanup()
{
    kvLibraryPrefetch::discard();
}

KorvaneDesktopSetup TestStartupPrefetch::setup() const
{
    KorvaneDesktopSetup s = simulatedWindowSetup();
    s.postalFolder = m_dir.path();
    return s;
}

Shown TestStartupPrefetch::startUp(const QString &path, bool prefetch, const QString &pending)
{
    QSettings().setValue(QStringLiteral("defaultlib"), path);
    if (prefetch)
        kvPrefetchStartupLibrary(QString());
    Window window(setup());
    if (!pending.isEmpty())
        window.setPendingLibraryPath(pending);
    kvShowMainWindow(&window, nullptr);
    return shownBy(window);
}

void TestStartupPrefetch::sameRowsAsWithout_data()
{
    QTest::addColumn<int>("trips");
    QTest::addColumn<int>("alerts");
    // More rows than the driver fetches in its first block (256), and none at all.
    QTest::newRow("600 trips, 300 alerts") << 600 << 300;
    QTest::newRow("3 trips, no alerts") << 3 << 0;
    QTest::newRow("empty") << 0 << 0;
}

void TestStartupPrefetch::sameRowsAsWithout()
{
    QFETCH(int, trips);
    QFETCH(int, alerts);
    const QString path = library(QStringLiteral("same.kvdl"));
    QFile::remove(path);
    QVERIFY(buildLibrary(path, kvdb::SchemaVersion, {trips, alerts}));
    // Record order unlike id order, so the order shown is the file's, not an accident.
    QVERIFY(execOnFile(path, {QStringLiteral("UPDATE records SET sortid = 100000 - sortid")}));
    PromptRecorder prompts;

    const Shown plain = startUp(path, false);
    const Shown read = startUp(path, true);
    QCOMPARE(prompts.asked.size(), 0);

    // A current library opened unchanged takes the page check and both tables' rows.
    QVERIFY(read.trips.size() == trips);
    QVERIFY(read.alerts.size() == alerts);
    QVERIFY(read == plain);
    QVERIFY(kvLibraryPrefetch::used().pageCheck);
    QCOMPARE(kvLibraryPrefetch::used().tables, 2);
}

void TestStartupPrefetch::otherReadNotTaken()
{
    // Trips read in another order than the window's: the same columns, other rows' order.
    const QString path = library(QStringLiteral("other-order.kvdl"));
    QFile::remove(path);
    QVERIFY(buildLibrary(path, kvdb::SchemaVersion, {30, 4}));
    QVERIFY(execOnFile(path, {QStringLiteral("UPDATE records SET sortid = 1000 - sortid")}));
    PromptRecorder prompts;
    const Shown plain = startUp(path, false);

    kvLibraryPrefetch::start(
        QFileInfo(path).canonicalFilePath(),
        {{QStringLiteral("records"), 0}, {QStringLiteral("records_alertbook")}});
    Window window(setup());
    kvShowMainWindow(&window, nullptr);
    QVERIFY(shownBy(window) == plain);
    // The alerts were read as the window reads them.
    QCOMPARE(kvLibraryPrefetch::used().tables, 1);
}

void TestStartupPrefetch::changedFileShowsItsRows_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QStringList>("statements"); // run by another connection after the read
    QTest::newRow("another program wrote")
        << int(kvdb::SchemaVersion)
        << QStringList{"UPDATE records SET remarks = 'changed'",
                       "DELETE FROM records_alertbook WHERE id % 2 = 0"};
    // The open upgrades the file after the read: pit-stop texts change, the columns do not.
    QTest::newRow("old library upgraded at the open") << 7 << QStringList{};
}

void TestStartupPrefetch::changedFileShowsItsRows()
{
    QFETCH(int, version);
    QFETCH(QStringList, statements);
    const QString path = library(QStringLiteral("changed.kvdl"));
    QFile::remove(path);
    QVERIFY(buildLibrary(path, version, {40, 20}));
    PromptRecorder prompts;

    QSettings().setValue(QStringLiteral("defaultlib"), path);
    kvPrefetchStartupLibrary(QString());
    kvLibraryPrefetch::waitForFinished();
    if (!statements.isEmpty())
        QVERIFY(execOnFile(path, statements));
    Shown read;
    QSet<QString> pitstops;
    {
        Window window(setup());
        kvShowMainWindow(&window, nullptr);
        read = shownBy(window);
        for (int r = 0; window.mileageLogModel && r < window.mileageLogModel->rowCount(); ++r)
            pitstops << window.mileageLogModel->record(r).value("pitstopinfo").toString();
    }
    QCOMPARE(kvLibraryPrefetch::used().tables, 0);
    // Written before the open: its page check is the open's own too.
    if (!statements.isEmpty())
        QVERIFY(!kvLibraryPrefetch::used().pageCheck);

    // What a start-up without the read shows of the file as it is now.
    const Shown plain = startUp(path, false);
    QCOMPARE(read.trips.size(), 40);
    QVERIFY(read == plain);
    if (version < kvdb::SchemaVersion) {
        // The texts of the upgrade are held, not those the read found.
        QSet<QString> expected;
        for (int i = 0; i < 40; ++i)
            expected << expectedTrip(i, version).value("pitstopinfo").toString();
        QCOMPARE(pitstops, expected);
    }
}

void TestStartupPrefetch::damagedFileRefused_data()
{
    QTest::addColumn<bool>("unusedPage");
    QTest::newRow("a page overwritten") << false;
    // Every row still reads: only the page check finds it.
    QTest::newRow("a page no table uses") << true;
}

void TestStartupPrefetch::damagedFileRefused()
{
    QFETCH(bool, unusedPage);
    const QString path = library(QStringLiteral("damaged.kvdl"));
    QFile::remove(path);
    QVERIFY(buildLibrary(path, kvdb::SchemaVersion, {600, 10}));
    QVERIFY(unusedPage ? appendUnusedPage(path) : damageFile(path));
    const QByteArray hash = fileHash(path);
    PromptRecorder prompts;

    QSettings().setValue(QStringLiteral("defaultlib"), path);
    kvPrefetchStartupLibrary(QString());
    Window window(setup());
    kvShowMainWindow(&window, nullptr);

    QCOMPARE(prompts.asked.size(), 1);
    QVERIFY2(prompts.asked.at(0).text.contains(QStringLiteral("appears to be corrupted")),
             qPrintable(prompts.asked.at(0).text));
    QVERIFY(!window.libraryInfo.isOpen());
    QVERIFY(!window.mileageLogView);
    QCOMPARE(fileHash(path), hash);
}

void TestStartupPrefetch::quitDuringRead()
{
    // Large enough that the read still runs when the window goes.
    const QString path = library(QStringLiteral("large.kvdl"));
    QFile::remove(path);
    QVERIFY(buildLibrary(path, kvdb::SchemaVersion, {40000, 5}));
    PromptRecorder prompts;
    auto window = std::make_unique<Window>(setup());
    window->show();

    QSettings().setValue(QStringLiteral("defaultlib"), path);
    kvPrefetchStartupLibrary(QString());
    QTRY_VERIFY(prefetchConnectionOpen());
    window->close();
    const bool readingAtQuit = prefetchConnectionOpen();
    window.reset();
    // The window waited for the read before it went: nothing of it runs on.
    QVERIFY(!prefetchConnectionOpen());
    if (!readingAtQuit)
        QSKIP("The read ended before the window went");
}

void TestStartupPrefetch::laterOpenReadsTheFile()
{
    const QString first = library(QStringLiteral("first.kvdl"));
    const QString other = library(QStringLiteral("other.kvdl"));
    QFile::remove(first);
    QFile::remove(other);
    QVERIFY(buildLibrary(first, kvdb::SchemaVersion, {30, 5}));
    QVERIFY(buildLibrary(other, kvdb::SchemaVersion, {8, 1}));
    QVERIFY(execOnFile(first, {QStringLiteral("UPDATE records SET remarks = 'note-AAAA'")}));
    PromptRecorder prompts;

    // The last library is read ahead; then the desktop asks for another one, which the start-up
    // opens instead.
    QSettings().setValue(QStringLiteral("defaultlib"), first);
    kvPrefetchStartupLibrary(QString());
    Window window(setup());
    window.setPendingLibraryPath(other);
    kvShowMainWindow(&window, nullptr);
    QCOMPARE(window.libraryInfo.path(), other);
    QCOMPARE(shownBy(window).trips.size(), 8);

    // Changed where only its bytes tell: its header, size and time stay as they were.
    QVERIFY(patchBytesKeepingTime(first, "note-AAAA", "note-BBBB"));
    QVERIFY(window.libraryOpen(first));
    const Shown shown = shownBy(window);
    QCOMPARE(shown.trips.size(), 30);
    for (const QStringList &row : shown.trips) {
        QVERIFY(row.contains(QStringLiteral("note-BBBB")));
        QVERIFY(!row.contains(QStringLiteral("note-AAAA")));
    }
    QCOMPARE(kvLibraryPrefetch::used().tables, 0);
}

KV_TEST_MAIN(TestStartupPrefetch)
#include "tst_startup_prefetch.moc"
