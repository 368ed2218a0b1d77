// One GET on its own: what a caller of kvServerTransfer sees of the least rate, of cancel and
// delete while other transfers of the thread run, of a second start, of the certificates and of
// a failure's text.
#include "devicepanels/kvservertransfer.h"
#include "devicepanels/updateservices.h"
#include "support/kvtesthttpserver.h"
#include "support/kvtestmain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTemporaryDir>

#include <memory>

using namespace kvtest;

namespace {

// Generous: the machine may be loaded; what a test measures comes from its own clock.
constexpr int Timeout = 30000;

// One transfer whose body is collected.
struct Fetch
{
    Fetch()
        : transfer(std::make_unique<kvServerTransfer>())
        , finished(transfer.get(), &kvServerTransfer::finished)
    {}
    void start(const QString &url, int deadlineMs = kvDefaultTransferTimeoutMs)
    {
        transfer->start(
            QUrl(url), 1024 * 1024,
            [this](const char *data, qint64 size) {
                body.append(data, size);
                ++parts;
                return onPart ? onPart() : true;
            },
            deadlineMs);
    }
    kvServerTransfer::Result result() const { return transfer->result(); }

    std::unique_ptr<kvServerTransfer> transfer;
    QSignalSpy finished;
    QByteArray body;
    int parts = 0;
    std::function<bool()> onPart; // runs inside the sink
};

} // namespace

class TestServerTransfer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void statusFromTheFirstLineOnly_data();
    void statusFromTheFirstLineOnly();
    void leastRateHeldOverEveryWindow_data();
    void leastRateHeldOverEveryWindow();
    void cancelInsideTheSinkEndsAtOnce();
    void oneTransferGoingLeavesTheOthers_data();
    void oneTransferGoingLeavesTheOthers();
    void secondStartChangesNothing();
    void certificatesReadOnce();
    void failureToldForWhatItIs_data();
    void failureToldForWhatItIs();
    void noPlainRequestAfterHttps_data();
    void noPlainRequestAfterHttps();

private:
    QTemporaryDir m_root;
    std::unique_ptr<KvTestHttpServer> m_server;
    QString url(const QString &path) const { return m_server->baseUrl() + path; }
};

void TestServerTransfer::init()
{
    QVERIFY(m_root.isValid());
    m_server = std::make_unique<KvTestHttpServer>(m_root.path());
    QVERIFY(m_server->listen());
}

void TestServerTransfer::cleanup()
{
    m_server.reset();
    setNetworkLeastRate(kvDefaultLeastRate);
    setNetworkCaFile({});
}

void TestServerTransfer::statusFromTheFirstLineOnly_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<bool>("done");
    QTest::newRow("a 200 with a header line like an error's status")
        << QByteArray("HTTP/1.1 200 OK\r\nHTTP/1.1 404 Not Found: x\r\nContent-Length: 5\r\n\r\n"
                      "hello")
        << true;
    QTest::newRow("a 404 with a header line like a 200's status")
        << QByteArray("HTTP/1.1 404 Not Found\r\nHTTP/1.1 200 OK: x\r\nContent-Length: 5\r\n\r\n"
                      "hello")
        << false;
    QTest::newRow("an interim 100, then the 200")
        << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n"
                      "hello")
        << true;
    // The trailer comes after the redirect's body, before libcurl follows it: the status is
    // that of the answer from the new address.
    QTest::newRow("a redirect whose body ends in a trailer like a status")
        << QByteArray("HTTP/1.1 302 Found\r\nLocation: /moved\r\nTransfer-Encoding: chunked\r\n\r\n"
                      "3\r\nabc\r\n0\r\nHTTP/1.1 200 OK: x\r\n\r\n")
        << true;
    QTest::newRow("a status line with a four-digit status")
        << QByteArray("HTTP/1.1 2000 OK\r\nContent-Length: 5\r\n\r\nhello") << false;
}

// A response's status is its first line; a header line that merely begins like a status line
// is a header line, wherever it stands.
void TestServerTransfer::statusFromTheFirstLineOnly()
{
    QFETCH(QByteArray, head);
    QFETCH(bool, done);
    QVERIFY(m_server->putFile("/moved", "hello"));
    m_server->setScript("/answer", {head, {}});
    Fetch fetch;
    fetch.start(url("/answer"));
    QVERIFY(fetch.finished.wait(Timeout));
    QCOMPARE(fetch.result() == kvServerTransfer::Result::Done, done);
    QCOMPARE(fetch.body, done ? QByteArray("hello") : QByteArray());
}

void TestServerTransfer::leastRateHeldOverEveryWindow_data()
{
    QTest::addColumn<int>("burstBytes");
    QTest::addColumn<int>("intervalMs");
    QTest::addColumn<int>("length"); // announced; 0: none, the body has no end
    QTest::addColumn<bool>("done");
    // Every window of 3 s holds at least two bursts: more than it needs.
    QTest::newRow("bursts filling every window") << 2048 << 1000 << 12 * 1024 << true;
    // Far more than a window needs at once, then a silence longer than a window: less than
    // the least rate on the whole (878 B/s), though each burst lifts an average over a few
    // seconds above it until the next one.
    QTest::newRow("a burst, then a window of silence") << 6 * 1024 << 7000 << 0 << false;
}

// The least rate holds in every window after the status 200, not on an average: a server
// that sends in bursts with a window of silence between them is given up within two windows.
void TestServerTransfer::leastRateHeldOverEveryWindow()
{
    QFETCH(int, burstBytes);
    QFETCH(int, intervalMs);
    QFETCH(int, length);
    QFETCH(bool, done);
    constexpr int WindowMs = 3000;
    setNetworkLeastRate({1024, WindowMs});
    const QByteArray burst(burstBytes, 'b');
    QByteArray head = "HTTP/1.1 200 OK\r\n";
    if (length > 0)
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    m_server->setScript("/bursts", {head + "\r\n" + burst, burst, intervalMs});
    Fetch fetch;
    QElapsedTimer clock;
    clock.start();
    fetch.start(url("/bursts"));
    QVERIFY(fetch.finished.wait(Timeout));
    const qint64 took = clock.elapsed();
    if (done) {
        QCOMPARE(fetch.result(), kvServerTransfer::Result::Done);
        QCOMPARE(fetch.body.size(), length);
        return;
    }
    QCOMPARE(fetch.result(), kvServerTransfer::Result::Failed);
    QVERIFY2(took < 2 * WindowMs, qPrintable(QString::number(took)));
}

// A sink that cancels ends its transfer then and there, even when the server sends nothing
// more that would call into the transfer again.
void TestServerTransfer::cancelInsideTheSinkEndsAtOnce()
{
    m_server->setScript(
        "/stalls",
        {"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + QByteArray(1000, 's'), {}});
    Fetch fetch;
    fetch.onPart = [&fetch] {
        fetch.transfer->cancel();
        return true;
    };
    fetch.start(url("/stalls"));
    // Far below the deadline and the window of the least rate (30 s each).
    QVERIFY(fetch.finished.wait(10000));
    QCOMPARE(fetch.result(), kvServerTransfer::Result::Cancelled);
    QCOMPARE(fetch.parts, 1);
    QCOMPARE(fetch.body, QByteArray(1000, 's'));
}

void TestServerTransfer::oneTransferGoingLeavesTheOthers_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("deleted from the event loop") << "delete";
    QTest::newRow("deleted inside another's sink") << "delete inside";
    QTest::newRow("cancelled inside another's sink") << "cancel inside";
}

// The transfers of a thread share libcurl's handles: one that is deleted or cancelled at any
// moment, even inside a call that serves another, leaves the others as they were.
void TestServerTransfer::oneTransferGoingLeavesTheOthers()
{
    QFETCH(QString, how);
    QByteArray package(20000, '\0');
    for (int i = 0; i < package.size(); ++i)
        package[i] = char(i * 13);
    QVERIFY(m_server->putFile("/a.zip", package));
    QVERIFY(m_server->putFile("/b.zip", package));
    m_server->setMode(KvTestHttpServer::SlowBody);
    m_server->setSlowChunks(500, 20);

    auto going = std::make_unique<Fetch>();
    Fetch staying;
    QPointer<kvServerTransfer> goingTransfer = going->transfer.get();
    bool gone = false;
    if (how != "delete") {
        staying.onPart = [&] {
            if (!gone && going && going->parts > 0) {
                gone = true;
                if (how == "delete inside")
                    going->transfer.reset();
                else
                    going->transfer->cancel();
            }
            return true;
        };
    }
    going->start(url("/a.zip"));
    staying.start(url("/b.zip"));
    if (how == "delete") {
        QTRY_VERIFY_WITH_TIMEOUT(going->parts > 0 && staying.parts > 0, Timeout);
        going->transfer.reset();
        gone = true;
    }
    QVERIFY(staying.finished.wait(Timeout));
    QVERIFY(gone);
    QCOMPARE(staying.result(), kvServerTransfer::Result::Done);
    QCOMPARE(staying.body, package);
    if (how == "cancel inside") {
        QVERIFY(goingTransfer);
        QTRY_COMPARE_WITH_TIMEOUT(going->finished.count(), 1, Timeout);
        QCOMPARE(going->result(), kvServerTransfer::Result::Cancelled);
        QVERIFY(going->body.size() < package.size());
    } else {
        QVERIFY(!goingTransfer);
    }
}

// A transfer runs once: a second start() is a caller's mistake, logged, that neither fetches
// again nor ends the transfer a second time.
void TestServerTransfer::secondStartChangesNothing()
{
    QVERIFY(m_server->putFile("/one", "first"));
    QVERIFY(m_server->putFile("/two", "second"));
    Fetch fetch;
    fetch.start(url("/one"));
    QVERIFY(fetch.finished.wait(Timeout));
    QCOMPARE(fetch.result(), kvServerTransfer::Result::Done);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("started again"));
    fetch.start(url("/two"));
    // A finished() of the second start would be queued before this.
    bool later = false;
    QMetaObject::invokeMethod(
        this, [&later] { later = true; }, Qt::QueuedConnection);
    QTRY_VERIFY(later);
    QCOMPARE(fetch.finished.count(), 1);
    QCOMPARE(fetch.result(), kvServerTransfer::Result::Done);
    QCOMPARE(fetch.body, QByteArray("first"));
    QCOMPARE(m_server->requestedPaths(), QStringList{"/one"});
}

// The certificates are read once for the transfers of the thread, not for each https
// transfer: a second transfer, to another server, still verifies after the file is gone.
void TestServerTransfer::certificatesReadOnce()
{
    if (!QSslSocket::supportsSsl())
        QSKIP("No TLS backend");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString ca = folder.filePath("ca.pem");
    QVERIFY(QFile::copy(KvTestHttpServer::testCaFile(), ca));
    setNetworkCaFile(ca);
    KvTestHttpServer first(m_root.path());
    KvTestHttpServer second(m_root.path());
    for (KvTestHttpServer *server : {&first, &second}) {
        server->setHttps(true);
        QVERIFY(server->listen());
    }
    QVERIFY(first.putFile("/notes.html", "notes"));

    Fetch before;
    before.start(first.baseUrl() + "/notes.html");
    QVERIFY(before.finished.wait(Timeout));
    QCOMPARE(before.result(), kvServerTransfer::Result::Done);
    QVERIFY(QFile::remove(ca));

    Fetch after;
    after.start(second.baseUrl() + "/notes.html");
    QVERIFY(after.finished.wait(Timeout));
    QCOMPARE(after.transfer->errorText(), QString());
    QCOMPARE(after.result(), kvServerTransfer::Result::Done);
    QCOMPARE(after.body, QByteArray("notes"));
    QCOMPARE(second.requestedPaths(), QStringList{"/notes.html"});
}

void TestServerTransfer::failureToldForWhatItIs_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QString>("text");
    const QByteArray huge(300 * 1024, 'a');
    QTest::newRow("Location of 300 KiB") << "HTTP/1.1 302 Found\r\nLocation: /" + huge + "\r\n\r\n"
                                         << "a header line is longer than allowed";
    QTest::newRow("status line of 300 KiB") << "HTTP/1.1 200 " + huge + "\r\n\r\n"
                                            << "a header line is longer than allowed";
    QTest::newRow("header line of 300 KiB in a 200")
        << "HTTP/1.1 200 OK\r\nX-Filler: " + huge + "\r\n\r\n"
        << "a header line is longer than allowed";
}

// What the diagnostics say of a failed transfer names its cause, not a symptom of libcurl's.
void TestServerTransfer::failureToldForWhatItIs()
{
    QFETCH(QByteArray, head);
    QFETCH(QString, text);
    m_server->setScript("/answer", {head, {}});
    Fetch fetch;
    fetch.start(url("/answer"));
    QVERIFY(fetch.finished.wait(Timeout));
    QCOMPARE(fetch.result(), kvServerTransfer::Result::Failed);
    QCOMPARE(fetch.transfer->errorText(), text);
}

void TestServerTransfer::noPlainRequestAfterHttps_data()
{
    QTest::addColumn<QByteArray>("locations"); // PLAIN and SECURE stand for the servers' bases
    QTest::addColumn<bool>("secure");          // the redirect comes from the https server
    QTest::newRow("to http") << QByteArray("Location: PLAIN/leak?secret\r\n") << true;
    QTest::newRow("to http, then to https")
        << QByteArray("Location: PLAIN/leak?secret\r\nLocation: SECURE/final\r\n") << true;
    QTest::newRow("to http, then a folded line to https")
        << QByteArray("Location: PLAIN/leak?secret\r\n location: SECURE/final\r\n") << true;
    QTest::newRow("empty, then to http")
        << QByteArray("Location:\r\nLocation: PLAIN/leak?secret\r\n") << true;
    // Without https the address checked is the one followed all the same.
    QTest::newRow("plain: two addresses")
        << QByteArray("Location: PLAIN/leak?secret\r\nLocation: PLAIN/final\r\n") << false;
}

// Once a chain of redirects has reached https, no request leaves over plain http, however the
// redirect names its address.
void TestServerTransfer::noPlainRequestAfterHttps()
{
    QFETCH(QByteArray, locations);
    QFETCH(bool, secure);
    if (!QSslSocket::supportsSsl())
        QSKIP("No TLS backend");
    setNetworkCaFile(KvTestHttpServer::testCaFile());
    KvTestHttpServer https(m_root.path());
    https.setHttps(true);
    QVERIFY(https.listen());
    QVERIFY(m_server->putFile("/leak", "leaked"));
    QVERIFY(m_server->putFile("/final", "final"));
    locations.replace("PLAIN", m_server->baseUrl().toLatin1())
        .replace("SECURE", https.baseUrl().toLatin1());
    KvTestHttpServer &redirecting = secure ? https : *m_server;
    redirecting.setScript("/moved",
                          {"HTTP/1.1 302 Found\r\n" + locations + "Content-Length: 0\r\n\r\n", {}});
    m_server->addRedirect("/start", redirecting.baseUrl() + "/moved");

    Fetch fetch;
    fetch.start(url("/start"));
    QVERIFY(fetch.finished.wait(Timeout));
    QCOMPARE(fetch.result(), kvServerTransfer::Result::Failed);
    QCOMPARE(fetch.body, QByteArray());
    if (secure) {
        QCOMPARE(m_server->requestedPaths(), QStringList{"/start"});
        QCOMPARE(https.requestedPaths(), QStringList{"/moved"});
    } else {
        QCOMPARE(m_server->requestedPaths(), (QStringList{"/start", "/moved"}));
    }
}

KV_TEST_MAIN(TestServerTransfer)
#include "tst_kvservertransfer.moc"
