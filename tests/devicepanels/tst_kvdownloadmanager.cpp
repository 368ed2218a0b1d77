/*
 * Runs kvDownloadManager against a local KvTestHttpServer that serves m_root, storing files into a
 * fresh per-test target folder. RunSpies attaches to the manager's signals and waits until
 * isRunning() is false. The tests cover queue order, entries added mid-run, progress, failures
 * that must leave earlier files untouched, refused addresses and file names, and redirects. They
 * also cover https certificate checks, destruction mid-transfer and a proxy that requires
 * credentials. Global settings changed by a test (CA file, services file, application proxy) are
 * reset before the next assertion or in cleanup.
 */
#include "devicepanels/kvdownloadmanager.h"
#include "devicepanels/kvservertransfer.h"
#include "devicepanels/updateservices.h"
#include "support/kvtesthttpserver.h"
#include "support/kvtestmain.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTemporaryDir>

using namespace kvtest;

namespace {

// Generous: on a loaded machine the first https transfer of the process spends seconds reading
// the system's certificates under the sanitizers.
constexpr int Timeout = 30000;

// Returns the "<missing>" marker when the file cannot be opened, so a missing file is told apart
// from an empty one.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// QVERIFY in a void helper returns only from the helper, so a failed open reports but the calling
// test goes on.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// Waits for the end of a run: allDownloaded() or downloadsFailed().
struct RunSpies
{
    explicit RunSpies(kvDownloadManager *m)
        : done(m, &kvDownloadManager::allDownloaded)
        , failedRun(m, &kvDownloadManager::downloadsFailed)
        , failed(m, &kvDownloadManager::downloadFailed)
        , started(m, &kvDownloadManager::downloadStarted)
        , manager(m)
    {}
    // Polls isRunning() instead of waiting for a signal, so a run that ends without emitting
    // anything, such as an empty queue, also ends the wait.
    bool waitForEnd()
    {
        return QTest::qWaitFor([this] { return !manager->isRunning(); }, Timeout);
    }
    // Collects the text argument of each downloadStarted signal, in emission order.
    QStringList startedTexts() const
    {
        QStringList texts;
        for (const QList<QVariant> &args : started)
            texts.append(args.at(0).toString());
        return texts;
    }
    QSignalSpy done;
    QSignalSpy failedRun;
    QSignalSpy failed;
    QSignalSpy started;
    kvDownloadManager *manager;
};

} // namespace

class TestDownloadManager : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void queueInOrder();
    void entryAddedDuringRun();
    void progressOfPackage();
    void replacesFileOfSameName();
    void createsMissingTargetFolder();
    void failedTransfersNotStored_data();
    void failedTransfersNotStored();
    void partlyFailedRun();
    void emptyQueue();
    void emptyBodyIsStoredEmpty();
    void bodyWithoutLength();
    void refusedAddresses_data();
    void refusedAddresses();
    void fileNameStaysInFolder_data();
    void fileNameStaysInFolder();
    void redirects_data();
    void redirects();
    void redirectsFromHttps_data();
    void redirectsFromHttps();
    void httpsServerIsVerified_data();
    void httpsServerIsVerified();
    void destroyedDuringTransfer();
    void throughProxyWithCredentials();

private:
    // m_root is the server's document root; m_work holds one target folder per test function and
    // data row.
    QTemporaryDir m_root;
    QTemporaryDir m_work;
    QString m_target;
    std::unique_ptr<KvTestHttpServer> m_server;
    QString url(const QString &path) const { return m_server->baseUrl() + path; }
};

void TestDownloadManager::init()
{
    QVERIFY(m_root.isValid() && m_work.isValid());
    // Naming the folder after the function and the data tag keeps rows of one test from seeing
    // each other's files.
    m_target = m_work.filePath(
        QString("%1-%2").arg(QTest::currentTestFunction(), QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(m_target));
    m_server = std::make_unique<KvTestHttpServer>(m_root.path());
    QVERIFY(m_server->listen());
}

void TestDownloadManager::cleanup()
{
    // Resets the services file and the application-wide proxy, which throughProxyWithCredentials
    // changes globally.
    m_server.reset();
    setServicesFilePath({});
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

void TestDownloadManager::queueInOrder()
{
    QVERIFY(m_server->putFile("/n/one.html", "first"));
    QVERIFY(m_server->putFile("/n/two.html", "second"));
    QVERIFY(m_server->putFile("/n/three.html", "third"));
    kvDownloadManager manager(m_target);
    manager.addDownload(url("/n/one.html"), "one.html", "Release notes 1");
    manager.addDownload(url("/n/two.html"), "two.html", "");
    manager.addDownload(url("/n/three.html"), "three.html", "QRI 2.1");
    RunSpies spies(&manager);
    manager.startDownloads();
    QVERIFY(spies.waitForEnd());
    QCOMPARE(spies.done.count(), 1);
    QCOMPARE(spies.failed.count(), 0);
    // The started text is "Downloading " followed by the description; an empty description leaves
    // the trailing space.
    QCOMPARE(spies.startedTexts(),
             (QStringList{"Downloading Release notes 1", "Downloading ", "Downloading QRI 2.1"}));
    // The server saw the three requests in queue order, one at a time.
    QCOMPARE(m_server->requestedPaths(),
             (QStringList{"/n/one.html", "/n/two.html", "/n/three.html"}));
    const QStringList expected{m_target + "/one.html", m_target + "/two.html",
                               m_target + "/three.html"};
    QCOMPARE(manager.downloadedFiles(), expected);
    QCOMPARE(readFile(expected[0]), QByteArray("first"));
    QCOMPARE(readFile(expected[1]), QByteArray("second"));
    QCOMPARE(readFile(expected[2]), QByteArray("third"));
    // Hidden files are counted too, so no temporary or partial files stay beside the three
    // results.
    QCOMPARE(QDir(m_target).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

void TestDownloadManager::entryAddedDuringRun()
{
    QVERIFY(m_server->putFile("/a", "A"));
    QVERIFY(m_server->putFile("/b", "B"));
    kvDownloadManager manager(m_target);
    manager.addDownload(url("/a"), "a", "a");
    // Adds a second entry while the first is starting; the same run downloads it and ends with a
    // single allDownloaded.
    connect(&manager, &kvDownloadManager::downloadStarted, &manager,
            [&manager, this](const QString &text) {
                if (text.endsWith(" a"))
                    manager.addDownload(url("/b"), "b", "b");
            });
    RunSpies spies(&manager);
    manager.startDownloads();
    QVERIFY(spies.waitForEnd());
    QCOMPARE(spies.done.count(), 1);
    QCOMPARE(manager.downloadedFiles(), (QStringList{m_target + "/a", m_target + "/b"}));
}

void TestDownloadManager::progressOfPackage()
{
    QByteArray package(4000, '\0');
    // Bytes vary with the index, so a reordered or shifted chunk would make the final comparison
    // fail.
    for (int i = 0; i < package.size(); ++i)
        package[i] = char(i * 7);
    QVERIFY(m_server->putFile("/updates/eu/kos.zip", package));
    m_server->setMode(KvTestHttpServer::SlowBody);
    m_server->setSlowChunks(400, 40); // progress signals come at most every 100 ms
    kvDownloadManager manager(m_target);
    QSignalSpy progress(&manager, &kvDownloadManager::progress);
    manager.addDownload(url("/updates/eu/kos.zip"), "kos.zip", "KOS 2.1.12");
    RunSpies spies(&manager);
    manager.startDownloads();
    QVERIFY(spies.waitForEnd());
    QCOMPARE(spies.done.count(), 1);
    QVERIFY(progress.count() >= 2);
    int previous = 0;
    for (const QList<QVariant> &args : progress) {
        // Received bytes never decrease, and every signal reports the full 4000 as the total; the
        // last one reaches it.
        QVERIFY(args.at(0).toInt() >= previous);
        previous = args.at(0).toInt();
        QCOMPARE(args.at(1).toInt(), 4000);
    }
    QCOMPARE(previous, 4000);
    QCOMPARE(readFile(m_target + "/kos.zip"), package);
}

void TestDownloadManager::replacesFileOfSameName()
{
    // The new body is shorter than the old file, so a stale tail would show if the file were not
    // truncated.
    writeFile(m_target + "/notes.html", "old and much longer content");
    QVERIFY(m_server->putFile("/notes.html", "new"));
    kvDownloadManager manager(m_target);
    manager.addDownload(url("/notes.html"), "notes.html", "");
    RunSpies spies(&manager);
    manager.startDownloads();
    QVERIFY(spies.waitForEnd());
    QCOMPARE(readFile(m_target + "/notes.html"), QByteArray("new"));
    QCOMPARE(QDir(m_target).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void TestDownloadManager::createsMissingTargetFolder()
{
    QVERIFY(m_server->putFile("/p.zip", "zip"));
    const QString folder = m_target + "/Korvane";
    kvDownloadManager manager(folder);
    manager.addDownload(url("/p.zip"), "p.zip", "p");
    RunSpies spies(&manager);
    manager.startDownloads();
    QVERIFY(spies.waitForEnd());
    QCOMPARE(manager.downloadedFiles(), QStringList{folder + "/p.zip"});
    QCOMPARE(readFile(folder + "/p.zip"), QByteArray("zip"));
}

void TestDownloadManager::failedTransfersNotStored_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("404") << int(KvTestHttpServer::NotFound);
    QTest::newRow("dropped connection") << int(KvTestHttpServer::Drop);
    QTest::newRow("truncated body") << int(KvTestHttpServer::Truncated);
    QTest::newRow("no answer") << int(KvTestHttpServer::Silent);
}

void TestDownloadManager::failedTransfersNotStored()
{
    QFETCH(int, mode);
    QVERIFY(m_server->putFile("/pkg.zip", QByteArray(2000, 'z')));
    m_server->setMode(KvTestHttpServer::Mode(mode));
    writeFile(m_target + "/pkg.zip", "previous package");
    // The short timeout is set only while the manager is built and restored right after. The "no
    // answer" row still ends quickly, so the manager keeps the value it had at construction.
    setNetworkTransferTimeout(300);
    kvDownloadManager manager(m_target);
    setNetworkTransferTimeout(kvDefaultTransferTimeoutMs);
    manager.addDownload(url("/pkg.zip"), "pkg.zip", "pkg");
    RunSpies spies(&manager);
    manager.startDownloads();
    QVERIFY(spies.waitForEnd());
    QCOMPARE(spies.done.count(), 0);
    QCOMPARE(spies.failedRun.count(), 1);
    // downloadsFailed carries the list of addresses that failed in the run.
    QCOMPARE(spies.failedRun.first().at(0).toStringList(), QStringList{url("/pkg.zip")});
    QCOMPARE(spies.failed.count(), 1);
    QVERIFY(manager.downloadedFiles().isEmpty());
    QCOMPARE(manager.failedDownloads(), QStringList{url("/pkg.zip")});
    // Neither the error page nor a partial body replaced what was there.
    QCOMPARE(readFile(m_target + "/pkg.zip"), QByteArray("previous package"));
    QCOMPARE(QDir(m_target).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void TestDownloadManager::partlyFailedRun()
{
    QVERIFY(m_server->putFile("/a.html", "A"));
    QVERIFY(m_server->putFile("/c.html", "C"));
    kvDownloadManager manager(m_target);
    manager.addDownload(url("/a.html"), "a.html", "");
    manager.addDownload(url("/missing.html"), "missing.html", "");
    manager.addDownload(url("/c.html"), "c.html", "");
    RunSpies spies(&manager);
    manager.startDownloads();
    QVERIFY(spies.waitForEnd());
    // One failed entry does not stop the run: the other two are stored, and the run ends with
    // allDownloaded, not downloadsFailed.
    QCOMPARE(spies.done.count(), 1);
    QCOMPARE(spies.failedRun.count(), 0);
    QCOMPARE(spies.failed.count(), 1);
    QCOMPARE(spies.failed.first().at(0).toString(), url("/missing.html"));
    QCOMPARE(manager.downloadedFiles(), (QStringList{m_target + "/a.html", m_target + "/c.html"}));
    QCOMPARE(manager.failedDownloads(), QStringList{url("/missing.html")});
    QVERIFY(!QFile::exists(m_target + "/missing.html"));
}

void TestDownloadManager::emptyQueue()
{
    kvDownloadManager manager(m_target);
    RunSpies spies(&manager);
    manager.startDownloads();
    QVERIFY(spies.waitForEnd());
    // A fresh manager with an empty queue ends its run without emitting any of these signals.
    QCOMPARE(spies.done.count() + spies.failedRun.count() + spies.started.count(), 0);

    // After a run that stored a file, an empty run reports the stored files again; a later
    // run whose only entry fails reports failure, not success.
    QVERIFY(m_server->putFile("/a", "A"));
    manager.addDownload(url("/a"), "a", "");
    manager.startDownloads();
    QVERIFY(spies.waitForEnd());
    QCOMPARE(spies.done.count(), 1);
    manager.startDownloads();
    QVERIFY(spies.waitForEnd());
    QCOMPARE(spies.done.count(), 2);
    manager.addDownload(url("/gone"), "gone", "");
    manager.startDownloads();
    QVERIFY(spies.waitForEnd());
    QCOMPARE(spies.done.count(), 2);
    QCOMPARE(spies.failedRun.count(), 1);
    // downloadedFiles still lists the file from the earlier run after the failed one.
    QCOMPARE(manager.downloadedFiles(), QStringList{m_target + "/a"});
}

void TestDownloadManager::emptyBodyIsStoredEmpty()
{
    m_server->setMode(KvTestHttpServer::EmptyOk);
    kvDownloadManager manager(m_target);
    manager.addDownload(url("/empty.html"), "empty.html", "");
    RunSpies spies(&manager);
    manager.startDownloads();
    QVERIFY(spies.waitForEnd());
    QCOMPARE(spies.done.count(), 1);
    // An empty 200 response is stored as an empty file; readFile gives an empty array, not
    // "<missing>".
    QCOMPARE(readFile(m_target + "/empty.html"), QByteArray());
}

void TestDownloadManager::bodyWithoutLength()
{
    const QByteArray body = QByteArray("<html>").repeated(500);
    QVERIFY(m_server->putFile("/lic.html", body));
    // Without a length header the body is taken until the connection ends, and all 3000 bytes are
    // stored.
    m_server->setMode(KvTestHttpServer::NoContentLength);
    kvDownloadManager manager(m_target);
    manager.addDownload(url("/lic.html"), "lic.html", "");
    RunSpies spies(&manager);
    manager.startDownloads();
    QVERIFY(spies.waitForEnd());
    QCOMPARE(spies.done.count(), 1);
    QCOMPARE(readFile(m_target + "/lic.html"), body);
}

// Rows: a file scheme, an ftp scheme, an empty address and a relative one. Each must fail as an
// entry and as a run, and create nothing.
void TestDownloadManager::refusedAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("file") << QString("file:///etc/hostname");
    QTest::newRow("ftp") << QString("ftp://127.0.0.1/x");
    QTest::newRow("empty") << QString();
    QTest::newRow("relative") << QString("x.zip");
}

void TestDownloadManager::refusedAddresses()
{
    QFETCH(QString, address);
    kvDownloadManager manager(m_target);
    manager.addDownload(address, "x.zip", "x");
    RunSpies spies(&manager);
    manager.startDownloads();
    QVERIFY(spies.waitForEnd());
    QCOMPARE(spies.failed.count(), 1);
    QCOMPARE(spies.failedRun.count(), 1);
    QCOMPARE(spies.done.count(), 0);
    QVERIFY(QDir(m_target).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

void TestDownloadManager::fileNameStaysInFolder_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("stored"); // empty: refused
    // Directory parts are dropped and only the base name is kept. "..", an empty name and a
    // drive-prefixed name are refused outright.
    QTest::newRow("parent path") << "../escape.bin"
                                 << "escape.bin";
    QTest::newRow("windows path") << "..\\..\\escape.bin"
                                  << "escape.bin";
    QTest::newRow("absolute") << m_work.filePath("abs.bin") << "abs.bin";
    QTest::newRow("dot dot") << ".."
                             << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("drive") << "C:escape.bin"
                           << "";
}

void TestDownloadManager::fileNameStaysInFolder()
{
    QFETCH(QString, fileName);
    QFETCH(QString, stored);
    QVERIFY(m_server->putFile("/f.bin", "payload"));
    kvDownloadManager manager(m_target);
    manager.addDownload(url("/f.bin"), fileName, "");
    RunSpies spies(&manager);
    manager.startDownloads();
    QVERIFY(spies.waitForEnd());
    if (stored.isEmpty()) {
        QCOMPARE(spies.failedRun.count(), 1);
        QVERIFY(manager.downloadedFiles().isEmpty());
    } else {
        QCOMPARE(manager.downloadedFiles(), QStringList{m_target + "/" + stored});
        QCOMPARE(readFile(m_target + "/" + stored), QByteArray("payload"));
    }
    // Nothing was written beside the target folder.
    QCOMPARE(QDir(m_work.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QVERIFY(!QFile::exists(m_target + "/../escape.bin"));
    QCOMPARE(
        QDir(m_target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(),
        stored.isEmpty() ? 0 : 1);
}

void TestDownloadManager::redirects_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("stored");
    // A redirect on the same server is followed; one to a file scheme is refused and nothing is
    // stored.
    QTest::newRow("same server") << "/real/pkg.zip" << true;
    QTest::newRow("to file") << "file:///etc/hostname" << false;
}

void TestDownloadManager::redirects()
{
    QFETCH(QString, location);
    QFETCH(bool, stored);
    QVERIFY(m_server->putFile("/real/pkg.zip", "zipdata"));
    m_server->addRedirect("/pkg.zip", location, 301);
    kvDownloadManager manager(m_target);
    manager.addDownload(url("/pkg.zip"), "pkg.zip", "");
    RunSpies spies(&manager);
    manager.startDownloads();
    QVERIFY(spies.waitForEnd());
    QCOMPARE(spies.done.count() == 1, stored);
    QCOMPARE(readFile(m_target + "/pkg.zip"), stored ? QByteArray("zipdata") : "<missing>");
}

void TestDownloadManager::redirectsFromHttps_data()
{
    QTest::addColumn<bool>("toHttps");
    QTest::newRow("to https") << true;
    QTest::newRow("to http") << false;
}

// A package fetched over https never goes on over plain http, where anyone on the way could
// change it.
void TestDownloadManager::redirectsFromHttps()
{
    QFETCH(bool, toHttps);
    if (!QSslSocket::supportsSsl())
        QSKIP("No TLS backend");
    // The test CA is trusted only for this test and reset right after the wait, before any QVERIFY
    // can leave it set.
    setNetworkCaFile(KvTestHttpServer::testCaFile());
    KvTestHttpServer secure(m_root.path());
    secure.setHttps(true);
    QVERIFY(secure.listen());
    QVERIFY(m_server->putFile("/real/pkg.zip", "zipdata"));
    secure.addRedirect("/pkg.zip",
                       (toHttps ? secure.baseUrl() : m_server->baseUrl()) + "/real/pkg.zip");
    kvDownloadManager manager(m_target);
    manager.addDownload(secure.baseUrl() + "/pkg.zip", "pkg.zip", "");
    RunSpies spies(&manager);
    manager.startDownloads();
    const bool ended = spies.waitForEnd();
    setNetworkCaFile({});
    QVERIFY(ended);
    QCOMPARE(spies.done.count() == 1, toHttps);
    QCOMPARE(readFile(m_target + "/pkg.zip"), toHttps ? QByteArray("zipdata") : "<missing>");
    // The plain http server got no request at all, so the redirect to http was refused before
    // connecting.
    QVERIFY(m_server->requests().isEmpty());
}

void TestDownloadManager::httpsServerIsVerified_data()
{
    QTest::addColumn<bool>("trusted");
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("stored");
    QTest::newRow("trusted authority, its host") << true << "127.0.0.1" << true;
    QTest::newRow("unknown authority") << false << "127.0.0.1" << false;
    // The certificate names 127.0.0.1 only.
    QTest::newRow("trusted authority, another host name") << true << "localhost" << false;
}

// An https server is believed only with a certificate of a trusted authority for its name.
void TestDownloadManager::httpsServerIsVerified()
{
    QFETCH(bool, trusted);
    QFETCH(QString, host);
    QFETCH(bool, stored);
    if (!QSslSocket::supportsSsl())
        QSKIP("No TLS backend");
    KvTestHttpServer secure(m_root.path());
    secure.setHttps(true);
    QVERIFY(secure.listen());
    QVERIFY(secure.putFile("/pkg.zip", "zipdata"));
    // An empty CA file leaves the test authority untrusted.
    setNetworkCaFile(trusted ? KvTestHttpServer::testCaFile() : QString());
    kvDownloadManager manager(m_target);
    manager.addDownload(QStringLiteral("https://%1:%2/pkg.zip").arg(host).arg(secure.port()),
                        "pkg.zip", "");
    RunSpies spies(&manager);
    manager.startDownloads();
    const bool ended = spies.waitForEnd();
    setNetworkCaFile({});
    QVERIFY(ended);
    QCOMPARE(spies.done.count() == 1, stored);
    QCOMPARE(readFile(m_target + "/pkg.zip"), stored ? QByteArray("zipdata") : "<missing>");
}

void TestDownloadManager::destroyedDuringTransfer()
{
    QVERIFY(m_server->putFile("/big.zip", QByteArray(20000, 'b')));
    m_server->setMode(KvTestHttpServer::SlowBody);
    m_server->setSlowChunks(500, 20);
    auto *manager = new kvDownloadManager(m_target);
    QSignalSpy progress(manager, &kvDownloadManager::progress);
    manager->addDownload(url("/big.zip"), "big.zip", "");
    manager->startDownloads();
    // Deletion happens only once some bytes have arrived, so the transfer is genuinely in
    // progress.
    QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty() && progress.last().at(0).toInt() > 0, Timeout);
    delete manager;
    // A short wait lets pending events run after the deletion; the target folder must still be
    // empty, with no partial file.
    QTest::qWait(50);
    QVERIFY(QDir(m_target).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

void TestDownloadManager::throughProxyWithCredentials()
{
    QVERIFY(m_server->putFile("/updates/nl/pkg/trelle.zip", "trelle package"));
    // The test server acts as a proxy that accepts only the given credentials.
    m_server->setProxyMode(true, "bob", "hunter2");
    const QString services = m_work.filePath("services");
    // The services file gives the proxy host, port and credentials; applyProxySettings reads it
    // after setServicesFilePath points to it.
    writeFile(services,
              "proxy_hostname=127.0.0.1\nproxy_port=" + QByteArray::number(m_server->port()) +
                  "\nproxy_username=bob\nproxy_password=hunter2\n");
    setServicesFilePath(services);
    applyProxySettings();
    kvDownloadManager manager(m_target);
    // The host is in the reserved invalid domain and cannot be resolved, so the download can only
    // succeed through the proxy.
    manager.addDownload("http://updates.korvane.invalid/updates/nl/pkg/trelle.zip", "trelle.zip",
                        "Trelle");
    RunSpies spies(&manager);
    manager.startDownloads();
    QVERIFY(spies.waitForEnd());
    QCOMPARE(spies.done.count(), 1);
    QCOMPARE(readFile(m_target + "/trelle.zip"), QByteArray("trelle package"));
    // The proxy received the absolute address as the request target, the form a client uses when
    // talking to a proxy.
    QCOMPARE(m_server->requests().last().target,
             QByteArray("http://updates.korvane.invalid/updates/nl/pkg/trelle.zip"));
}

KV_TEST_MAIN(TestDownloadManager)
#include "tst_kvdownloadmanager.moc"
