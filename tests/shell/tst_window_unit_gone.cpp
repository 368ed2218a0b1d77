// A unit or key that goes away in the running main window while one of its panel's boxes,
// pickers or file dialogs is open, or while its log's rows are written. The boxes and dialogs
// here are the real ones, run by their own event loop and answered by a user at the screen
// (nothing goes through the prompt helper's answerers), as far as the story says so.
#include "devicelink/device_api.h"
#include "devicelink/lm_layer.h"
#include "devicepanels/device_base.h"
#include "devicepanels/kvloadsoundsktl.h"
#include "library/kvdatabase.h"
#include "library/kvimportrecords.h"
#include "library/kvprompt.h"
#include "shell/korvanedesktop.h"
#include "shell/mainprogressview.h"
#include "support/fakevolumesource.h"
#include "support/importhold.h"
#include "support/kvtestmain.h"
#include "support/librarybuilder.h"
#include "support/logrecordbuilder.h"
#include "support/panelupdatesite.h"
#include "support/promptrecorder.h"
#include "support/simbridgebackend.h"
#include "support/simulatedlmunit.h"
#include "support/windowsetup.h"
#include "support/zrtkeyfiles.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

using namespace kvtest;

namespace {

constexpr int Wait = 30000;

const QString UpdateNotStartedText = QStringLiteral("The update can not be started.");
const QString Tl2RefusedText = QStringLiteral(
    "Your Korvane QRI does not currently support this Trapola version. Please check for Korvane "
    "Operating System software updates first.");
const QString LostText =
    QStringLiteral("The connection with the Korvane device was lost before the current operation "
                   "was finished.");
const QString EraseLumetText = QStringLiteral(
    "The log data has been successfully imported to the Korvane Desktop.\n\nIs it okay "
    "to erase the original log data on your Lumet");

class Window : public KorvaneDesktop
{
public:
    explicit Window(KorvaneDesktopSetup setup)
        : KorvaneDesktop(nullptr, std::move(setup))
    {}
    using KorvaneDesktop::closeLibraryAction;
    using KorvaneDesktop::emptyView;
    using KorvaneDesktop::newLibraryAction;
    using KorvaneDesktop::openLibraryAction;

    Device_Base *panel() const { return currentDevicePanel; }
    QWidget *page() const { return pageStack()->currentWidget(); }
    bool waitForPanel() const
    {
        return QTest::qWaitFor([this] { return panel() && panel()->isInitialized(); }, Wait);
    }
};

// The window over a simulated bridge and fake volumes, with a USB key or a Lumet that the
// story plugs in and pulls out.
struct Desk
{
    std::shared_ptr<SimBridgeBackend> backend;
    FakeVolumeSource *volumes = nullptr;
    std::shared_ptr<SimulatedLmUnit> lumet;
    std::shared_ptr<SimBridge> bridge;
    std::unique_ptr<Window> window;

    Desk()
    {
        KorvaneDesktopSetup setup = simulatedWindowSetup();
        setup.deviceTickIntervalMs = TestTickMs;
        backend = std::static_pointer_cast<SimBridgeBackend>(setup.bridgeBackend);
        volumes = static_cast<FakeVolumeSource *>(setup.volumeSource);
        window = std::make_unique<Window>(setup);
        window->show();
    }

    bool plugKey()
    {
        return writeZrtSystemFile(volumes->drive(QStringLiteral("e")), zrtKeySystemFile()) &&
               !volumes->mount(QStringLiteral("e")).isEmpty() && window->waitForPanel();
    }
    bool plugLumet(const std::shared_ptr<SimulatedLmUnit> &unit)
    {
        lumet = unit;
        bridge = backend->plug(Device_Api::LmPortDescription, unit);
        return window->waitForPanel();
    }
    void pull()
    {
        if (bridge)
            backend->unplug(bridge);
        else
            volumes->unmount(QStringLiteral("e"));
    }
};

// A Lumet with an empty memory whose main unit runs software 2.1.11, too old for lists of the
// newer format.
std::shared_ptr<SimulatedLmUnit> lumet()
{
    auto unit = std::make_shared<SimulatedLmUnit>();
    unit->setGeometry(0, 3, 16, 240);
    unit->setComponentTable({{1, {7, 2, 2, 1, 11, 0, 0x17}, {9, 9, 9, 9, 1, 2, 3, 4}}});
    unit->setIdentity(QByteArray::fromHex("0102030405060708"));
    return unit;
}

// The user at the screen: each modal window that comes up on top, once, is handed to react()
// while the window's own event loop runs. react() may pull a unit out and wait for the window
// to let the panel go; it answers through queued clicks, so no dialog it opens runs inside it.
class UserAtScreen : public QObject
{
public:
    explicit UserAtScreen(std::function<void(QWidget *)> react)
        : m_react(std::move(react))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { look(); });
        m_timer.start(10);
    }
    // The texts of the message boxes met, in order.
    QStringList boxes;

private:
    void look()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || m_seen.contains(modal))
            return;
        m_seen.append(modal);
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            boxes << box->text();
        m_timer.stop();
        m_react(modal);
        m_timer.start();
    }

    std::function<void(QWidget *)> m_react;
    QList<QPointer<QWidget>> m_seen;
    QTimer m_timer;
};

// Clicks the visible button of that text once control is back in the event loop.
bool clickLater(QWidget *window, const QString &text)
{
    const QList<QAbstractButton *> buttons = window->findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons) {
        if (button->text() == text && button->isVisible()) {
            QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
            return true;
        }
    }
    qWarning("no button \"%s\"", qPrintable(text));
    return false;
}

// Chooses the file in a file dialog as a user who typed its path would.
void chooseLater(QFileDialog *dialog, const QString &path)
{
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (name)
        name->setText(path);
    else
        qWarning("the file dialog has no file name field");
    QMetaObject::invokeMethod(dialog, &QDialog::accept, Qt::QueuedConnection);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestWindowUnitGone : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void pulledWhileBoxIsOpen_data();
    void pulledWhileBoxIsOpen();
    void pulledWhilePickerIsOpen_data();
    void pulledWhilePickerIsOpen();
    void lumetPulledWhileRowsAreWritten();

private:
    // An empty library of the panel's unit.
    QString unitLibrary(const QString &deviceId);
    QTemporaryDir m_dir;
};

void TestWindowUnitGone::init()
{
    QVERIFY(m_dir.isValid());
    settingsOfReturningUser();
}

void TestWindowUnitGone::cleanup()
{
    QSettings().clear();
}

// The panel's box is open when the unit goes: the box stays for the user to read and close,
// and closing it harms nothing although its panel is gone.
void TestWindowUnitGone::pulledWhileBoxIsOpen_data()
{
    QTest::addColumn<bool>("key");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("boxText");
    // The file passes the content check, but the key has no name to write it under.
    QTest::newRow("USB key, update not started")
        << true << "cau.kvsu" << QByteArray("CAU" + QByteArray(50, 'c')) << UpdateNotStartedText;
    QTest::newRow("Lumet, update file refused")
        << false << "update.qri" << QByteArray("XYZ garbage") << UpdateFileErrorText;
}

void TestWindowUnitGone::pulledWhileBoxIsOpen()
{
    QFETCH(bool, key);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QString, boxText);

    Desk desk;
    Window &window = *desk.window;
    QVERIFY(key ? desk.plugKey() : desk.plugLumet(lumet()));
    const QPointer<Device_Base> panel = window.panel();
    const QString file = m_dir.filePath(fileName);
    QVERIFY(writeFile(file, content));

    bool boxOutlivedPanel = false;
    UserAtScreen user([&](QWidget *modal) {
        if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            chooseLater(dialog, file);
            return;
        }
        const QPointer<QMessageBox> box = qobject_cast<QMessageBox *>(modal);
        if (!box)
            return;
        if (box->text() == boxText) {
            desk.pull();
            boxOutlivedPanel = QTest::qWaitFor([&] { return panel.isNull(); }, Wait) && box;
        }
        if (box)
            clickLater(box, QStringLiteral("OK"));
    });
    // Shift and the update button: the window's file dialog, then the write.
    QTimer::singleShot(0, panel, [panel] { Q_EMIT panel->manualUpdate(); });

    QTRY_VERIFY_WITH_TIMEOUT(panel.isNull(), Wait);
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), Wait);
    QVERIFY(boxOutlivedPanel);
    QCOMPARE(user.boxes, QStringList{boxText});
    QVERIFY(!window.panel());
    QCOMPARE(window.page(), static_cast<QWidget *>(window.emptyView));
    QVERIFY(window.newLibraryAction->isEnabled());
    QVERIFY(window.openLibraryAction->isEnabled());
    QVERIFY(window.progressView()->isHidden());
}

// The Lumet goes while its list picker, or a dialog the picker opened, is open: the picker
// goes too, once the dialog on top of it is closed, and nothing reaches any unit.
void TestWindowUnitGone::pulledWhilePickerIsOpen_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("file dialog open") << "list.ktl" << QStringList();
    // The unit takes no lists of the newer format: the picker says so in a box of its own.
    QTest::newRow("picker's box open") << "list.tl2" << QStringList{Tl2RefusedText};
}

void TestWindowUnitGone::pulledWhilePickerIsOpen()
{
    QFETCH(QString, fileName);
    QFETCH(QStringList, boxes);

    Desk desk;
    Window &window = *desk.window;
    QVERIFY(desk.plugLumet(lumet()));
    const QPointer<Device_Base> panel = window.panel();
    auto *load = panel->findChild<QPushButton *>(QStringLiteral("updateTrapola"));
    QTRY_VERIFY(load->isEnabled());
    const QString file = m_dir.filePath(fileName);
    QVERIFY(writeFile(file, QByteArray("KTL") + QByteArray(4000, '\x21')));

    bool outlivedPanel = false;
    const auto pullAndWait = [&](QWidget *modal) {
        const QPointer<QWidget> open(modal);
        desk.pull();
        outlivedPanel = QTest::qWaitFor([&] { return panel.isNull(); }, Wait) && open;
        return !open.isNull();
    };
    UserAtScreen user([&](QWidget *modal) {
        if (qobject_cast<kvloadsoundsktl *>(modal)) {
            clickLater(modal, QStringLiteral("Load Trapola"));
        } else if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            if (boxes.isEmpty() && !pullAndWait(dialog))
                return;
            chooseLater(dialog, file);
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            if (!boxes.isEmpty() && !pullAndWait(box))
                return;
            clickLater(box, QStringLiteral("Ok"));
        }
    });
    QMetaObject::invokeMethod(load, &QAbstractButton::click, Qt::QueuedConnection);

    QTRY_VERIFY_WITH_TIMEOUT(panel.isNull(), Wait);
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), Wait);
    QVERIFY(outlivedPanel);
    QCOMPARE(user.boxes, boxes);
    // The picker is gone with its panel.
    QTRY_VERIFY(window.findChildren<kvloadsoundsktl *>().isEmpty());
    QCOMPARE(desk.lumet->commandCount(LM_Layer::CmdErase), 0);
    QCOMPARE(desk.lumet->commandCount(LM_Layer::CmdWrite), 0);
    QVERIFY(!window.panel());
    QVERIFY(window.newLibraryAction->isEnabled());
}

// The Lumet pulled out once its log is read, while the rows are written: the import ends
// whole, the user is told once, and nobody is asked about erasing a log on a unit that is gone.
void TestWindowUnitGone::lumetPulledWhileRowsAreWritten()
{
    // The import waits at its start until the unit is gone: a short log will do.
    constexpr int Banks = 1;
    constexpr int Trips = 300;
    PromptRecorder prompts;
    Desk desk;
    Window &window = *desk.window;
    auto unit = lumet();
    const QByteArray log = dumpPages(dumpTrips(Trips));
    for (int bank = 1; bank <= Banks; ++bank)
        unit->setBankData(bank, log.mid((bank - 1) * 0x10000, 0x10000));
    QVERIFY(desk.plugLumet(unit));
    const QString path = unitLibrary(window.panel()->deviceId().toString());
    QVERIFY(window.libraryOpen(path));
    auto *syncLog = window.panel()->findChild<QPushButton *>(QStringLiteral("syncLog"));
    QTRY_VERIFY(syncLog->isEnabled());

    // Pulled out the moment the import starts writing; the import waits there until the
    // window has dealt with the unit's going.
    const QMetaObject::Connection pull = connect(
        window.importer(), &kvImportRecords::importStart, window.importer(),
        [&desk] { desk.pull(); }, Qt::DirectConnection);
    ImportHold hold(window.importer());
    QSignalSpy finished(window.importer(), &kvImportRecords::importFinished);
    const QPointer<Device_Base> panel = window.panel();
    syncLog->click();
    QVERIFY(hold.waitUntilHeld(Wait));
    QTRY_VERIFY_WITH_TIMEOUT(!window.panel(), Wait);
    disconnect(pull);
    QVERIFY(window.importer()->isRunning());
    QCOMPARE(promptTexts(prompts.asked), QStringList{LostText});
    hold.release();

    QVERIFY(finished.wait(Wait) || !finished.isEmpty());
    // The gone panel is let go after its own slot saw the import's end.
    QTRY_VERIFY_WITH_TIMEOUT(panel.isNull(), Wait);
    QCOMPARE(promptTexts(prompts.asked), QStringList{LostText});
    QVERIFY(!prompts.wasAsked("erase the original log data"));
    QCOMPARE(desk.lumet->commandCount(LM_Layer::CmdErase), 0);
    for (int bank = 1; bank <= Banks; ++bank)
        QVERIFY(unit->bankData(bank).left(0x10000) == log.mid((bank - 1) * 0x10000, 0x10000));
    QVERIFY(window.newLibraryAction->isEnabled());
    QVERIFY(window.closeLibraryAction->isEnabled());
}

QString TestWindowUnitGone::unitLibrary(const QString &deviceId)
{
    static int counter = 0;
    const QString path = m_dir.filePath(QStringLiteral("unit%1.kvdl").arg(++counter));
    const QString match =
        QStringLiteral("INSERT OR REPLACE INTO settings (name, value) VALUES ('%1', '%2')")
            .arg(QLatin1String(kvdb::KeyMatchedId), deviceId);
    return buildLibrary(path, kvdb::SchemaVersion, {0, 0}) && execOnFile(path, {match}) ? path
                                                                                        : QString();
}

KV_TEST_MAIN(TestWindowUnitGone)
#include "tst_window_unit_gone.moc"
