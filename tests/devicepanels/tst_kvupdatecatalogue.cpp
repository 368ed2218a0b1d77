#include "devicepanels/kvdownloadmanager.h"
#include "devicepanels/kvupdatecatalogue.h"
#include "devicepanels/kvupdateserver.h"
#include "devicepanels/updateservices.h"
#include "support/hostileini.h"
#include "support/kvtesthttpserver.h"
#include "support/kvtestmain.h"

#include <QDir>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

using namespace kvtest;

namespace {

constexpr char Base[] = "http://up.invalid/updates/nl";
constexpr int Timeout = 10000;

// A component record from its type, version text "a.b.c", hardware text "a.b" and byte 10.
ComponentRecord record(int type, const QString &version, const QString &hardware = "0.0",
                       int byte10 = 0)
{
    const QStringList v = version.split('.');
    const QStringList h = hardware.split('.');
    return ComponentRecord(type, quint8(v.value(0).toInt()), quint8(v.value(1).toInt()),
                           quint8(v.value(2).toInt()), quint8(h.value(0).toInt()),
                           quint8(h.value(1).toInt()), 0, quint8(byte10), ComponentId());
}

std::unique_ptr<kvTextIni> catalogue(const QByteArray &ini)
{
    return catalogueFromBody(ini);
}

QStringList titles(const kvUpdateCatalogue &c)
{
    QStringList list;
    for (const kvUpdateEntry &e : c.entries())
        list.append(e.title);
    return list;
}

// Byte 10 of a KOS record: revision code 7 (kos_qx02) plus its region bits.
constexpr int QxUk = 0x77;    // variant 0
constexpr int QxNl = 0x27;    // variant 1
constexpr int QxEu = 0x07;    // variant 2
constexpr int QxOther = 0x17; // variant 3

} // namespace

class TestUpdateCatalogue : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void moduleIds_data();
    void moduleIds();
    void offeredUpdates_data();
    void offeredUpdates();
    void resolution_data();
    void resolution();
    void entriesAndLicenceLists();
    void regionBaseFromSettings();
    void noCatalogueOffersNothing();
    void hostileValuesStayText_data();
    void hostileValuesStayText();
    void endToEnd();

private:
    QTemporaryDir m_tmp;
};

void TestUpdateCatalogue::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    qputenv("TMPDIR", m_tmp.path().toLocal8Bit());
}

void TestUpdateCatalogue::moduleIds_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("hardware");
    QTest::addColumn<int>("byte10");
    QTest::addColumn<QString>("module");
    QTest::newRow("KOS revision 1") << 1 << "2.0.0"
                                    << "0.0" << 0x06 << "kos_qx01";
    QTest::newRow("KOS revision 2") << 1 << "2.0.0"
                                    << "0.0" << 0x17 << "kos_qx02";
    QTest::newRow("KOS revision 3 by hardware") << 1 << "2.0.0"
                                                << "8.0" << 0 << "kos_qx03";
    QTest::newRow("KOS revision 4") << 1 << "1.5.0"
                                    << "0.0" << 0 << "";
    QTest::newRow("LM generation 0") << 2 << "1.9.0"
                                     << "0.0" << 0 << "lm1";
    QTest::newRow("LM generation 2") << 2 << "2.0.0"
                                     << "0.0" << 0 << "lm3";
    QTest::newRow("WEN") << 3 << "1.0.0"
                         << "0.0" << 0 << "wen";
    QTest::newRow("TU") << 4 << "1.0.0"
                        << "0.0" << 0 << "tu";
    QTest::newRow("Trelle") << 9 << "0.0.152"
                            << "0.0" << 0 << "trelleos";
    QTest::newRow("HZD") << 10 << "1.0.0"
                         << "0.0" << 0 << "hzd";
    QTest::newRow("ZRT") << 11 << "1.0.0"
                         << "0.0" << 0 << "zrt";
    QTest::newRow("speed-trap list") << 200 << "65.66.67"
                                     << "12.3" << 0 << "";
    QTest::newRow("sound set") << 201 << "1.0.0"
                               << "0.0" << 0 << "";
    QTest::newRow("unknown type") << 5 << "1.0.0"
                                  << "0.0" << 0 << "";
}

void TestUpdateCatalogue::moduleIds()
{
    QFETCH(int, type);
    QFETCH(QString, version);
    QFETCH(QString, hardware);
    QFETCH(int, byte10);
    QTEST(kvUpdateCatalogue::updateComponentKey(record(type, version, hardware, byte10)), "module");
}

void TestUpdateCatalogue::offeredUpdates_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("mask");
    QTest::addColumn<QList<int>>("types");
    QTest::addColumn<QStringList>("versions");
    QTest::addColumn<QList<int>>("byte10s");
    QTest::addColumn<QStringList>("offered");

    const QByteArray trelle = "[trelleos]\nlatest-version=0.0.160\ntitle=Trelle 0.0.160\n";
    QTest::newRow("current, wanted variant")
        << trelle << 2 << QList<int>{9} << QStringList{"0.0.160"} << QList<int>{1} << QStringList{};
    QTest::newRow("current, other variant")
        << trelle << 7 << QList<int>{9} << QStringList{"0.0.160"} << QList<int>{1}
        << QStringList{"Trelle 0.0.160"};
    QTest::newRow("older, wanted variant") << trelle << 2 << QList<int>{9} << QStringList{"0.0.159"}
                                           << QList<int>{1} << QStringList{"Trelle 0.0.160"};
    QTest::newRow("newer than catalogue")
        << trelle << 2 << QList<int>{9} << QStringList{"0.1.0"} << QList<int>{1} << QStringList{};

    const QByteArray kos = "[kos_qx02]\nlatest-version=2.1.12\ntitle=KOS 2.1.12\n";
    QTest::newRow("KOS uk for uk")
        << kos << 7 << QList<int>{1} << QStringList{"2.1.12"} << QList<int>{QxUk} << QStringList{};
    QTest::newRow("KOS eu for nl") << kos << 2 << QList<int>{1} << QStringList{"2.1.12"}
                                   << QList<int>{QxEu} << QStringList{"KOS 2.1.12"};
    QTest::newRow("KOS nl for nl")
        << kos << 2 << QList<int>{1} << QStringList{"2.1.12"} << QList<int>{QxNl} << QStringList{};
    QTest::newRow("KOS variant 3 always") << kos << 0 << QList<int>{1} << QStringList{"2.1.12"}
                                          << QList<int>{QxOther} << QStringList{"KOS 2.1.12"};
    QTest::newRow("KOS revision 4 not looked up")
        << kos << 0 << QList<int>{1} << QStringList{"1.5.0"} << QList<int>{0} << QStringList{};

    const QByteArray wen = "[wen]\nlatest-version=1.2.0\ntitle=WEN 1.2\n";
    QTest::newRow("module firmware ignores region")
        << wen << 7 << QList<int>{3} << QStringList{"1.2.0"} << QList<int>{0} << QStringList{};
    QTest::newRow("module firmware older") << wen << 7 << QList<int>{3} << QStringList{"1.1.9"}
                                           << QList<int>{0} << QStringList{"WEN 1.2"};

    QTest::newRow("no latest-version: not considered")
        << QByteArray("[zrt]\ntitle=ZRT\n") << 2 << QList<int>{11} << QStringList{"1.0.0"}
        << QList<int>{0x00} << QStringList{};
    QTest::newRow("no title: nothing")
        << QByteArray("[zrt]\nlatest-version=9.0.0\n") << 2 << QList<int>{11}
        << QStringList{"1.0.0"} << QList<int>{0x00} << QStringList{};
    QTest::newRow("unquoted comma in title: nothing")
        << QByteArray("[tu]\nlatest-version=2.0\ntitle=TU, new\n") << 0 << QList<int>{4}
        << QStringList{"1.0.0"} << QList<int>{0} << QStringList{};
    QTest::newRow("quoted comma in title")
        << QByteArray("[tu]\nlatest-version=2.0\ntitle=\"TU, new\"\n") << 0 << QList<int>{4}
        << QStringList{"1.0.0"} << QList<int>{0} << QStringList{"TU, new"};

    const QByteArray both = "[tu]\nlatest-version=2.0\ntitle=TU\n"
                            "[lm3]\nlatest-version=2.5.0\ntitle=LM3\n"
                            "[lm1]\nlatest-version=1.9.9\ntitle=LM1\n";
    QTest::newRow("list order, not catalogue order")
        << both << 0 << QList<int>{2, 200, 4} << QStringList{"2.1.0", "65.66.67", "1.0.0"}
        << QList<int>{0, 0, 0} << QStringList{"LM3", "TU"};
    QTest::newRow("LM generation 0 under lm1") << both << 0 << QList<int>{2} << QStringList{"1.9.5"}
                                               << QList<int>{0} << QStringList{"LM1"};
}

void TestUpdateCatalogue::offeredUpdates()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, mask);
    QFETCH(QList<int>, types);
    QFETCH(QStringList, versions);
    QFETCH(QList<int>, byte10s);
    QList<ComponentRecord> components;
    for (int i = 0; i < types.size(); ++i)
        components.append(record(types[i], versions[i], "1.0", byte10s[i]));
    const auto settings = catalogue(ini);
    kvUpdateCatalogue c(settings.get(), Base, mask);
    c.evaluate(components);
    QTEST(titles(c), "offered");
    QCOMPARE(c.releaseNotesUrls().size(), c.entries().size());
    QCOMPARE(c.licenseNames().size(), c.entries().size());
}

void TestUpdateCatalogue::resolution_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("hardware");
    QTest::addColumn<QStringList>("expected"); // title, notes, path, license

    const QString b = Base;
    QTest::newRow("own section, %1 replaced")
        << QByteArray("[m]\ntitle=T\nrelease_notes=%1/notes/x.html\npath=%1/pkg/x.zip\n"
                      "license=%1/lic/l.html\n")
        << "1.0.0"
        << "1.0" << QStringList{"T", b + "/notes/x.html", b + "/pkg/x.zip", b + "/lic/l.html"};
    QTest::newRow("templates without %1 unchanged")
        << QByteArray("[m]\ntitle=T\nrelease_notes=http://n.invalid/x.html\n"
                      "path=\"http://p.invalid/a%1b/%1.zip\"\n")
        << "1.0.0"
        << "1.0"
        << QStringList{"T", "http://n.invalid/x.html", "http://p.invalid/a" + b + "b/" + b + ".zip",
                       ""};
    QTest::newRow("missing keys") << QByteArray("[m]\ntitle=Only a title\n") << "1.0.0"
                                  << "1.0" << QStringList{"Only a title", "", "", ""};
    QTest::newRow("hardware below: redirected")
        << QByteArray(
               "[m]\ntitle=New\nhwrequired=2.0\nless_than_hardwarerequired=old\n"
               "[old]\ntitle=Old\nrelease_notes=%1/o.html\npath=%1/o.zip\nlicense=%1/ol.html\n")
        << "1.0.0"
        << "1.5" << QStringList{"Old", b + "/o.html", b + "/o.zip", b + "/ol.html"};
    QTest::newRow("hardware met")
        << QByteArray("[m]\ntitle=New\nhwrequired=2.0\nless_than_hardwarerequired=old\n"
                      "[old]\ntitle=Old\n")
        << "1.0.0"
        << "2.0" << QStringList{"New", "", "", ""};
    QTest::newRow("software below: redirected")
        << QByteArray("[m]\ntitle=New\nrequired=1.5.0\nless_than_required=bridge\n"
                      "[bridge]\ntitle=Bridge 1.5\n")
        << "1.4.09"
        << "1.0" << QStringList{"Bridge 1.5", "", "", ""};
    QTest::newRow("software below, no redirect")
        << QByteArray("title=Top level\nrelease_notes=top.html\n"
                      "[m]\ntitle=New\nrequired=1.5.0\n")
        << "1.4.09"
        << "1.0" << QStringList{"", "", "", ""};
    QTest::newRow("hardware before software")
        << QByteArray("[m]\ntitle=New\nrequired=9.0\nless_than_required=sw\nhwrequired=9.0\n"
                      "less_than_hardwarerequired=hw\n[sw]\ntitle=SW\n[hw]\ntitle=HW\n")
        << "1.0.0"
        << "1.0" << QStringList{"HW", "", "", ""};
    QTest::newRow("chained redirects")
        << QByteArray("[m]\nhwrequired=3.0\nless_than_hardwarerequired=a\n"
                      "[a]\nrequired=2.0\nless_than_required=b\ntitle=A\n"
                      "[b]\nhwrequired=1.0\nless_than_hardwarerequired=c\ntitle=B\n[c]\ntitle=C\n")
        << "1.0.0"
        << "1.2" << QStringList{"B", "", "", ""};
    QTest::newRow("redirect loop")
        << QByteArray("[m]\nrequired=9.0\nless_than_required=a\ntitle=M\n"
                      "[a]\nrequired=9.0\nless_than_required=m\ntitle=A\n")
        << "1.0.0"
        << "1.0" << QStringList{"", "", "", ""};
    QTest::newRow("self redirect")
        << QByteArray("[m]\nhwrequired=9.0\nless_than_hardwarerequired=m\ntitle=M\n") << "1.0.0"
        << "1.0" << QStringList{"", "", "", ""};
    QByteArray longChain = "[m]\nrequired=9.0\nless_than_required=s0\n";
    for (int i = 0; i < 40; ++i)
        longChain += QString("[s%1]\nrequired=9.0\nless_than_required=s%2\ntitle=S%1\n")
                         .arg(i)
                         .arg(i + 1)
                         .toUtf8();
    QTest::newRow("chain too long") << longChain << "1.0.0"
                                    << "1.0" << QStringList{"", "", "", ""};
    QByteArray shortChain = "[m]\nrequired=9.0\nless_than_required=s0\n";
    for (int i = 0; i < 5; ++i)
        shortChain +=
            QString("[s%1]\nrequired=9.0\nless_than_required=s%2\n").arg(i).arg(i + 1).toUtf8();
    shortChain += "[s5]\ntitle=End\n";
    QTest::newRow("chain of six") << shortChain << "1.0.0"
                                  << "1.0" << QStringList{"End", "", "", ""};
    QTest::newRow("empty license key") << QByteArray("[m]\ntitle=T\nlicense=\n") << "1.0.0"
                                       << "1.0" << QStringList{"T", "", "", ""};
}

void TestUpdateCatalogue::resolution()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, version);
    QFETCH(QString, hardware);
    QFETCH(QStringList, expected);
    const auto settings = catalogue(ini);
    const kvUpdateCatalogue c(settings.get(), Base, 2);
    const QMap<QString, QString> map = c.resolveUpdateSection("m", record(3, version, hardware));
    QCOMPARE(map.keys(), (QStringList{"license", "notes", "path", "title"}));
    QCOMPARE(map.value("title"), expected[0]);
    QCOMPARE(map.value("notes"), expected[1]);
    QCOMPARE(map.value("path"), expected[2]);
    QCOMPARE(map.value("license"), expected[3]);
}

void TestUpdateCatalogue::entriesAndLicenceLists()
{
    const auto settings = catalogue("[wen]\nlatest-version=2.0\ntitle=WEN\n"
                                    "release_notes=%1/notes/wen.html\npath=%1/pkg/wen.zip\n"
                                    "license=%1/lic/wen-eula.html\n"
                                    "[tu]\nlatest-version=2.0\ntitle=TU\npath=%1/pkg/tu.zip\n"
                                    "[hzd]\nlatest-version=2.0\ntitle=HZD\n"
                                    "release_notes=%1/notes/hzd.html\npath=%1/pkg/hzd.zip\n"
                                    "license=http://other.invalid/l/hzd-eula.html\n");
    kvUpdateCatalogue c(settings.get(), Base, 2);
    c.evaluate({record(3, "1.0.0"), record(4, "1.0.0"), record(10, "1.0.0")});
    QCOMPARE(c.entries().size(), 3);
    QCOMPARE(c.entries()[0].notesUrl, QString(Base) + "/notes/wen.html");
    QCOMPARE(c.entries()[0].packageUrl, QString(Base) + "/pkg/wen.zip");
    QCOMPARE(c.entries()[1].notesUrl, QString());
    QCOMPARE(c.releaseNotesUrls(), (QStringList{QString(Base) + "/notes/wen.html", "",
                                                QString(Base) + "/notes/hzd.html"}));
    QCOMPARE(c.licenseUrls(), (QStringList{QString(Base) + "/lic/wen-eula.html",
                                           "http://other.invalid/l/hzd-eula.html"}));
    QCOMPARE(c.licenseNames(), (QStringList{"wen-eula.html", "", "hzd-eula.html"}));
}

void TestUpdateCatalogue::regionBaseFromSettings()
{
    QSettings settings;
    settings.setValue("korvanedesktop_regionq1", false);
    settings.setValue("korvanedesktop_regionq2", true);
    settings.setValue("korvanedesktop_regionq3", false);
    const auto ini = catalogue("[trelleos]\nlatest-version=0.0.160\ntitle=T\n"
                               "release_notes=%1/notes/x.html\n");
    kvUpdateCatalogue c(ini.get());
    // Variant 1 is what no/yes/no asks for; at the latest version nothing is offered.
    c.evaluate({record(9, "0.0.160", "1.0", 1)});
    QVERIFY(c.entries().isEmpty());
    c.evaluate({record(9, "0.0.160", "1.0", 0)});
    QCOMPARE(c.releaseNotesUrls(),
             QStringList{QString::fromLatin1(kvBuiltInUpdateUrl) + "/nl/notes/x.html"});
    settings.clear();
}

void TestUpdateCatalogue::noCatalogueOffersNothing()
{
    kvUpdateCatalogue c(nullptr, Base, 0);
    c.evaluate({record(3, "0.0.1"), record(1, "0.0.1", "0.0", QxOther)});
    QVERIFY(c.entries().isEmpty());
    QCOMPARE(c.resolveUpdateSection("wen", record(3, "0.0.1")).value("title"), QString());
}

void TestUpdateCatalogue::hostileValuesStayText_data()
{
    kvtest::addHostileIniRows();
}

void TestUpdateCatalogue::hostileValuesStayText()
{
    // The value as a module's version (never newer than a version), as every text of an offered
    // update, and as the hardware a module requires (never above a version).
    QFETCH(QByteArray, value);
    QFETCH(QString, text);
    const auto ini =
        catalogue("[wen]\nlatest-version=" + value + "\ntitle=WEN\n" +
                  "[tu]\nlatest-version=9.0.0\ntitle=" + value + "\nrelease_notes=" + value +
                  "\npath=" + value + "\nlicense=" + value + "\n" +
                  "[zrt]\nlatest-version=9.0.0\ntitle=ZRT\nhwrequired=" + value +
                  "\nless_than_hardwarerequired=old\n[old]\ntitle=Old\n");
    kvUpdateCatalogue c(ini.get(), Base, 2);
    c.evaluate({record(3, "1.0.0"), record(4, "1.0.0"), record(11, "1.0.0", "1.0")});
    if (text.isEmpty()) {
        QCOMPARE(titles(c), QStringList{"ZRT"});
        return;
    }
    QCOMPARE(titles(c), (QStringList{text, "ZRT"}));
    QCOMPARE(c.entries().first().notesUrl, text);
    QCOMPARE(c.entries().first().packageUrl, text);
    QCOMPARE(c.licenseUrls(), QStringList{text});
}

void TestUpdateCatalogue::endToEnd()
{
    // Catalogue for the user's region, then the release notes and licences of what it offers
    // into their folders, then the chosen package.
    QTemporaryDir root;
    KvTestHttpServer server(root.path());
    QVERIFY(server.listen());
    QVERIFY(server.putFile("/updates/uk/versions",
                           "[kos_qx02]\nlatest-version=2.2.0\ntitle=\"QRI software 2.2.0, UK\"\n"
                           "release_notes=%1/notes/kos.html\npath=%1/pkg/kos_220.zip\n"
                           "license=%1/lic/kos-eula.html\n"
                           "[zrt]\nlatest-version=1.1.0\ntitle=ZRT 1.1.0\n"
                           "release_notes=%1/notes/zrt.html\npath=%1/pkg/zrt.zip\n"));
    QVERIFY(server.putFile("/updates/uk/notes/kos.html", "<p>KOS notes</p>"));
    QVERIFY(server.putFile("/updates/uk/notes/zrt.html", "<p>ZRT notes</p>"));
    QVERIFY(server.putFile("/updates/uk/lic/kos-eula.html", "<p>Agree?</p>"));
    QVERIFY(server.putFile("/updates/uk/pkg/kos_220.zip", QByteArray(3000, 'k')));
    QTemporaryDir config;
    QFile services(config.filePath("services"));
    QVERIFY(services.open(QIODevice::WriteOnly));
    services.write("updatepath=" + server.baseUrl().toUtf8() + "/updates\n");
    services.close();
    setServicesFilePath(services.fileName());
    QSettings settings;
    for (const char *key :
         {"korvanedesktop_regionq1", "korvanedesktop_regionq2", "korvanedesktop_regionq3"})
        settings.setValue(key, true);

    kvUpdateServer updateServer(regionUrl(kvBuiltInUpdateUrl, currentRegionMask()), "versions");
    QSignalSpy updated(&updateServer, &kvUpdateServer::versionInfoUpdated);
    updateServer.fetch();
    QVERIFY(updated.wait(Timeout));
    kvUpdateCatalogue c(updateServer.versionInfo());
    c.evaluate({record(11, "1.0.5", "1.0", 0x70), record(1, "2.1.12", "0.0", QxUk)});
    QCOMPARE(titles(c), (QStringList{"ZRT 1.1.0", "QRI software 2.2.0, UK"}));
    QCOMPARE(c.licenseNames(), (QStringList{"", "kos-eula.html"}));

    const QString tmp = QDir::tempPath() + "/Korvane";
    QVERIFY(QDir().mkpath(tmp + "/relnotes") && QDir().mkpath(tmp + "/licenses"));
    kvDownloadManager notes(tmp + "/relnotes");
    for (const QString &url : c.releaseNotesUrls())
        notes.addDownload(url, urlFileName(url), "");
    kvDownloadManager licences(tmp + "/licenses");
    for (const QString &url : c.licenseUrls())
        licences.addDownload(url, urlFileName(url), "");
    QSignalSpy notesDone(&notes, &kvDownloadManager::allDownloaded);
    QSignalSpy licencesDone(&licences, &kvDownloadManager::allDownloaded);
    notes.startDownloads();
    licences.startDownloads();
    QTRY_VERIFY_WITH_TIMEOUT(notesDone.count() == 1 && licencesDone.count() == 1, Timeout);
    QCOMPARE(notes.downloadedFiles(),
             (QStringList{tmp + "/relnotes/zrt.html", tmp + "/relnotes/kos.html"}));
    QCOMPARE(licences.downloadedFiles(), QStringList{tmp + "/licenses/kos-eula.html"});

    kvDownloadManager package(tmp);
    const kvUpdateEntry chosen = c.entries().at(1);
    package.addDownload(chosen.packageUrl, urlFileName(chosen.packageUrl), chosen.title);
    QSignalSpy started(&package, &kvDownloadManager::downloadStarted);
    QSignalSpy progress(&package, &kvDownloadManager::progress);
    QSignalSpy packageDone(&package, &kvDownloadManager::allDownloaded);
    package.startDownloads();
    QVERIFY(packageDone.wait(Timeout));
    QCOMPARE(started.first().at(0).toString(), QString("Downloading QRI software 2.2.0, UK"));
    QCOMPARE(progress.last().at(0).toInt(), 3000);
    QCOMPARE(package.downloadedFiles(), QStringList{tmp + "/kos_220.zip"});
    QCOMPARE(QFileInfo(tmp + "/kos_220.zip").size(), 3000);
    setServicesFilePath({});
    settings.clear();
}

KV_TEST_MAIN(TestUpdateCatalogue)
#include "tst_kvupdatecatalogue.moc"
