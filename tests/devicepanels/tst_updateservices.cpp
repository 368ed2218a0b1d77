/*
 * Tests the update-service helpers. These cover finding the services file and reading proxy
 * settings from it into the application-wide proxy, choosing the update base URL and region folder
 * from three stored answers, comparing version texts, and checking download URLs and file names.
 * init gives each test function its own services file path in one shared temporary directory and
 * clears QSettings. cleanup restores the default path and turns the application proxy off, so no
 * test leaves state for the next. Each `_data` table feeds the function of the same name through
 * QFETCH and QTEST.
 */
#include "devicepanels/updateservices.h"
#include "support/fifotrap.h"
#include "support/kvtestmain.h"

#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// Truncate replaces any earlier contents. A failing QVERIFY here returns only from this helper, so
// the calling test keeps running and fails on its later checks.
void writeServices(const QString &path, const QByteArray &text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// Bits 0, 1 and 2 of the mask become three boolean settings. For example, mask 2 stores false,
// true, false, and currentRegionMask is expected to rebuild 2 from them.
void setRegionAnswers(int mask)
{
    QSettings settings;
    settings.setValue("korvanedesktop_regionq1", bool(mask & 1));
    settings.setValue("korvanedesktop_regionq2", bool(mask & 2));
    settings.setValue("korvanedesktop_regionq3", bool(mask & 4));
}

} // namespace

class TestUpdateServices : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void servicesFileBesideProgram();
    void proxyFromServicesFile_data();
    void proxyFromServicesFile();
    void noProxyWithoutHost();
    void baseUrlWithoutServicesFile();
    void updatePathReplacesBuiltIn();
    void servicesFileNotReadUnlessPlain_data();
    void servicesFileNotReadUnlessPlain();
    void regionFolderFromAnswers_data();
    void regionFolderFromAnswers();
    void regionUrlUsesUpdatePath();
    void newerThanApplication_data();
    void newerThanApplication();
    void versionLessTable_data();
    void versionLessTable();
    void belowRequiredTable_data();
    void belowRequiredTable();
    void fetchableUrls_data();
    void fetchableUrls();
    void fileNameOfUrl_data();
    void fileNameOfUrl();
    void safeDownloadNames_data();
    void safeDownloadNames();

private:
    // One directory serves every test function; each function gets its own file name inside it.
    QTemporaryDir m_dir;
    QString m_services;
};

void TestUpdateServices::init()
{
    QVERIFY(m_dir.isValid());
    // The file name carries the test function name. Removing it first means a test starts with no
    // services file unless it writes one, which the "no file" row relies on.
    m_services = m_dir.filePath(QStringLiteral("services-%1").arg(QTest::currentTestFunction()));
    QFile::remove(m_services);
    setServicesFilePath(m_services);
    // Drops region answers left by an earlier test, so the stored mask starts at 0.
    QSettings().clear();
}

void TestUpdateServices::cleanup()
{
    // An empty path brings back the default lookup beside the program. The proxy is reset because
    // applyProxySettings changes it for the whole application.
    setServicesFilePath({});
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

void TestUpdateServices::servicesFileBesideProgram()
{
    setServicesFilePath({});
    // With no path set, the lookup falls back to a file named "services" in the application
    // directory.
    QCOMPARE(servicesFilePath(), QCoreApplication::applicationDirPath() + "/services");
}

void TestUpdateServices::proxyFromServicesFile_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("refused"); // the port, with a line in the diagnostic output
    QTest::newRow("no file") << QByteArray() << int(QNetworkProxy::NoProxy) << "" << 0 << ""
                             << "" << false;
    // A port without a hostname gives no proxy at all, not a proxy with an empty host.
    QTest::newRow("port but no host")
        << QByteArray("proxy_port=8080\n") << int(QNetworkProxy::NoProxy) << "" << 0 << ""
        << "" << false;
    // A hostname alone is enough for an HTTP proxy; the port stays 0.
    QTest::newRow("host only") << QByteArray("proxy_hostname=proxy.example\n")
                               << int(QNetworkProxy::HttpProxy) << "proxy.example" << 0 << ""
                               << "" << false;
    QTest::newRow("with credentials")
        << QByteArray("proxy_hostname=10.0.0.1\nproxy_port=3128\nproxy_username=alice\n"
                      "proxy_password=s3cret\n")
        << int(QNetworkProxy::HttpProxy) << "10.0.0.1" << 3128 << "alice"
        << "s3cret" << false;
    // 65535 is the largest port taken as is.
    QTest::newRow("highest port") << QByteArray("proxy_hostname=p\nproxy_port=65535\n")
                                  << int(QNetworkProxy::HttpProxy) << "p" << 65535 << ""
                                  << "" << false;
    // A port that is not a plain number from 1 to 65535 is refused, never cut to 16 bits.
    for (const char *port : {"eighty", "0x50", "8080,", "-1", "+80", "65616", "0", "4294967376"}) {
        // Every row expects host p, port 0 and the warning. 65616 and 4294967376 would both become
        // 80 if truncated, since 65616 − 65536 = 80 and 4294967376 − 2^32 = 80. "0x50" and "+80"
        // are other spellings of 80 that are not plain digits.
        QTest::addRow("port %s", port) << "proxy_hostname=p\nproxy_port=" + QByteArray(port) + "\n"
                                       << int(QNetworkProxy::HttpProxy) << "p" << 0 << ""
                                       << "" << true;
    }
    // What QSettings would read as a byte array and the int 3128 is text; "@@" is one "@".
    QTest::newRow("typed values are text")
        << QByteArray("proxy_hostname=@ByteArray(p)\nproxy_port=@Variant(\\0\\0\\0\\x2\\0\\0\\f8)\n"
                      "proxy_username=@@alice\nproxy_password=\"@String(pw)\"\n")
        << int(QNetworkProxy::HttpProxy) << "@ByteArray(p)" << 0 << "@alice"
        << "@String(pw)" << true;
}

void TestUpdateServices::proxyFromServicesFile()
{
    QFETCH(QByteArray, text);
    QFETCH(int, type);
    QFETCH(bool, refused);
    // The "no file" row has empty text, so nothing is written and init has already removed the
    // file.
    if (!text.isEmpty())
        writeServices(m_services, text);
    if (refused)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("proxy_port .* 1 to 65535"));
    applyProxySettings();
    const QNetworkProxy proxy = QNetworkProxy::applicationProxy();
    QCOMPARE(int(proxy.type()), type);
    // Without a proxy, the host, port and credential columns are not compared.
    if (type == QNetworkProxy::NoProxy)
        return;
    QTEST(proxy.hostName(), "host");
    QTEST(int(proxy.port()), "port");
    QTEST(proxy.user(), "user");
    QTEST(proxy.password(), "password");
}

// A file without a proxy host sets no proxy: whatever stood before goes.
void TestUpdateServices::noProxyWithoutHost()
{
    // A SOCKS5 proxy is set first to show that reading the file replaces it rather than leaving it
    // in place.
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::Socks5Proxy, "other.example", 1080));
    writeServices(m_services, "updatepath=http://x.invalid\n");
    applyProxySettings();
    QCOMPARE(int(QNetworkProxy::applicationProxy().type()), int(QNetworkProxy::NoProxy));
}

void TestUpdateServices::baseUrlWithoutServicesFile()
{
    // With no services file, the built-in URL is used. The region variant appends "/eu" because
    // the cleared settings give mask 0.
    QCOMPARE(updateBaseUrl(false), QString::fromLatin1(kvBuiltInUpdateUrl));
    QCOMPARE(updateBaseUrl(true), QString::fromLatin1(kvBuiltInUpdateUrl) + "/eu");
    // The built-in host sits under the reserved ".invalid" domain, so tests never reach a real
    // server.
    QVERIFY(QUrl(kvBuiltInUpdateUrl).host().endsWith(".invalid"));
    QCOMPARE(QUrl(kvBuiltInUpdateUrl).path(), QString("/updates"));
}

void TestUpdateServices::updatePathReplacesBuiltIn()
{
    writeServices(m_services, "updatepath=http://mirror.example/up/\n");
    // The file's updatepath wins over the default passed in.
    QCOMPARE(updatePath("http://default"), QString("http://mirror.example/up/"));
    QCOMPARE(updateBaseUrl(false), QString("http://mirror.example/up/"));
    // Mask 2 selects the "nl" folder.
    setRegionAnswers(2);
    // Used as written: a trailing slash is not corrected.
    QCOMPARE(updateBaseUrl(true), QString("http://mirror.example/up//nl"));
}

// A "services" file that is a FIFO (a read would wait for a writer), a device or far larger
// than its few keys is not read: no proxy, the built-in update server.
void TestUpdateServices::servicesFileNotReadUnlessPlain_data()
{
    // Each row puts a different non-plain file at the services path.
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("link to a FIFO") << "link to fifo";
    QTest::newRow("link to a device") << "link to device";
    QTest::newRow("larger than 64 KiB") << "too large";
}

void TestUpdateServices::servicesFileNotReadUnlessPlain()
{
    QFETCH(QString, kind);
    // For "fifo", the FIFO itself is the services file; in the other rows it sits beside it, so a
    // link can point to it.
    const QString fifoPath = kind == "fifo" ? m_services : m_services + "-fifo";
    QFile::remove(fifoPath);
    // The trap is made in every row, so the readerWasBlocked check at the end shows that no read
    // waited on a FIFO.
    kvtest::FifoTrap fifo(fifoPath);
    QVERIFY(fifo.isValid());
    if (kind == "link to fifo") {
        QVERIFY(QFile::link(fifo.path(), m_services));
    } else if (kind == "link to device") {
        QVERIFY(QFile::link("/dev/null", m_services));
    } else if (kind == "too large") {
        // Its keys at the start, then a hole: costs no disk.
        QFile file(m_services);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray keys = "updatepath=http://mirror.example/up\nproxy_hostname=p\n";
        QCOMPARE(file.write(keys), keys.size());
        // 64 * 1024 + 1 = 65537 bytes, one over the limit. If this file were read, its keys would
        // select the mirror and proxy p, so the built-in URL shows it was skipped.
        QVERIFY(file.resize(64 * 1024 + 1));
    }

    applyProxySettings();
    // The base URL is fetched before the checks, so both the proxy read and the update-path read
    // are covered.
    const QString base = updateBaseUrl(false);
    QVERIFY(!fifo.readerWasBlocked());
    QCOMPARE(int(QNetworkProxy::applicationProxy().type()), int(QNetworkProxy::NoProxy));
    QCOMPARE(base, QString::fromLatin1(kvBuiltInUpdateUrl));
    // Both names are removed here; otherwise a link or FIFO would remain in the shared directory.
    QFile::remove(m_services);
    QFile::remove(fifoPath);
}

void TestUpdateServices::regionFolderFromAnswers_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<QString>("folder");
    // Indexed by mask: only mask 2 gives "nl", only mask 7 gives "uk", and every other mask falls
    // back to "eu".
    const char *folders[] = {"eu", "eu", "nl", "eu", "eu", "eu", "eu", "uk"};
    for (int mask = 0; mask < 8; ++mask)
        QTest::addRow("mask %d", mask) << mask << QString(folders[mask]);
}

void TestUpdateServices::regionFolderFromAnswers()
{
    QFETCH(int, mask);
    QFETCH(QString, folder);
    setRegionAnswers(mask);
    QCOMPARE(currentRegionMask(), mask);
    QCOMPARE(regionName(mask), folder);
    QCOMPARE(updateBaseUrl(true), QString::fromLatin1(kvBuiltInUpdateUrl) + "/" + folder);
}

void TestUpdateServices::regionUrlUsesUpdatePath()
{
    // With no services file, the region folder is appended to the given base: 7 gives "/uk".
    QCOMPARE(regionUrl("http://a.invalid/updates", 7), QString("http://a.invalid/updates/uk"));
    writeServices(m_services, "updatepath=http://b.invalid/u\n");
    // Once the file names an updatepath, it replaces the base passed in, and the folder is
    // appended to it.
    QCOMPARE(regionUrl("http://a.invalid/updates", 2), QString("http://b.invalid/u/nl"));
}

void TestUpdateServices::newerThanApplication_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("newer");
    QTest::newRow("2.2.3") << "2.2.3" << true;
    QTest::newRow("2.3") << "2.3" << true;
    QTest::newRow("10.0.0") << "10.0.0" << true;
    QTest::newRow("2.2.2") << "2.2.2" << false;
    QTest::newRow("2.2") << "2.2" << false;
    QTest::newRow("1.9.9") << "1.9.9" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("fourth part ignored") << "2.2.2.5" << false;
    QTest::newRow("non-numeric part is 0") << "2.x.5" << false;
    QTest::newRow("3") << "3" << true;
}

void TestUpdateServices::newerThanApplication()
{
    QFETCH(QString, version);
    QTEST(isNewerVersion(version), "newer");
}

void TestUpdateServices::versionLessTable_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("offered");
    QTest::addColumn<bool>("less");
    // An empty current version gives false here, whereas isBelowRequired counts an empty current
    // as 0.0.0.
    QTest::newRow("empty current") << ""
                                   << "1.0.0" << false;
    QTest::newRow("missing part is 0") << "1.2"
                                       << "1.2.0" << false;
    QTest::newRow("numeric, not text") << "1.2.3"
                                       << "1.10.0" << true;
    QTest::newRow("empty offered") << "1.2.3"
                                   << "" << false;
    // Parts compare as numbers, so "03" is 3 and is less than 4.
    QTest::newRow("padded build") << "1.2.03"
                                  << "1.2.4" << true;
    QTest::newRow("equal padded") << "1.2.03"
                                  << "1.2.3" << false;
    QTest::newRow("major wins") << "2.0.0"
                                << "1.99.99" << false;
    QTest::newRow("short offered") << "0.9.9"
                                   << "1" << true;
}

void TestUpdateServices::versionLessTable()
{
    QFETCH(QString, current);
    QFETCH(QString, offered);
    QTEST(versionLess(current, offered), "less");
}

void TestUpdateServices::belowRequiredTable_data()
{
    QTest::addColumn<QString>("required");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("below");
    // An empty requirement is never above any current version.
    QTest::newRow("empty requirement") << ""
                                       << "0.0.0" << false;
    QTest::newRow("2.0 vs 1.9.9") << "2.0"
                                  << "1.9.9" << true;
    QTest::newRow("2.0 vs 2.0.0") << "2.0"
                                  << "2.0.0" << false;
    QTest::newRow("empty current is 0.0.0") << "0.1"
                                            << "" << true;
    QTest::newRow("hardware text") << "2.0"
                                   << "1.5" << true;
    QTest::newRow("1.5.0 vs 1.4.09") << "1.5.0"
                                     << "1.4.09" << true;
}

void TestUpdateServices::belowRequiredTable()
{
    QFETCH(QString, required);
    QFETCH(QString, current);
    QTEST(isBelowRequired(required, current), "below");
}

void TestUpdateServices::fetchableUrls_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("fetchable");
    // Only http and https with a host are fetchable; the scheme is matched regardless of case.
    QTest::newRow("http") << "http://host/a.zip" << true;
    QTest::newRow("https") << "https://host/a.zip" << true;
    QTest::newRow("upper case scheme") << "HTTP://host/a.zip" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("ftp") << "ftp://host/a.zip" << false;
    QTest::newRow("relative") << "a.zip" << false;
    QTest::newRow("no host") << "http:///a.zip" << false;
    QTest::newRow("empty") << "" << false;
}

void TestUpdateServices::fetchableUrls()
{
    QFETCH(QString, url);
    QTEST(isFetchableUrl(QUrl(url)), "fetchable");
}

void TestUpdateServices::fileNameOfUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("name");
    // The name is the last segment after "/" or "\". The query is dropped, and an encoded "%2F"
    // counts as a separator, so "a%2F..%2Fb.zip" gives "b.zip". A trailing slash gives an empty
    // name.
    QTest::newRow("plain") << "http://h/updates/eu/pkg/kos_2.1.zip"
                           << "kos_2.1.zip";
    QTest::newRow("query dropped") << "http://h/notes/a.html?lang=nl"
                                   << "a.html";
    QTest::newRow("backslash") << "http://h/x\\y.html"
                               << "y.html";
    QTest::newRow("encoded separator") << "http://h/a%2F..%2Fb.zip"
                                       << "b.zip";
    QTest::newRow("folder") << "http://h/notes/"
                            << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestUpdateServices::fileNameOfUrl()
{
    QFETCH(QString, url);
    QTEST(urlFileName(url), "name");
}

void TestUpdateServices::safeDownloadNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("safe");
    // Only the last component after "/" or "\" is kept. An empty result, ".", "..", a name holding
    // ":" or a control character all give an empty name. Dots inside a name are kept.
    QTest::newRow("plain") << "a.zip"
                           << "a.zip";
    QTest::newRow("path reduced") << "../../etc/passwd"
                                  << "passwd";
    QTest::newRow("backslash path") << "..\\..\\x.dll"
                                    << "x.dll";
    QTest::newRow("absolute") << "/tmp/x"
                              << "x";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("dot") << "."
                         << "";
    QTest::newRow("dot dot") << ".."
                             << "";
    QTest::newRow("ends in dot dot") << "a/.."
                                     << "";
    QTest::newRow("trailing slash") << "a/"
                                    << "";
    QTest::newRow("drive prefix") << "C:evil.exe"
                                  << "";
    QTest::newRow("control character") << QString("a\nb") << "";
    QTest::newRow("dots inside") << "a..b"
                                 << "a..b";
}

void TestUpdateServices::safeDownloadNames()
{
    QFETCH(QString, name);
    QTEST(safeDownloadName(name), "safe");
}

KV_TEST_MAIN(TestUpdateServices)
#include "tst_updateservices.moc"
