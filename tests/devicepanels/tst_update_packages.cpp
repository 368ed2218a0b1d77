// Update packages and files that no unit could take, through a Z.R.T. key's panel as the user
// gets them: too large, packed too tightly, holding too many entries or entries that lie about
// their size, or failing the content check. Each is refused with the update-file error before
// anything reaches the key, and leaves the temporary folder and the copies in "updates" as they
// were; a package that is written replaces its older copy there. A file the user picks that is
// a FIFO is refused the same way, without the panel waiting on it.
#include "devicelink/device_api.h"
#include "devicepanels/device_zrt.h"
#include "devicepanels/kvfirmwareupdatedialog.h"
#include "devicepanels/kvloadktl.h"
#include "devicepanels/updateservices.h"
#include "library/kvhelpers.h"
#include "library/kvimportrecords.h"
#include "library/kvprompt.h"
#include "support/fakevolumesource.h"
#include "support/fifotrap.h"
#include "support/kvtestmain.h"
#include "support/panelupdatesite.h"
#include "support/promptrecorder.h"
#include "support/simbridgebackend.h"
#include "support/zipbuilder.h"
#include "support/zrtkeyfiles.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace kvtest;

Q_DECLARE_METATYPE(QList<kvtest::RawZipEntry>)

namespace {

constexpr int Timeout = 15000;
const QString Title = QStringLiteral("ZRT software 9.0.0");
const QString Package = QStringLiteral("zrt.tlx.zip");
const QString SuccessText =
    QStringLiteral("The update has been successfully loaded to the USB key.");
// A Trapola list for the key: written there as "Korvane_update.tlx".
const QByteArray List = "TLX" + QByteArray(300, 'l');

QStringList emptyFileNames(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("f%1.bin").arg(i);
    return names;
}

} // namespace

class TestUpdatePackages : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void refusedPackages_data();
    void refusedPackages();
    void writtenPackageReplacesOlderCopy();
    void oversizedManualFileIsRefused();
    void pickedFifoIsRefused_data();
    void pickedFifoIsRefused();

private:
    void startKey();
    QString updatesFolder() const { return userDataDir() + "/updates"; }
    QStringList tempDownloads() const
    {
        return QDir(m_tmp.path()).entryList({"Korvane-*"}, QDir::AllEntries);
    }

    QTemporaryDir m_tmp;
    QTemporaryDir m_postal;
    std::unique_ptr<kvImportRecords> m_import;
    std::unique_ptr<Device_Api> m_api;
    FakeVolumeSource *m_volumes = nullptr;
    QString m_root;
    std::unique_ptr<Device_ZRT> m_panel;
    std::unique_ptr<PromptRecorder> m_prompts;
};

void TestUpdatePackages::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    qputenv("TMPDIR", m_tmp.path().toLocal8Bit());
    setNetworkTransferTimeout(5000);
}

void TestUpdatePackages::init()
{
    m_import = std::make_unique<kvImportRecords>(QString(), QString(), m_postal.path());
    m_prompts = std::make_unique<PromptRecorder>();
    // An earlier update's copy, which no refused package may touch.
    QVERIFY(QDir().mkpath(updatesFolder()));
    QFile other(updatesFolder() + "/other.kvsu");
    QVERIFY(other.open(QIODevice::WriteOnly) && other.write("older update") == 12);
}

void TestUpdatePackages::cleanup()
{
    m_panel.reset();
    if (m_api)
        m_api->shutdown();
    m_api.reset();
    m_import.reset();
    m_prompts.reset();
    QDir(userDataDir()).removeRecursively();
    QTRY_COMPARE(tempDownloads(), QStringList());
}

void TestUpdatePackages::startKey()
{
    m_volumes = new FakeVolumeSource;
    m_root = m_volumes->mount("e", false);
    QVERIFY(writeZrtSystemFile(m_root, zrtKeySystemFile()));
    m_api = std::make_unique<Device_Api>(nullptr, std::make_shared<SimBridgeBackend>());
    m_api->setVolumeSource(m_volumes);
    QSignalSpy initDone(m_api.get(), &Device_Api::initDone);
    m_api->start();
    QTRY_COMPARE_WITH_TIMEOUT(initDone.size(), 1, Timeout);
    m_panel = std::make_unique<Device_ZRT>(m_import.get(), m_api.get(), nullptr);
    m_panel->finishedInitializing();
}

void TestUpdatePackages::refusedPackages_data()
{
    QTest::addColumn<QList<RawZipEntry>>("entries");
    QTest::addColumn<QByteArray>("archive"); // taken as it is instead of entries

    const QByteArray listBlock = "TLX" + QByteArray(64 * 1024 - 3, '\0');
    QTest::newRow("a 96 MiB list in a 100 KiB package")
        << QList<RawZipEntry>{{"zrt.tlx", listBlock, 96 * 16}} << QByteArray();
    QTest::newRow("a bomb: 16 MiB from 16 KiB")
        << QList<RawZipEntry>{{"zrt.tlx", listBlock, 16 * 16}} << QByteArray();
    QList<RawZipEntry> many{{"zrt.tlx", List}};
    for (const QString &name : emptyFileNames(kvZipLimits().maxEntries))
        many.append({name, {}});
    QTest::newRow("one entry too many") << many << QByteArray();
    QTest::newRow("declares more than its data")
        << QList<RawZipEntry>{{"zrt.tlx", List, 1, false, 5000}} << QByteArray();
    QTest::newRow("stored, its two sizes disagree")
        << QList<RawZipEntry>{{"zrt.tlx", List, 1, true, 20}} << QByteArray();
    QTest::newRow("fails the content check")
        << QList<RawZipEntry>{{"zrt.tlx", "not an update"}} << QByteArray();
    QTest::newRow("a fuzzed archive with headers past its end")
        << QList<RawZipEntry>() << fuzzedZipArchive();
}

void TestUpdatePackages::refusedPackages()
{
    QFETCH(QList<RawZipEntry>, entries);
    QFETCH(QByteArray, archive);
    startKey();
    const QMap<QString, QByteArray> keyBefore = filesUnder(m_root);
    const QMap<QString, QByteArray> updatesBefore = filesUnder(updatesFolder());
    PanelUpdateSite site;
    site.addSection("zrt", "9.0.0", Title, Package);
    site.publish();
    if (archive.isEmpty()) {
        const QString zip = site.config.filePath(Package);
        QVERIFY(buildRawZip(zip, entries));
        QFile file(zip);
        QVERIFY(file.open(QIODevice::ReadOnly));
        archive = file.readAll();
    }
    QVERIFY(site.server->putFile(PanelUpdateSite::packagePath(Package), archive));

    m_panel->doCheckForUpdates();
    QVERIFY(loadUpdate(m_panel->updateDialog(), Title));
    QTRY_COMPARE_WITH_TIMEOUT(promptTexts(m_prompts->asked), QStringList{UpdateFileErrorText},
                              Timeout);
    QCOMPARE(m_prompts->asked.at(0).title, QString("Update file error"));
    // A write would have been announced by now.
    QVERIFY(waitPastZrtReadyDelay());
    QCOMPARE(promptTexts(m_prompts->asked), QStringList{UpdateFileErrorText});
    QVERIFY(!m_panel->isBusy());
    QCOMPARE(filesUnder(m_root), keyBefore);
    QCOMPARE(filesUnder(updatesFolder()), updatesBefore);
    QTRY_COMPARE(tempDownloads(), QStringList());
}

void TestUpdatePackages::writtenPackageReplacesOlderCopy()
{
    startKey();
    QFile older(updatesFolder() + "/zrt.tlx");
    QVERIFY(older.open(QIODevice::WriteOnly) && older.write("TLX older list") == 14);
    older.close();
    PanelUpdateSite site;
    site.addSection("zrt", "9.0.0", Title, Package);
    site.publish();
    site.putPackage(Package, {{"zrt.tlx", List}});

    m_panel->doCheckForUpdates();
    QVERIFY(loadUpdate(m_panel->updateDialog(), Title));
    QTRY_COMPARE_WITH_TIMEOUT(promptTexts(m_prompts->asked), QStringList{SuccessText}, Timeout);
    QCOMPARE(readFileAt(m_root, "Korvane_update.tlx"), List);
    QCOMPARE(filesUnder(updatesFolder()),
             (QMap<QString, QByteArray>{{"other.kvsu", "older update"}, {"zrt.tlx", List}}));
    QTRY_COMPARE(tempDownloads(), QStringList());
}

// A list far larger than any unit holds is refused before it is read, not written to the key.
void TestUpdatePackages::oversizedManualFileIsRefused()
{
    startKey();
    const QMap<QString, QByteArray> keyBefore = filesUnder(m_root);
    QTemporaryDir folder;
    QFile big(folder.filePath("big.tlx"));
    QVERIFY(big.open(QIODevice::WriteOnly) && big.write("TLX") == 3);
    QVERIFY(big.resize(80 * 1024 * 1024)); // sparse: costs no disk
    big.close();

    m_panel->manualUpdateFromFile(big.fileName());
    QTRY_COMPARE_WITH_TIMEOUT(promptTexts(m_prompts->asked), QStringList{UpdateFileErrorText},
                              Timeout);
    QVERIFY(waitPastZrtReadyDelay());
    QCOMPARE(promptTexts(m_prompts->asked), QStringList{UpdateFileErrorText});
    QVERIFY(!m_panel->isBusy());
    QCOMPARE(filesUnder(m_root), keyBefore);
}

// A FIFO picked as a manual update or as a Trapola list (directly, or through a link the user
// picked) is refused with the update-file error, and the panel never waits for a writer.
void TestUpdatePackages::pickedFifoIsRefused_data()
{
    QTest::addColumn<bool>("picker");
    QTest::addColumn<bool>("link");
    QTest::newRow("manual update") << false << false;
    QTest::newRow("manual update through a link") << false << true;
    QTest::newRow("Trapola list from the picker") << true << false;
}

void TestUpdatePackages::pickedFifoIsRefused()
{
    QFETCH(bool, picker);
    QFETCH(bool, link);
    startKey();
    const QMap<QString, QByteArray> keyBefore = filesUnder(m_root);
    QTemporaryDir folder;
    FifoTrap fifo(folder.filePath("list.tlx"));
    QVERIFY(fifo.isValid());
    const QString picked = link ? folder.filePath("picked.tlx") : fifo.path();
    if (link)
        QVERIFY(QFile::link(fifo.path(), picked));

    if (picker) {
        kvprompt::setFileDialogAnswerer([&](const kvFileDialogRequest &) { return picked; });
        kvprompt::setDialogRunner([](QDialog *dialog) {
            if (auto *ktl = qobject_cast<kvloadktl *>(dialog))
                ktl->findChild<QPushButton *>("pushButton")->click();
            return dialog->result();
        });
        m_panel->findChild<QPushButton *>("updateTrapola")->click();
    } else {
        m_panel->manualUpdateFromFile(picked);
    }
    QTRY_COMPARE_WITH_TIMEOUT(promptTexts(m_prompts->asked), QStringList{UpdateFileErrorText},
                              Timeout);
    kvprompt::setFileDialogAnswerer({});
    kvprompt::setDialogRunner({});
    QVERIFY(!fifo.readerWasBlocked());
    QVERIFY(waitPastZrtReadyDelay());
    QCOMPARE(promptTexts(m_prompts->asked), QStringList{UpdateFileErrorText});
    QVERIFY(!m_panel->isBusy());
    QCOMPARE(filesUnder(m_root), keyBefore);
}

KV_TEST_MAIN(TestUpdatePackages)
#include "tst_update_packages.moc"
