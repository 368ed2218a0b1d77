// "Import log to database" for a USB key whose log is no log the key's unit could have written:
// far too large, or without a single trip or alert. The user is told what is wrong (or nothing
// happens), and nothing is imported, kept as a dump or offered for erasing.
#include "devicelink/device_api.h"
#include "devicelink/zrt_layer.h"
#include "devicepanels/device_zrt.h"
#include "library/kvhelpers.h"
#include "library/kvimportrecords.h"
#include "library/kvprompt.h"
#include "support/fakevolumesource.h"
#include "support/kvtestmain.h"
#include "support/logrecordbuilder.h"
#include "support/panelupdatesite.h"
#include "support/simbridgebackend.h"
#include "support/zrtkeyfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace kvtest;

namespace {

const QString UnreadableText = QStringLiteral("The log data on your USB key could not be read.");

} // namespace

class TestDeviceZrtBadLog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void unusableLog_data();
    void unusableLog();

private:
    QTemporaryDir m_postal;
};

void TestDeviceZrtBadLog::cleanup()
{
    kvprompt::setAnswerer({});
    QDir(userDataDir()).removeRecursively();
}

void TestDeviceZrtBadLog::unusableLog_data()
{
    QTest::addColumn<qint64>("size"); // the log file's size: "MIL", then zero bytes
    QTest::addColumn<QStringList>("told");
    QTest::newRow("sparse, 480 MB") << qint64(480) * 1000 * 1000 << QStringList{UnreadableText};
    QTest::newRow("one byte over the bound")
        << ZRT_Layer::MaxMileageLogSize + 1 << QStringList{UnreadableText};
    QTest::newRow("no trip or alert in it") << qint64(64 + 24 * 5000) << QStringList{};
    QTest::newRow("header only") << qint64(64) << QStringList{};
}

void TestDeviceZrtBadLog::unusableLog()
{
    QFETCH(qint64, size);
    QFETCH(QStringList, told);
    QList<kvPromptRequest> prompts;
    kvprompt::setAnswerer([&prompts](const kvPromptRequest &request) {
        prompts << request;
        return 1; // "Erase", were it asked
    });
    kvImportRecords import(QString(), QString(), m_postal.path());
    PanelLibrary library(&import);

    auto *volumes = new FakeVolumeSource;
    const QString root = volumes->mount(QStringLiteral("e"), false);
    QVERIFY(writeZrtSystemFile(root, zrtKeySystemFile()));
    QVERIFY(writeFileAt(root, ZrtKeyLog, "MIL"));
    {
        QFile log(QDir(root).filePath(ZrtKeyLog));
        QVERIFY(log.resize(size));
    }
    Device_Api api(nullptr, std::make_shared<SimBridgeBackend>());
    api.setVolumeSource(volumes);
    QSignalSpy initDone(&api, &Device_Api::initDone);
    api.start();
    QTRY_COMPARE_WITH_TIMEOUT(initDone.size(), 1, 15000);
    Device_ZRT panel(&import, &api, nullptr);
    panel.finishedInitializing();

    panel.startLogDataImport();
    QTRY_VERIFY_WITH_TIMEOUT(!panel.isBusy(), 15000);
    QVERIFY(waitPastZrtReadyDelay());
    QVERIFY(drainPostedEvents());
    QCOMPARE(promptTexts(prompts), told);
    QVERIFY(!import.isRunning());
    QCOMPARE(library.count("records"), 0);
    QVERIFY(!QDir(userDataDir() + "/zrt").exists() || QDir(userDataDir() + "/zrt").isEmpty());
    QCOMPARE(QFileInfo(QDir(root).filePath(ZrtKeyLog)).size(), size);
    QVERIFY(!QFile::exists(QDir(root).filePath(ZrtKeyLogBackup)));
    api.shutdown();
}

KV_TEST_MAIN(TestDeviceZrtBadLog)
#include "tst_device_zrt_badlog.moc"
