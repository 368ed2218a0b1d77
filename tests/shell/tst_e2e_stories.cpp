// Whole stories as a user meets them, in the real main window over a simulated bridge and
// fake USB volumes: a device plugged in, a new library made for it, its log imported and shown,
// the window quit and started again on the same library.
#include "devicelink/device_api.h"
#include "devicepanels/device_base.h"
#include "shell/kvcollectionwidget.h"
#include "support/e2ewindow.h"
#include "support/fakevolumesource.h"
#include "support/kvtestmain.h"
#include "support/logrecordbuilder.h"
#include "support/panelprobe.h"
#include "support/postalcodedatabasebuilder.h"
#include "support/simbridgebackend.h"
#include "support/simulatedtrelleunit.h"
#include "support/windowsetup.h"
#include "support/zrtkeyfiles.h"
#include "views/kvalertbookview.h"
#include "views/kvmileagelogview.h"

#include <QAction>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QStackedLayout>
#include <QTemporaryDir>

using namespace kvtest;

namespace {

constexpr int Wait = 20000;

const QString EraseText = QStringLiteral(
    "The log data has been successfully imported to the Korvane Desktop.\n\nIs it okay "
    "to erase the original log data on your Z.R.T. key");

using Window = E2eWindow;
using Prompts = E2ePrompts;

// Two trips and a radar alert, as the key writes them.
QByteArray keyLog()
{
    const quint32 lat = 54000000 + 52 * 600000;
    const quint32 lon = 108000000 + 5 * 600000;
    const auto trip = [&](int day, int hour, int minute, quint32 odometer, quint32 seconds) {
        return milRecord({.type = TripSummaryType,
                          .dateWord = dateWord(2026, 3, day),
                          .timeWord = timeWord(hour, minute, 0),
                          .latitude = lat,
                          .longitude = lon,
                          .odometer = odometer,
                          .duration = seconds,
                          .tripTypeCode = 1});
    };
    return milFile({trip(5, 9, 30, 1200, 1800),
                    milRecord({.type = RadarType,
                               .dateWord = dateWord(2026, 3, 5),
                               .timeWord = timeWord(9, 10, 0),
                               .latitude = lat,
                               .longitude = lon,
                               .speed = 80,
                               .frequency = 2412}),
                    trip(6, 17, 45, 1350, 900)});
}

} // namespace

class TestE2eStories : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void zrtKeyImportedAndReopened();
    void trelleImportedFiledAndSearched();

private:
    QTemporaryDir m_dir;
    QTemporaryDir m_postal;
};

void TestE2eStories::init()
{
    QVERIFY(m_dir.isValid() && m_postal.isValid());
    QVERIFY(buildPostalCodeDatabase(m_postal.filePath(QStringLiteral("zipcodes_nl.sqlite")),
                                    numberedRows({{1000, 2000}})));
    // A user past the first start and its region wizard, who lets the last library open;
    // the update checks would only reach for a server here.
    settingsOfReturningUser();
    QSettings().setValue(QStringLiteral("korvanedesktop_opendefaultlib"), true);
}

void TestE2eStories::cleanup()
{
    QSettings().clear();
}

void TestE2eStories::zrtKeyImportedAndReopened()
{
    Prompts prompts;
    const QString libraryPath = m_dir.filePath(QStringLiteral("Ritten 2026.kvdl"));
    QList<QStringList> imported;
    QString footer;
    {
        FakeVolumeSource *volumes = nullptr;
        std::unique_ptr<Window> window = startE2eWindow(e2eWindowSetup(m_postal.path()), &volumes);
        QVERIFY(!window->libraryInfo.isOpen());

        // The key arrives with its log.
        const QString root = volumes->drive(QStringLiteral("e"));
        QVERIFY(writeZrtSystemFile(root, zrtKeySystemFile()));
        QVERIFY(writeFileAt(root, ZrtKeyLog, keyLog()));
        volumes->mount(QStringLiteral("e"));
        QTRY_VERIFY_WITH_TIMEOUT(window->panel() && window->panel()->isInitialized(), Wait);
        QCOMPARE(window->panel()->metaObject()->className(), "Device_ZRT");
        QTRY_VERIFY(window->newLibraryAction->isEnabled());

        // A new library for it, named without the extension in the file dialog.
        window->newLibrary(prompts, m_dir.filePath(QStringLiteral("Ritten 2026")), libraryPath);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(panelEnabled(window->panel(), QStringLiteral("syncLog")));

        // The import; "Erase" when it has gone well.
        prompts.answers = {1};
        window->panel()->findChild<QPushButton *>(QStringLiteral("syncLog"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(window->tripRows().size(), 2, Wait);
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(root + QLatin1Char('/') + ZrtKeyLog), Wait);
        QCOMPARE(readFileAt(root, ZrtKeyLogBackup), keyLog());
        QTRY_VERIFY_WITH_TIMEOUT(!window->panel()->isBusy(), Wait);
        QCOMPARE(prompts.asked, QStringList{EraseText});
        // Nothing left to import on the key.
        QTRY_VERIFY(!panelEnabled(window->panel(), QStringLiteral("syncLog")));

        QCOMPARE(window->page(), window->mileageLogView);
        footer = window->footerText->text();
        QVERIFY2(footer.startsWith(QLatin1String("Number of trips: 2 ")), qPrintable(footer));
        imported = window->tripRows();
        // The key's UTC times in local time; the second trip's odometer gives its distance.
        QCOMPARE(imported.at(0).mid(2, 1) + imported.at(0).mid(5, 2),
                 (QStringList{"03/05/2026", "10:00:00 AM", "10:30:00 AM"}));
        QCOMPARE(imported.at(1).mid(2, 1) + imported.at(1).mid(5, 2) + imported.at(1).mid(8, 3),
                 (QStringList{"03/06/2026", "6:30:00 PM", "6:45:00 PM", "120.0", "135.0", "15.0"}));

        window->close();
        QVERIFY(!window->libraryInfo.isOpen());
    }

    // The next start opens the same library with the same trips, asking nothing.
    prompts.asked.clear();
    FakeVolumeSource *volumes = nullptr;
    std::unique_ptr<Window> window = startE2eWindow(e2eWindowSetup(m_postal.path()), &volumes);
    QCOMPARE(window->libraryInfo.path(), libraryPath);
    QCOMPARE(window->page(), window->mileageLogView);
    QTRY_COMPARE(window->tripRows(), imported);
    QCOMPARE(window->footerText->text(), footer);

    // The key again, its log rotated away: known to this library, so nothing is asked.
    const QString root = volumes->drive(QStringLiteral("e"));
    QVERIFY(writeZrtSystemFile(root, zrtKeySystemFile()));
    volumes->mount(QStringLiteral("e"));
    QTRY_VERIFY_WITH_TIMEOUT(window->panel() && window->panel()->isInitialized(), Wait);
    QTRY_VERIFY(window->newLibraryAction->isEnabled());
    QCOMPARE(panelText(window->panel(), QStringLiteral("lab_ownerName")),
             QStringLiteral("Anna de Vries"));
    QVERIFY(!panelEnabled(window->panel(), QStringLiteral("syncLog")));
    QCOMPARE(window->libraryInfo.path(), libraryPath);
    QCOMPARE(prompts.asked, QStringList());
    window->close();
}

void TestE2eStories::trelleImportedFiledAndSearched()
{
    Prompts prompts;
    FakeVolumeSource *volumes = nullptr;
    KorvaneDesktopSetup setup = e2eWindowSetup(m_postal.path());
    auto backend = std::static_pointer_cast<SimBridgeBackend>(setup.bridgeBackend);
    std::unique_ptr<Window> window = startE2eWindow(setup, &volumes);

    // The unit arrives with its log.
    std::shared_ptr<SimulatedTrelleUnit> unit = trelleUnitWithLog(trelleLog());
    auto bridge = backend->plug(Device_Api::TrellePortDescription, unit);
    QTRY_VERIFY_WITH_TIMEOUT(window->panel() && window->panel()->isInitialized(), Wait);
    QCOMPARE(window->panel()->metaObject()->className(), "Device_Trelle");
    QTRY_VERIFY(window->newLibraryAction->isEnabled());

    prompts.files = {m_dir.filePath(QStringLiteral("Trelle.kvdl"))};
    window->newLibraryAction->trigger();
    QVERIFY(window->libraryInfo.isOpen());
    QTRY_VERIFY(panelEnabled(window->panel(), QStringLiteral("syncLog")));

    // The import: the trips and the alert shown, the unit's log erased, nothing asked.
    window->panel()->findChild<QPushButton *>(QStringLiteral("syncLog"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(window->tripRows().size(), 3, Wait);
    QTRY_VERIFY_WITH_TIMEOUT(!window->panel()->isBusy(), Wait);
    QTRY_COMPARE_WITH_TIMEOUT(unit->eraseCount(10), 1, Wait);
    QCOMPARE(prompts.asked, QStringList());
    QCOMPARE(window->page(), window->mileageLogView);
    QVERIFY2(window->footerText->text().startsWith(QLatin1String("Number of trips: 3 ")),
             qPrintable(window->footerText->text()));
    window->click(window->alertBookEntry);
    QCOMPARE(window->page(), window->alertBookView);
    QCOMPARE(window->footerText->text(), QStringLiteral("Records: 1"));

    // A new folder, filled with the first and last trip as a drop would.
    window->click(window->mileageLogEntry);
    const int folders = window->folderList->count();
    const QList<QStringList> all = window->tripRowsByDate();
    QCOMPARE(all.size(), 3);
    kvCollectionWidgetItem *entry = window->newFolderWithTrips({all.at(0), all.at(2)});
    QVERIFY(entry);
    QCOMPARE(window->folderList->count(), folders + 1);
    QCOMPARE(window->folderList->item(folders), entry);
    window->click(entry);
    QCOMPARE(window->page(), entry->view());
    QCOMPARE(window->tripRowsByDate(entry->view()), (QList<QStringList>{all.at(0), all.at(2)}));
    QVERIFY2(window->footerText->text().startsWith(QLatin1String("Number of trips: 2 ")),
             qPrintable(window->footerText->text()));

    // A search by date narrows the whole log to that day's trip, and back.
    window->click(window->mileageLogEntry);
    window->search(QStringLiteral("03/03/2026"));
    QCOMPARE(window->tripRows(), QList<QStringList>{all.at(1)});
    QVERIFY2(window->footerText->text().startsWith(QLatin1String("Number of trips: 1 ")),
             qPrintable(window->footerText->text()));
    window->search(QString());
    QCOMPARE(window->tripRows().size(), 3);
    const QString folderName = entry->text();
    window->close();
    QVERIFY(!window->libraryInfo.isOpen());
    window.reset();

    // The next start, the unit no longer plugged in: the same trips and the folder with its two.
    window = startE2eWindow(e2eWindowSetup(m_postal.path()), &volumes);
    QCOMPARE(window->libraryInfo.path(), m_dir.filePath(QStringLiteral("Trelle.kvdl")));
    QCOMPARE(window->tripRowsByDate(), all);
    QCOMPARE(window->folderList->count(), folders + 1);
    entry = static_cast<kvCollectionWidgetItem *>(window->folderList->item(folders));
    QCOMPARE(entry->text(), folderName);
    window->click(entry);
    QCOMPARE(window->tripRowsByDate(entry->view()), (QList<QStringList>{all.at(0), all.at(2)}));
    QCOMPARE(prompts.asked, QStringList());
    window->close();
}

KV_TEST_MAIN(TestE2eStories)
#include "tst_e2e_stories.moc"
