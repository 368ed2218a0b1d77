// Whatever an update server sends, and anyone on the path of its plain http, each fetch of the
// update dialogs ends soon as the failure the user is told about, while the process holds no
// more than for a valid answer and the window keeps answering. The server runs in a process of
// its own, so the memory figures are the client's alone.
#include "devicepanels/kvservertransfer.h"
#include "devicepanels/updateservices.h"
#include "support/eventloopgaps.h"
#include "support/kvtesthttpserver.h"
#include "support/kvtestmain.h"
#include "support/kvtestserverprocess.h"
#include "support/updateflows.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

using namespace kvtest;
using namespace kvtest::updateflows;

class TestServerBounds : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void hostileAnswersEndWithinBounds_data();
    void hostileAnswersEndWithinBounds();

private:
    // Points the dialogs at the site under prefix of the server process.
    void useSite(const QString &prefix);

    QTemporaryDir m_www;
    // One process for every row, each row's site under a prefix of its own: a process started
    // per row would spend more time starting than the row takes.
    std::unique_ptr<KvTestServerProcess> m_server;
};

namespace {

// A figure of /proc/self/status in bytes ("VmHWM", "VmRSS").
qint64 memoryFigure(const char *name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(name) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

// Starts the peak (VmHWM) again from what the process holds now.
bool resetMemoryPeak()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    return file.open(QIODevice::WriteOnly) && file.write("5") == 1;
}

// Answers that a hostile server (or anyone on the plain-http path) may send. The first ones
// end at libcurl's own bounds, however long the deadline; the others at the deadline or the
// least rate.
struct HostileAnswer
{
    const char *name;
    KvTestHttpServer::Script script;
    bool atBounds;            // ends at once, not at a deadline
    bool everyClient = false; // asked of every fetch, though it waits for a deadline
};

QList<HostileAnswer> hostileAnswers()
{
    // The server repeats a unit as fast as it is taken; a short one keeps its arguments short.
    const QByteArray filler(1024, 'x');
    return {
        {"401, endless body",
         {"HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"kv\"\r\n"
          "Connection: close\r\n\r\n",
          filler},
         true},
        {"407, endless body",
         {"HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic "
          "realm=\"kv\"\r\nConnection: close\r\n\r\n",
          filler},
         true},
        {"401, 4 GiB announced",
         {"HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"kv\"\r\n"
          "Content-Length: 4294967296\r\n\r\n",
          filler},
         true},
        {"401, chunked without end",
         {"HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"kv\"\r\n"
          "Transfer-Encoding: chunked\r\n\r\n",
          "400\r\n" + filler + "\r\n"},
         true},
        {"endless header line", {"HTTP/1.1 200 OK\r\nX-Filler: ", filler}, true},
        {"endless header lines",
         {"HTTP/1.1 200 OK\r\n", "X-Filler: xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\r\n"},
         true},
        {"endless chunk-size line",
         {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1", QByteArray(4096, '0')},
         true},
        // Skipped as it comes, held nowhere; not body, so below the least rate.
        {"endless chunk extension",
         {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1;", filler},
         false},
        {"endless status line", {"HTTP/1.1 200 ", filler}, true},
        {"status, then silence", {"HTTP/1.1 200 OK\r\n", {}}, false},
        {"headers trickled", {"HTTP/1.1 200 OK\r\n", "X", 500}, false},
        {"status line trickled", {"HTTP/1.1 200 O", "K", 500}, false},
        // A header line that looks like a status line is a header line: the redirect's body,
        // which libcurl reads to its end before it follows, stays under the deadline ...
        {"redirect with a status-like header, endless body",
         {"HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nHTTP/1.1 200 OK: x\r\n"
          "Transfer-Encoding: chunked\r\n\r\n",
          "400\r\n" + filler + "\r\n"},
         false,
         true},
        // ... and a redirect that leads nowhere is not an answer of 200.
        {"redirect without Location, with a status-like header",
         {"HTTP/1.1 302 Found\r\nHTTP/1.1 200 OK: x\r\nContent-Length: 11\r\n\r\nhello world", {}},
         true},
        // Each burst holds far more than a window needs and lifts an average over a few seconds
        // above the least rate until the next one; a window of silence lies between them.
        {"bursts a window apart",
         {"HTTP/1.1 200 OK\r\n\r\n" + QByteArray(6 * 1024, 'b'), QByteArray(6 * 1024, 'b'), 6500},
         false},
    };
}

// More redirects than are followed, each answered just before the first window ended.
constexpr char RedirectChain[] = "redirects, each just inside the deadline";
constexpr int ChainLength = 50;

struct Row
{
    QString place;
    QString answer;
};

QList<Row> rows()
{
    const QStringList places{"device catalogue",     "device release notes", "licence",
                             "device package",       "desktop catalogue",    "desktop package",
                             "desktop release notes"};
    // Every client shares the deadline and the least rate; the answers that wait for them run
    // for a catalogue and a package, the redirect chain (which restarted the wait) for all.
    const QStringList waiting{"device catalogue", "desktop package"};
    QList<Row> list;
    for (const QString &place : places) {
        for (const HostileAnswer &answer : hostileAnswers()) {
            if (answer.atBounds || answer.everyClient || waiting.contains(place))
                list.append({place, QString::fromLatin1(answer.name)});
        }
        list.append({place, QString::fromLatin1(RedirectChain)});
    }
    return list;
}

QString prefixOf(int row)
{
    return QStringLiteral("/row%1").arg(row);
}

} // namespace

void TestServerBounds::initTestCase()
{
    QVERIFY(m_www.isValid());
    setServicesFilePath(m_www.filePath("services"));
    KvTestHttpServer site(m_www.path()); // writes the files, serves nothing
    m_server = std::make_unique<KvTestServerProcess>(m_www.path());
    const QByteArray text = "<p>Release notes and licence</p>";
    const QList<Row> all = rows();
    for (int i = 0; i < all.size(); ++i) {
        const QString prefix = prefixOf(i);
        const QString path = prefix + updatePlacePaths().value(all.at(i).place);
        // A package is offered without a licence to agree to: Load fetches it at once.
        QVERIFY(site.putFile(prefix + CataloguePath,
                             path.endsWith(PackagePath)
                                 ? CatalogueWithoutLicence
                                 : CatalogueWithoutLicence + "license=%1/licenses/wen.html\n"));
        QVERIFY(site.putFile(prefix + DesktopCataloguePath,
                             "[desktop_linux]\nlatest-version=9.0.0\npath=%1/desktop/setup.zip\n"
                             "release_notes=%1/desktop/notes.html\n"));
        QVERIFY(site.putFile(prefix + NotesPath, text));
        QVERIFY(site.putFile(prefix + LicencePath, text));
        QVERIFY(site.putFile(prefix + DesktopNotesPath, text));
        QVERIFY(site.putFile(prefix + PackagePath, "PK"));
        if (all.at(i).answer == QLatin1String(RedirectChain)) {
            const QString hop = prefix + QStringLiteral("/chain/%1");
            m_server->addRedirect(path, hop.arg(1));
            for (int h = 1; h < ChainLength; ++h)
                m_server->addRedirect(hop.arg(h), hop.arg(h + 1));
            m_server->addRedirect(hop.arg(ChainLength), path);
            continue;
        }
        for (const HostileAnswer &hostile : hostileAnswers()) {
            if (all.at(i).answer == QLatin1String(hostile.name))
                m_server->setScript(path, hostile.script);
        }
    }
    // Just before the shortened deadline of 2 s ends.
    m_server->setRedirectDelay(1500);
    QVERIFY(m_server->start());
    // What the process sets up once (the TLS library, the dialogs' resources) is not an
    // answer's: one failed fetch of each dialog comes first, from a site without files.
    useSite(QStringLiteral("/nothing"));
    expectUpdateFailureTold(QStringLiteral("device catalogue"), [] { return false; });
    expectUpdateFailureTold(QStringLiteral("desktop catalogue"), [] { return false; });
}

void TestServerBounds::cleanup()
{
    setNetworkTransferTimeout(kvDefaultTransferTimeoutMs);
    setNetworkLeastRate(kvDefaultLeastRate);
}

void TestServerBounds::useSite(const QString &prefix)
{
    QFile services(m_www.filePath("services"));
    QVERIFY(services.open(QIODevice::WriteOnly | QIODevice::Truncate));
    services.write("updatepath=" + m_server->baseUrl().toLatin1() + prefix.toLatin1() +
                   "/updates\n");
}

void TestServerBounds::hostileAnswersEndWithinBounds_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("row");
    const QList<Row> all = rows();
    for (int i = 0; i < all.size(); ++i) {
        QTest::addRow("%s, %s", qPrintable(all.at(i).place), qPrintable(all.at(i).answer))
            << all.at(i).place << all.at(i).answer << i;
    }
}

// Whatever the server sends, each fetch ends as the failure the user is told about, soon: at
// libcurl's bounds for what can't be a valid answer, at the deadline for an answer that never
// gets to a status of 200, at the least rate for one that stalls after it. Meanwhile the
// process holds no more than it would for a valid answer (the server runs in a process of its
// own, so only the client is counted) and the window keeps answering.
void TestServerBounds::hostileAnswersEndWithinBounds()
{
    QFETCH(QString, place);
    QFETCH(QString, answer);
    QFETCH(int, row);
    useSite(prefixOf(row));
    bool atBounds = false;
    for (const HostileAnswer &hostile : hostileAnswers()) {
        if (answer == QLatin1String(hostile.name))
            atBounds = hostile.atBounds;
    }
    // Bounds hold at once, however long the deadline and the window of the least rate are;
    // the rest end at a deadline and a window shortened for the test.
    setNetworkTransferTimeout(atBounds ? kvDefaultTransferTimeoutMs : 2000);
    setNetworkLeastRate(atBounds ? kvDefaultLeastRate : kvLeastRate{1024, 2000});

    kvtest::EventLoopGaps gaps;
    gaps.start();
    QVERIFY(resetMemoryPeak());
    const qint64 before = memoryFigure("VmRSS");
    expectUpdateFailureTold(
        place, [] { return false; }, 10000);
    const qint64 gained = memoryFigure("VmHWM") - before;
    const qint64 longestGap = gaps.longest();
    QVERIFY2(gained < 16 * 1024 * 1024, qPrintable(QString::number(gained)));
    QVERIFY2(longestGap < 5000, qPrintable(QString::number(longestGap)));
}

KV_TEST_MAIN(TestServerBounds)
#include "tst_server_bounds.moc"
