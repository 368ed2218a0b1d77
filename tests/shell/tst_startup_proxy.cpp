// Where update requests go after the window's own start-up, with the environment naming a
// proxy. Nothing in this program sets the application proxy but the window: Qt's default then
// stands until the window replaces it, as it does in the application. The row whose "services"
// file names a proxy comes last, so that no row before it finds a proxy some other row set.
#include "devicepanels/kvupdateserver.h"
#include "devicepanels/updateservices.h"
#include "shell/korvanedesktop.h"
#include "support/fifotrap.h"
#include "support/kvtesthttpserver.h"
#include "support/kvtestmain.h"
#include "support/windowsetup.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>
#include <optional>

using namespace kvtest;

namespace {

constexpr int Timeout = 30000;

constexpr const char *ProxyVariables[] = {"http_proxy", "HTTP_PROXY", "no_proxy", "NO_PROXY"};

const QByteArray Catalogue = "[trelleos]\nlatest-version=0.0.160\n";

} // namespace

class TestStartupProxy : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void onlyTheServicesProxy_data();
    void onlyTheServicesProxy();

private:
    QTemporaryDir m_root;
};

void TestStartupProxy::initTestCase()
{
    QVERIFY(m_root.isValid());
}

// The environment only: the proxy is what the code under test sets.
void TestStartupProxy::cleanup()
{
    for (const char *name : ProxyVariables)
        qunsetenv(name);
    setServicesFilePath({});
}

void TestStartupProxy::onlyTheServicesProxy_data()
{
    QTest::addColumn<QByteArray>("variables"); // "name=value;...", PROXY for the proxy's address
    QTest::addColumn<QString>("services");     // what the "services" file is
    QTest::addColumn<bool>("viaProxy");
    QTest::newRow("http_proxy") << QByteArray("http_proxy=PROXY") << "none" << false;
    QTest::newRow("HTTP_PROXY") << QByteArray("HTTP_PROXY=PROXY") << "none" << false;
    QTest::newRow("http_proxy and no_proxy")
        << QByteArray("http_proxy=PROXY;no_proxy=127.0.0.1") << "none" << false;
    QTest::newRow("services without a proxy")
        << QByteArray("http_proxy=PROXY") << "no proxy named" << false;
    // A "services" file that is not read names no proxy either.
    QTest::newRow("services a FIFO") << QByteArray("http_proxy=PROXY") << "fifo" << false;
    QTest::newRow("services over 64 KiB") << QByteArray("http_proxy=PROXY") << "too large" << false;
    QTest::newRow("services binary") << QByteArray("http_proxy=PROXY") << "binary" << false;
    QTest::newRow("services /dev/zero") << QByteArray("http_proxy=PROXY") << "/dev/zero" << false;
    // Last: see above.
    QTest::newRow("services names the proxy")
        << QByteArray("http_proxy=PROXY;no_proxy=*") << "proxy named" << true;
}

void TestStartupProxy::onlyTheServicesProxy()
{
    QFETCH(QByteArray, variables);
    QFETCH(QString, services);
    QFETCH(bool, viaProxy);

    KvTestHttpServer server(m_root.path());
    QVERIFY(server.listen());
    QVERIFY(server.putFile("/updates/eu/versions", Catalogue));
    // Takes any request, as a proxy would: a request sent there would still succeed.
    KvTestHttpServer proxy(m_root.path());
    proxy.setProxyMode(true);
    QVERIFY(proxy.listen());
    const QByteArray proxyAddress = proxy.baseUrl().toLatin1();
    for (const QByteArray &variable : variables.split(';')) {
        const QList<QByteArray> nameValue = variable.split('=');
        qputenv(nameValue.at(0).constData(),
                QByteArray(nameValue.at(1)).replace("PROXY", proxyAddress));
    }

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QString path = folder.filePath("services");
    std::optional<FifoTrap> fifo;
    const QByteArray proxyKeys =
        "proxy_hostname=127.0.0.1\nproxy_port=" + QByteArray::number(proxy.port()) + "\n";
    if (services == "no proxy named") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("updatepath=" + server.baseUrl().toUtf8() + "/updates\n");
    } else if (services == "fifo") {
        fifo.emplace(path);
        QVERIFY(fifo->isValid());
    } else if (services == "too large") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(proxyKeys), proxyKeys.size());
        QVERIFY(file.resize(64 * 1024 + 1));
    } else if (services == "binary") {
        QByteArray bytes(4096, '\0');
        QRandomGenerator random(55);
        for (char &byte : bytes)
            byte = char(random.bounded(256));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    } else if (services == "/dev/zero") {
        path = services;
    } else if (services == "proxy named") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(proxyKeys);
    }

    settingsOfReturningUser();
    KorvaneDesktopSetup setup = simulatedWindowSetup();
    setup.servicesFile = path;
    const auto window = std::make_unique<KorvaneDesktop>(nullptr, std::move(setup));
    if (fifo)
        QVERIFY(!fifo->readerWasBlocked());

    kvUpdateServer client(server.baseUrl() + "/updates/eu", "versions");
    QSignalSpy updated(&client, &kvUpdateServer::versionInfoUpdated);
    QSignalSpy failed(&client, &kvUpdateServer::connectionError);
    client.fetch();
    QTRY_VERIFY_WITH_TIMEOUT(updated.count() + failed.count() == 1, Timeout);
    QCOMPARE(updated.count(), 1);
    QCOMPARE(client.versionInfo()->value("trelleos/latest-version"), QString("0.0.160"));
    if (viaProxy) {
        QCOMPARE(proxy.requests().size(), 1);
        QCOMPARE(proxy.requests().first().target,
                 (server.baseUrl() + "/updates/eu/versions").toLatin1());
        QCOMPARE(server.requests().size(), 0);
    } else {
        QCOMPARE(proxy.requests().size(), 0);
        QCOMPARE(server.requestedPaths(), QStringList{"/updates/eu/versions"});
    }
}

KV_TEST_MAIN(TestStartupProxy)
#include "tst_startup_proxy.moc"
