/*
 * Checks that two writers, one for user files and one for files on a key, replace a file in full
 * or leave the old file as it was. Each test runs once per writer through the global "onKey"
 * column, which writeAt reads. After each write the folder listing, hidden entries included, must
 * show no files left behind. A lowered file-size limit makes a write fail part way.
 */
#include "devicelink/keyfiles.h"
#include "devicelink/writefilethrough.h"
#include "support/kvtestmain.h"
#include "support/readonlyfolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

using namespace kvtest;

namespace {

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    // "<missing>" marks a file that could not be opened, so it can never equal the expected
    // content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList entries(const QString &folder)
{
    // Hidden entries are listed too, so a leftover temporary file makes the comparison fail.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Lowers the file-size limit of the process so that a large write fails part way.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        // SIGXFSZ is ignored so that going over the limit makes the write return an error instead
        // of killing the process.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        // Only the soft limit is lowered, and the hard limit stays as it was.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // Restores the old limit and signal handler, so later tests can write large files again.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// The file at dir/name written by the writer of this run: a user's file (a CSV export) or a
// file on a USB key.
bool writeAt(const QTemporaryDir &dir, const QString &name, const QByteArray &data)
{
    // This reads the "onKey" column from initTestCase_data for the current global row.
    QFETCH_GLOBAL(bool, onKey);
    return onKey ? keyfiles::writeThrough(dir.path(), name, data)
                 : writeFileThrough(dir.filePath(name), data);
}

} // namespace

class TestWriteFileThrough : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data();
    void writes_data();
    void writes();
    void readOnlyFolderKeepsOldFile();
    void failedWriteKeepsOldFileAndLeavesNoTemporary();
    void missingFolder();
};

// Every test runs with both writers: they keep the same promises.
void TestWriteFileThrough::initTestCase_data()
{
    QTest::addColumn<bool>("onKey");
    QTest::newRow("user file") << false;
    QTest::newRow("key file") << true;
}

void TestWriteFileThrough::writes_data()
{
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("new file") << QByteArray() << QByteArray("KVU payload");
    QTest::newRow("replaces a longer file") << QByteArray(5000, 'x') << QByteArray("short");
    QTest::newRow("empty data") << QByteArray("old") << QByteArray();
    QTest::newRow("binary") << QByteArray("old") << QByteArray("\0\1\2\xff", 4).repeated(70000);
}

void TestWriteFileThrough::writes()
{
    QFETCH(QByteArray, old);
    QFETCH(QByteArray, data);
    QTemporaryDir dir;
    const QString path = dir.filePath("target.bin");
    // With no old content no file is created first, so "new file" writes into an empty folder.
    if (!old.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    QVERIFY(writeAt(dir, "target.bin", data));
    QCOMPARE(contentOf(path), data);
    QCOMPARE(entries(dir.path()), QStringList{"target.bin"});
}

void TestWriteFileThrough::readOnlyFolderKeepsOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("target.bin");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old content");
    }
    ReadOnlyFolder readOnly(dir.path());
    // When the folder cannot be made read-only, the test is skipped rather than failed.
    if (!readOnly.isEffective())
        QSKIP("The folder cannot be made read-only here");
    QVERIFY(!writeAt(dir, "target.bin", "new content"));
    // A new file name must fail too, and must not leave a new entry in the folder.
    QVERIFY(!writeAt(dir, "other.bin", "new content"));
    QCOMPARE(contentOf(path), QByteArray("old content"));
    QCOMPARE(entries(dir.path()), QStringList{"target.bin"});
}

void TestWriteFileThrough::failedWriteKeepsOldFileAndLeavesNoTemporary()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("target.bin");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old content");
    }
    bool written = true;
    {
        FileSizeLimit limit(4096);
        // 64 KiB of data against a 4096-byte limit makes the write fail part way through.
        written = writeAt(dir, "target.bin", QByteArray(64 * 1024, 'n'));
    }
    QVERIFY(!written);
    QCOMPARE(contentOf(path), QByteArray("old content"));
    QCOMPARE(entries(dir.path()), QStringList{"target.bin"});
}

void TestWriteFileThrough::missingFolder()
{
    QTemporaryDir dir;
    // The subfolder "absent" is never created, so the write must fail without creating it.
    QVERIFY(!writeAt(dir, "absent/target.bin", "data"));
    QVERIFY(entries(dir.path()).isEmpty());
}

KV_TEST_MAIN(TestWriteFileThrough)
#include "tst_writefilethrough.moc"
