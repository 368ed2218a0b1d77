/*
 * Tests that kvUpdateServer fetches a version catalogue over HTTP from a local KvTestHttpServer,
 * and that it reports failures, redirects, timeouts, progress and proxy use correctly. For each
 * test, init creates a fresh server over the shared root folder and points the services file at
 * that root. The test then writes files or sets a serving mode, builds a kvUpdateServer from a
 * base URL and file name, and calls fetch. It waits on versionInfoUpdated or connectionError
 * through QSignalSpy, then checks versionInfo and the requests the server recorded. TMPDIR is
 * redirected once for the whole run so that tempIsEmpty can prove no catalogue is left behind, and
 * cleanup undoes every process-wide setting a test may change.
 */
#include "devicepanels/kvservertransfer.h"
#include "devicepanels/kvupdateserver.h"
#include "devicepanels/updateservices.h"
#include "support/kvtesthttpserver.h"
#include "support/kvtestmain.h"

#include <QDir>
#include <QSettings>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTemporaryDir>

using namespace kvtest;

namespace {

// Filled by captureMessages only while it is installed as the message handler; init clears it, and
// throughProxy scans it for leaked passwords.
QStringList g_messages;

// Type and context are ignored; only the text is kept.
void captureMessages(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_messages.append(message);
}

// Milliseconds allowed for each signal wait or QTRY loop.
constexpr int Timeout = 10000;

// What libcurl would read from the environment to choose a proxy.
constexpr const char *ProxyVariables[] = {"http_proxy", "HTTPS_PROXY", "https_proxy", "ALL_PROXY",
                                          "all_proxy",  "NO_PROXY",    "no_proxy"};

} // namespace

class TestUpdateServer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void fetchPerRegionAndBeta_data();
    void fetchPerRegionAndBeta();
    void failedReplies_data();
    void failedReplies();
    void emptyBodyGivesNoCatalogue();
    void bodyWithoutLength();
    void refusedConnection();
    void onlyHttpAddressesFetched_data();
    void onlyHttpAddressesFetched();
    void redirects_data();
    void redirects();
    void httpsNeedsATlsServer();
    void silentServerTimesOut();
    void deletedWhileFetchingSaysNothing();
    void parallelFetchesKeepTheirOwnCatalogue();
    void progressRelayed();
    void throughProxy_data();
    void throughProxy();
    void environmentNeverRoutes_data();
    void environmentNeverRoutes();

private:
    // The folder TMPDIR points at for the whole run; fetches must leave it empty.
    QTemporaryDir m_tmp;
    // One document root for the whole run, shared by every server init creates and by the second
    // server in environmentNeverRoutes.
    QTemporaryDir m_root;
    // The services file inside m_root; useUpdatePath and the proxy tests rewrite it, and cleanup
    // removes it.
    QString m_services;
    // Replaced in each init; refusedConnection and the HTTPS row of environmentNeverRoutes reset
    // or replace it mid-test.
    std::unique_ptr<KvTestHttpServer> m_server;

    bool tempIsEmpty() const
    {
        // Hidden is included so dot-files count as leftovers, while NoDotAndDotDot keeps "." and
        // ".." from making the folder look non-empty.
        return QDir(m_tmp.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    void useUpdatePath(const QString &base);
};

void TestUpdateServer::initTestCase()
{
    // Nothing of a catalogue may be left in the temporary folder.
    QVERIFY(m_tmp.isValid());
    // Set before anything asks for the temporary path; the comparison proves Qt now resolves it to
    // m_tmp, so the later tempIsEmpty checks look in the right place.
    qputenv("TMPDIR", m_tmp.path().toLocal8Bit());
    QCOMPARE(QDir::tempPath(), QDir(m_tmp.path()).canonicalPath());
}

void TestUpdateServer::init()
{
    QVERIFY(m_root.isValid());
    m_server = std::make_unique<KvTestHttpServer>(m_root.path());
    // The server must be listening before baseUrl or port are read.
    QVERIFY(m_server->listen());
    m_services = m_root.filePath("services");
    // Makes the code under test read m_services as its services file.
    setServicesFilePath(m_services);
    // Clears region flags written by a previous data row, so each row starts with none set.
    QSettings().clear();
    g_messages.clear();
}

void TestUpdateServer::cleanup()
{
    // Also removes the handler when throughProxy failed before removing it itself, because a
    // failed check returns early.
    qInstallMessageHandler(nullptr);
    // environmentNeverRoutes sets one of these with qputenv; unsetting all of them keeps a failed
    // row from rerouting later tests.
    for (const char *name : ProxyVariables)
        qunsetenv(name);
    setNetworkCaFile({});
    m_server.reset();
    QFile::remove(m_services);
    setServicesFilePath({});
    // Drops any application-wide proxy a proxy test applied, so the next test connects directly.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

void TestUpdateServer::useUpdatePath(const QString &base)
{
    QFile file(m_services);
    // Truncate replaces whatever an earlier test wrote; the file is closed when it goes out of
    // scope.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("updatepath=" + base.toUtf8() + "\n");
}

void TestUpdateServer::fetchPerRegionAndBeta_data()
{
    // mask bit 1, 2 and 4 set the regionq1, regionq2 and regionq3 settings; path is the single
    // request the row expects.
    QTest::addColumn<int>("mask");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("path");
    QTest::newRow("eu") << 0 << "versions"
                        << "/updates/eu/versions";
    QTest::newRow("nl") << 2 << "versions"
                        << "/updates/nl/versions";
    QTest::newRow("uk") << 7 << "versions"
                        << "/updates/uk/versions";
    QTest::newRow("eu beta") << 3 << "beta_versions"
                             << "/updates/eu/beta_versions";
    QTest::newRow("nl beta") << 2 << "beta_versions"
                             << "/updates/nl/beta_versions";
}

void TestUpdateServer::fetchPerRegionAndBeta()
{
    QFETCH(int, mask);
    QFETCH(QString, fileName);
    QFETCH(QString, path);
    // Every region and file name gets its own catalogue whose title contains its path, so the
    // title check shows which of the six was fetched.
    for (const char *region : {"eu", "nl", "uk"}) {
        for (const char *file : {"versions", "beta_versions"}) {
            const QString p = QString("/updates/%1/%2").arg(region, file);
            QVERIFY(m_server->putFile(p, "[lm1]\nlatest-version=2.1.12\ntitle=\"LM, from " +
                                             p.toUtf8() + "\"\n"));
        }
    }
    useUpdatePath(m_server->baseUrl() + "/updates");
    QSettings settings;
    // Example: mask 3 sets regionq1 and regionq2 but not regionq3, and that row expects
    // /updates/eu/beta_versions; mask 7 sets all three and expects /updates/uk/versions.
    settings.setValue("korvanedesktop_regionq1", bool(mask & 1));
    settings.setValue("korvanedesktop_regionq2", bool(mask & 2));
    settings.setValue("korvanedesktop_regionq3", bool(mask & 4));

    // updateBaseUrl(true) builds the base from the updatepath line and the region settings, as the
    // expected paths show.
    kvUpdateServer server(updateBaseUrl(true), fileName);
    QSignalSpy updated(&server, &kvUpdateServer::versionInfoUpdated);
    QSignalSpy failed(&server, &kvUpdateServer::connectionError);
    // No catalogue exists before the first fetch.
    QVERIFY(!server.versionInfo());
    server.fetch();
    QVERIFY(updated.wait(Timeout));
    QCOMPARE(failed.count(), 0);
    // Exactly one request, for the chosen region and file only.
    QCOMPARE(m_server->requestedPaths(), QStringList{path});
    QVERIFY(server.versionInfo());
    QCOMPARE(server.versionInfo()->value("lm1/latest-version"), QString("2.1.12"));
    QCOMPARE(server.versionInfo()->value("lm1/title"), "LM, from " + path);
    QVERIFY(tempIsEmpty());
}

void TestUpdateServer::failedReplies_data()
{
    QTest::addColumn<int>("mode");
    // The mode is stored as an int in the data column and cast back to KvTestHttpServer::Mode
    // before use.
    QTest::newRow("404") << int(KvTestHttpServer::NotFound);
    // With Serve mode and the file removed, the server answers for a file that no longer exists.
    QTest::newRow("missing file") << int(KvTestHttpServer::Serve);
    QTest::newRow("dropped connection") << int(KvTestHttpServer::Drop);
    QTest::newRow("truncated body") << int(KvTestHttpServer::Truncated);
}

void TestUpdateServer::failedReplies()
{
    QFETCH(int, mode);
    QVERIFY(
        m_server->putFile("/u/versions", QByteArray("[lm1]\nlatest-version=2.0.0\n").repeated(20)));
    m_server->setMode(KvTestHttpServer::Mode(mode));
    if (mode == KvTestHttpServer::Serve)
        QVERIFY(QFile::remove(m_root.filePath("u/versions")));
    kvUpdateServer server(m_server->baseUrl() + "/u", "versions");
    QSignalSpy updated(&server, &kvUpdateServer::versionInfoUpdated);
    QSignalSpy failed(&server, &kvUpdateServer::connectionError);
    server.fetch();
    QVERIFY(failed.wait(Timeout));
    QCOMPARE(updated.count(), 0);
    QVERIFY(!server.versionInfo());
    // Even a body cut off partway leaves nothing in the temporary folder.
    QVERIFY(tempIsEmpty());
}

void TestUpdateServer::emptyBodyGivesNoCatalogue()
{
    // A success status with an empty body counts as a completed fetch: versionInfoUpdated fires,
    // but versionInfo stays null.
    m_server->setMode(KvTestHttpServer::EmptyOk);
    kvUpdateServer server(m_server->baseUrl() + "/u", "versions");
    QSignalSpy updated(&server, &kvUpdateServer::versionInfoUpdated);
    QSignalSpy failed(&server, &kvUpdateServer::connectionError);
    server.fetch();
    QVERIFY(updated.wait(Timeout));
    QCOMPARE(failed.count(), 0);
    QVERIFY(!server.versionInfo());
    QVERIFY(tempIsEmpty());
}

void TestUpdateServer::bodyWithoutLength()
{
    QVERIFY(m_server->putFile("/u/versions", "[zrt]\nlatest-version=1.0.5\n"));
    // Without a Content-Length header the body is still read in full and parsed.
    m_server->setMode(KvTestHttpServer::NoContentLength);
    kvUpdateServer server(m_server->baseUrl() + "/u", "versions");
    QSignalSpy updated(&server, &kvUpdateServer::versionInfoUpdated);
    server.fetch();
    QVERIFY(updated.wait(Timeout));
    QVERIFY(server.versionInfo());
    QCOMPARE(server.versionInfo()->value("zrt/latest-version"), QString("1.0.5"));
}

void TestUpdateServer::refusedConnection()
{
    const QString base = m_server->baseUrl();
    // Closing the listener leaves base pointing at a port that refuses connections.
    m_server.reset(); // nobody listens on the port any more
    kvUpdateServer server(base, "versions");
    QSignalSpy failed(&server, &kvUpdateServer::connectionError);
    server.fetch();
    QVERIFY(failed.wait(Timeout));
    QVERIFY(!server.versionInfo());
}

void TestUpdateServer::onlyHttpAddressesFetched_data()
{
    QTest::addColumn<QString>("base");
    // Built from m_root while the data is set up, so the file URL points at the served folder.
    QTest::newRow("file") << "file://" + m_root.path();
    QTest::newRow("ftp") << QString("ftp://127.0.0.1");
    QTest::newRow("no scheme") << QString("127.0.0.1/updates");
}

void TestUpdateServer::onlyHttpAddressesFetched()
{
    QFETCH(QString, base);
    QVERIFY(m_server->putFile("/versions", "[a]\nb=c\n"));
    kvUpdateServer server(base, "versions");
    QSignalSpy updated(&server, &kvUpdateServer::versionInfoUpdated);
    QSignalSpy failed(&server, &kvUpdateServer::connectionError);
    server.fetch();
    QCOMPARE(failed.count(), 0); // reported later, like any failed fetch
    // The wait succeeds only because the error is emitted after fetch returns.
    QVERIFY(failed.wait(Timeout));
    QCOMPARE(updated.count(), 0);
    QVERIFY(!server.versionInfo());
}

void TestUpdateServer::redirects_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("followed");
    // Only a relative location on the same server is followed. A file or ftp target, or a redirect
    // back to the requested path, ends in connectionError with no catalogue.
    QTest::newRow("same server") << "/moved/versions" << true;
    QTest::newRow("to file") << "file:///etc/passwd" << false;
    QTest::newRow("to ftp") << "ftp://127.0.0.1/versions" << false;
    QTest::newRow("loop") << "/u/versions" << false;
}

void TestUpdateServer::redirects()
{
    QFETCH(QString, location);
    QFETCH(bool, followed);
    QVERIFY(m_server->putFile("/moved/versions", "[kos_qx01]\nlatest-version=3.0.0\n"));
    m_server->addRedirect("/u/versions", location);
    kvUpdateServer server(m_server->baseUrl() + "/u", "versions");
    QSignalSpy updated(&server, &kvUpdateServer::versionInfoUpdated);
    QSignalSpy failed(&server, &kvUpdateServer::connectionError);
    server.fetch();
    // Exactly one of the two signals fires, whichever outcome occurs.
    QTRY_VERIFY_WITH_TIMEOUT(updated.count() + failed.count() == 1, Timeout);
    QCOMPARE(updated.count() == 1, followed);
    if (followed)
        QCOMPARE(server.versionInfo()->value("kos_qx01/latest-version"), QString("3.0.0"));
    else
        QVERIFY(!server.versionInfo());
}

void TestUpdateServer::httpsNeedsATlsServer()
{
    if (!QSslSocket::supportsSsl())
        QSKIP("No TLS backend");
    // The client speaks TLS to the plain server: the handshake fails and nothing is read.
    QVERIFY(m_server->putFile("/u/versions", "[a]\nb=c\n"));
    // An https URL aimed at the plain HTTP port of the test server.
    kvUpdateServer server(QString("https://127.0.0.1:%1/u").arg(m_server->port()), "versions");
    QSignalSpy updated(&server, &kvUpdateServer::versionInfoUpdated);
    QSignalSpy failed(&server, &kvUpdateServer::connectionError);
    server.fetch();
    QVERIFY(failed.wait(Timeout));
    QCOMPARE(updated.count(), 0);
    // No HTTP request was recorded, because the handshake never completed.
    QVERIFY(m_server->requests().isEmpty());
}

void TestUpdateServer::silentServerTimesOut()
{
    // Confirms no earlier test left a custom timeout in place.
    QCOMPARE(networkTransferTimeout(), kvDefaultTransferTimeoutMs);
    // Long enough for the loaded test server to have read the request before the client gives
    // up, short enough to keep the test quick.
    setNetworkTransferTimeout(2000);
    m_server->setMode(KvTestHttpServer::Silent);
    kvUpdateServer server(m_server->baseUrl() + "/u", "versions");
    // The default is restored before fetch is called, so the test relies on the server object
    // keeping the 2000 ms value it was built with.
    setNetworkTransferTimeout(kvDefaultTransferTimeoutMs);
    QSignalSpy failed(&server, &kvUpdateServer::connectionError);
    server.fetch();
    QVERIFY(failed.wait(Timeout));
    // The request did arrive, so the failure comes from the timeout and not from a refused
    // connection.
    QCOMPARE(m_server->requestedPaths(), QStringList{"/u/versions"});
    QVERIFY(!server.versionInfo());
}

// A dialog deletes its server while the catalogue is on its way: the aborted reply must not
// reach the half-destroyed dialog as a connection error.
void TestUpdateServer::deletedWhileFetchingSaysNothing()
{
    m_server->setMode(KvTestHttpServer::Silent);
    auto *server = new kvUpdateServer(m_server->baseUrl() + "/u", "versions");
    int told = 0;
    connect(server, &kvUpdateServer::connectionError, this, [&told] { ++told; });
    server->fetch();
    // Waits until the request has reached the server, so the delete happens while the fetch is
    // still in progress.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requestedPaths(), QStringList{"/u/versions"}, Timeout);
    // Deleting the object aborts the fetch; told staying 0 shows no connectionError escaped.
    delete server;
    QCOMPARE(told, 0);
}

void TestUpdateServer::parallelFetchesKeepTheirOwnCatalogue()
{
    QVERIFY(m_server->putFile("/a/versions", "[desktop_win]\nlatest-version=2.3.0\n"));
    QVERIFY(m_server->putFile("/b/versions", "[desktop_win]\nlatest-version=9.9.9\n"));
    // Two objects fetch from the same server at once; each must keep its own catalogue.
    kvUpdateServer first(m_server->baseUrl() + "/a", "versions");
    kvUpdateServer second(m_server->baseUrl() + "/b", "versions");
    QSignalSpy firstDone(&first, &kvUpdateServer::versionInfoUpdated);
    QSignalSpy secondDone(&second, &kvUpdateServer::versionInfoUpdated);
    first.fetch();
    second.fetch();
    QTRY_VERIFY_WITH_TIMEOUT(firstDone.count() == 1 && secondDone.count() == 1, Timeout);
    QCOMPARE(first.versionInfo()->value("desktop_win/latest-version"), QString("2.3.0"));
    QCOMPARE(second.versionInfo()->value("desktop_win/latest-version"), QString("9.9.9"));
    QVERIFY(tempIsEmpty());
}

void TestUpdateServer::progressRelayed()
{
    QByteArray body = "[wen]\nlatest-version=1.2.3\n";
    // The body totals 3039 bytes: 27 for the wen section plus 3012 for the filler section.
    body += "[filler]\n" + QByteArray("x=") + QByteArray(3000, 'y') + "\n";
    QVERIFY(m_server->putFile("/u/versions", body));
    m_server->setMode(KvTestHttpServer::SlowBody);
    m_server->setSlowChunks(300, 40); // progress signals come at most every 100 ms
    kvUpdateServer server(m_server->baseUrl() + "/u", "versions");
    QSignalSpy updated(&server, &kvUpdateServer::versionInfoUpdated);
    QSignalSpy progress(&server, &kvUpdateServer::dataReadProgress);
    server.fetch();
    QVERIFY(updated.wait(Timeout));
    QVERIFY(progress.count() >= 2);
    // The last progress signal reports both bytes received and total as the full body size.
    QCOMPARE(progress.last().at(0).toInt(), int(body.size()));
    QCOMPARE(progress.last().at(1).toInt(), int(body.size()));
    QCOMPARE(server.versionInfo()->value("wen/latest-version"), QString("1.2.3"));
}

void TestUpdateServer::throughProxy_data()
{
    QTest::addColumn<QString>("proxyUser");
    QTest::addColumn<QString>("proxyPassword");
    QTest::addColumn<QByteArray>("servicesCredentials");
    QTest::addColumn<bool>("fetched");
    // Each row gives the credentials the proxy demands, the credential lines written to the
    // services file, and whether the fetch succeeds.
    QTest::newRow("open proxy") << ""
                                << "" << QByteArray() << true;
    QTest::newRow("credentials accepted")
        << "alice"
        << "Pa55:word" << QByteArray("proxy_username=alice\nproxy_password=Pa55:word\n") << true;
    QTest::newRow("credentials missing") << "alice"
                                         << "Pa55:word" << QByteArray() << false;
    QTest::newRow("wrong password")
        << "alice"
        << "Pa55:word" << QByteArray("proxy_username=alice\nproxy_password=guess\n") << false;
}

void TestUpdateServer::throughProxy()
{
    QFETCH(QString, proxyUser);
    QFETCH(QString, proxyPassword);
    QFETCH(QByteArray, servicesCredentials);
    QFETCH(bool, fetched);
    // Qt bypasses the proxy for loopback hosts: the update host is a name under ".invalid"
    // that only the proxy (on 127.0.0.1) knows how to reach.
    QVERIFY(m_server->putFile("/updates/eu/versions", "[trelleos]\nlatest-version=0.0.160\n"));
    // The test server acts as a proxy that demands this user and password when they are non-empty.
    m_server->setProxyMode(true, proxyUser, proxyPassword);
    QFile file(m_services);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("proxy_hostname=127.0.0.1\nproxy_port=" + QByteArray::number(m_server->port()) +
               "\n" + servicesCredentials);
    // Closed here so the content is flushed before applyProxySettings reads the file.
    file.close();
    applyProxySettings();
    // Captures every message logged during the fetch, to check that no password is written out.
    qInstallMessageHandler(captureMessages);

    kvUpdateServer server(updateBaseUrl(true), "versions");
    // The services file has no updatepath line, so the default base is used, with eu as the region
    // because the settings were cleared.
    QCOMPARE(server.baseUrl(), QString("http://updates.korvane.invalid/updates/eu"));
    QSignalSpy updated(&server, &kvUpdateServer::versionInfoUpdated);
    QSignalSpy failed(&server, &kvUpdateServer::connectionError);
    server.fetch();
    QTRY_VERIFY_WITH_TIMEOUT(updated.count() + failed.count() == 1, Timeout);
    qInstallMessageHandler(nullptr);

    QCOMPARE(updated.count() == 1, fetched);
    QVERIFY(!m_server->requests().isEmpty());
    const KvTestHttpServer::Request last = m_server->requests().last();
    // An absolute URL as the request target shows the request went through the proxy, not directly
    // to the host.
    QCOMPARE(last.target, QByteArray("http://updates.korvane.invalid/updates/eu/versions"));
    QCOMPARE(last.host, QString("updates.korvane.invalid"));
    if (fetched)
        QCOMPARE(server.versionInfo()->value("trelleos/latest-version"), QString("0.0.160"));
    else
        QVERIFY(m_server->proxyChallenges() > 0);
    // Neither the configured password nor the wrong one from the last row may appear in any logged
    // message.
    if (!proxyPassword.isEmpty()) {
        for (const QString &message : std::as_const(g_messages)) {
            QVERIFY2(!message.contains(proxyPassword), qPrintable(message));
            QVERIFY2(!message.contains("guess"), qPrintable(message));
        }
    }
}

void TestUpdateServer::environmentNeverRoutes_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("value"); // empty: a proxy that must not be asked
    QTest::addColumn<bool>("https");
    // The proxy of the "services" file is asked for every host.
    QTest::newRow("NO_PROXY for every host") << QByteArray("NO_PROXY") << QByteArray("*") << false;
    QTest::newRow("no_proxy for the update host")
        << QByteArray("no_proxy") << QByteArray("updates.korvane.invalid") << false;
    // Without one, no proxy at all.
    QTest::newRow("http_proxy") << QByteArray("http_proxy") << QByteArray() << false;
    QTest::newRow("ALL_PROXY") << QByteArray("ALL_PROXY") << QByteArray() << false;
    QTest::newRow("HTTPS_PROXY") << QByteArray("HTTPS_PROXY") << QByteArray() << true;
}

// The proxy of the "services" file is the only proxy setting: the environment's proxy
// variables never change where a request goes.
void TestUpdateServer::environmentNeverRoutes()
{
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, value);
    QFETCH(bool, https);
    const QByteArray catalogue = "[trelleos]\nlatest-version=0.0.160\n";
    QString base;
    std::unique_ptr<KvTestHttpServer> other;
    // A non-empty value is a NO_PROXY style entry: the services proxy must still carry the
    // request.
    if (!value.isEmpty()) {
        // The update host is known only to the proxy of the "services" file.
        QVERIFY(m_server->putFile("/updates/eu/versions", catalogue));
        m_server->setProxyMode(true);
        QFile file(m_services);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("proxy_hostname=127.0.0.1\nproxy_port=" + QByteArray::number(m_server->port()) +
                   "\n");
        file.close();
        applyProxySettings();
        base = "http://updates.korvane.invalid/updates/eu";
    } else {
        // The environment names a proxy that takes any request; the update server is asked
        // directly.
        if (https && !QSslSocket::supportsSsl())
            QSKIP("No TLS backend");
        other = std::make_unique<KvTestHttpServer>(m_root.path());
        QVERIFY(other->listen());
        other->setProxyMode(true);
        // The environment variable gets the decoy proxy's own URL, so any request routed through
        // it would be recorded there.
        value = other->baseUrl().toLatin1();
        if (https) {
            // For HTTPS the update server becomes a TLS server, and the test CA file lets the
            // client accept its certificate.
            m_server = std::make_unique<KvTestHttpServer>(m_root.path());
            m_server->setHttps(true);
            QVERIFY(m_server->listen());
            setNetworkCaFile(KvTestHttpServer::testCaFile());
        }
        QVERIFY(m_server->putFile("/updates/eu/versions", catalogue));
        base = m_server->baseUrl() + "/updates/eu";
    }
    // Set after all setup and before the server object is built, so the variable is already in the
    // environment when the fetch runs.
    qputenv(variable.constData(), value);

    kvUpdateServer server(base, "versions");
    QSignalSpy updated(&server, &kvUpdateServer::versionInfoUpdated);
    QSignalSpy failed(&server, &kvUpdateServer::connectionError);
    server.fetch();
    QTRY_VERIFY_WITH_TIMEOUT(updated.count() + failed.count() == 1, Timeout);
    QCOMPARE(updated.count(), 1);
    QCOMPARE(server.versionInfo()->value("trelleos/latest-version"), QString("0.0.160"));
    // Only m_server served the catalogue, and it was asked exactly once.
    QCOMPARE(m_server->requestedPaths(), QStringList{"/updates/eu/versions"});
    if (other)
        QCOMPARE(other->requests().size(), 0);
    else
        QCOMPARE(m_server->requests().last().target,
                 QByteArray("http://updates.korvane.invalid/updates/eu/versions"));
}

KV_TEST_MAIN(TestUpdateServer)
#include "tst_kvupdateserver.moc"
