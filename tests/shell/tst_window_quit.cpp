// Quitting the real window while the device link is still at work: a slow USB key in the middle
// of an update write, and a Lumet whose driver call hangs. The quit waits for both, leaves no
// thread running behind it and the key holds the whole new file.
#include "devicelink/device_api.h"
#include "devicepanels/device_base.h"
#include "support/e2ewindow.h"
#include "support/fakevolumesource.h"
#include "support/kvtestmain.h"
#include "support/lmrig.h"
#include "support/simbridgebackend.h"
#include "support/windowsetup.h"
#include "support/zrtkeyfiles.h"

#include <QAbstractButton>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

using namespace kvtest;

namespace {

constexpr int Wait = 30000;
const QString UpdateName = QStringLiteral("Korvane_update.kvsu");
const QString BusyText = QStringLiteral(
    "Korvane Desktop is currently processing information.\n\nQuitting Korvane Desktop now might "
    "result in loss of important data!");

// Clicks the button of that text on the next modal box shown, as the user would, then runs
// clicked.
void clickOnNextBox(const QString &buttonText, QStringList *seenTexts,
                    std::function<void()> clicked)
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, buttonText, seenTexts, clicked] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        *seenTexts << box->text();
        timer->deleteLater();
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == buttonText) {
                button->click();
                break;
            }
        }
        clicked();
    });
    timer->start();
}

// The window over a simulated bridge and fake USB volumes, shown.
std::unique_ptr<E2eWindow> showWindow(FakeVolumeSource **volumes,
                                      std::shared_ptr<SimBridgeBackend> *backend = nullptr)
{
    KorvaneDesktopSetup setup = simulatedWindowSetup();
    setup.deviceTickIntervalMs = TestTickMs;
    *volumes = static_cast<FakeVolumeSource *>(setup.volumeSource);
    if (backend)
        *backend = std::static_pointer_cast<SimBridgeBackend>(setup.bridgeBackend);
    auto window = std::make_unique<E2eWindow>(setup);
    window->show();
    return window;
}

// Lets go of something held once the GUI thread is on its way out: after the quit began, and a
// little later, so the quit is already waiting then.
class LateRelease
{
public:
    explicit LateRelease(std::function<void()> release)
        : m_thread([this, release = std::move(release)] {
            std::unique_lock lock(m_mutex);
            m_cond.wait(lock, [this] { return m_go; });
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            release();
        })
    {}
    ~LateRelease()
    {
        go();
        m_thread.join();
    }
    void go()
    {
        std::lock_guard lock(m_mutex);
        m_go = true;
        m_cond.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_go = false;
    std::thread m_thread;
};

// The Lumet behind a driver that can hang: while stalled, each write the host makes blocks in
// the driver call (in the writer's thread) until released, as a USB transfer to a unit that no
// longer takes bytes.
class StallingModel : public SimDeviceModel
{
public:
    explicit StallingModel(std::shared_ptr<SimDeviceModel> unit)
        : m_unit(std::move(unit))
    {}
    void received(SimBridge &bridge, const QByteArray &bytes) override
    {
        {
            std::unique_lock lock(m_mutex);
            ++m_inside;
            m_cond.wait(lock, [this] { return !m_stall; });
            --m_inside;
        }
        m_unit->received(bridge, bytes);
    }
    void baudRateChanged(SimBridge &bridge, int rate) override
    {
        m_unit->baudRateChanged(bridge, rate);
    }
    void openChanged(SimBridge &bridge, bool open) override { m_unit->openChanged(bridge, open); }

    void stall(bool on)
    {
        std::lock_guard lock(m_mutex);
        m_stall = on;
        m_cond.notify_all();
    }
    int stalledWrites() const
    {
        std::lock_guard lock(m_mutex);
        return m_inside;
    }

private:
    const std::shared_ptr<SimDeviceModel> m_unit;
    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_stall = false;
    int m_inside = 0;
};

} // namespace

class TestWindowQuit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void quitDuringKeyWrite_data();
    void quitDuringKeyWrite();
    void quitWhileDriverHangs();

private:
    QTemporaryDir m_dir;
};

void TestWindowQuit::init()
{
    settingsOfReturningUser();
}

void TestWindowQuit::cleanup()
{
    kvprompt::setAnswerer({});
    kvprompt::setFileDialogAnswerer({});
}

void TestWindowQuit::quitDuringKeyWrite_data()
{
    QTest::addColumn<bool>("realBox");
    QTest::newRow("busy question answered") << false;
    QTest::newRow("real busy question") << true;
}

// The user writes an update to a slow key (Shift and the update button) and quits while it is
// written, answering "Quit anyhow".
void TestWindowQuit::quitDuringKeyWrite()
{
    QFETCH(bool, realBox);
    QStringList asked;
    if (!realBox) {
        kvprompt::setAnswerer([&asked](const kvPromptRequest &request) {
            asked << request.text;
            return 1; // "Quit anyhow"
        });
    }
    const QString updateFile = m_dir.filePath(QStringLiteral("new.kvsu"));
    const QByteArray oldUpdate = kvuPackage(1000, 'o');
    const QByteArray newUpdate = kvuPackage(300000, 'n');
    QVERIFY(writeFileAt(m_dir.path(), QStringLiteral("new.kvsu"), newUpdate));
    kvprompt::setFileDialogAnswerer(
        [updateFile](const kvFileDialogRequest &) { return updateFile; });

    FakeVolumeSource *volumes = nullptr;
    auto window = showWindow(&volumes);
    const QString root = volumes->drive(QStringLiteral("key"));
    QVERIFY(writeZrtSystemFile(root, zrtKeySystemFile()));
    QVERIFY(writeFileAt(root, UpdateName, oldUpdate));
    volumes->mount(QStringLiteral("key"));
    QTRY_VERIFY_WITH_TIMEOUT(window->panel() && window->panel()->isInitialized(), Wait);

    volumes->holdWrites(true);
    auto *update = window->panel()->findChild<QPushButton *>(QStringLiteral("checkForUpdates"));
    QTRY_VERIFY(update && update->isEnabled());
    QTest::mouseClick(update, Qt::LeftButton, Qt::ShiftModifier);
    QTRY_COMPARE_WITH_TIMEOUT(volumes->heldWrites(), 1, Wait);
    QVERIFY(window->panel()->isBusy());

    {
        // The write goes on once the user has answered; the quit is waiting for it by then.
        LateRelease release([volumes] { volumes->holdWrites(false); });
        if (realBox)
            clickOnNextBox(QStringLiteral("Quit anyhow"), &asked, [&release] { release.go(); });
        else
            release.go();
        window->close();
    }
    QCOMPARE(asked, QStringList{BusyText});
    // The quit went through, and only after the write had ended.
    QVERIFY(!window->deviceApi()->isRunning());
    QCOMPARE(readFileAt(root, UpdateName), newUpdate);
    QCOMPARE(QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{".Korvane", UpdateName}));
    window.reset();
}

// A Lumet's driver call hangs at the moment the user quits: the quit waits until the call comes
// back (the worker may be writing to the unit, so its thread is never cut off or left running),
// and the program then ends in order.
void TestWindowQuit::quitWhileDriverHangs()
{
    FakeVolumeSource *volumes = nullptr;
    std::shared_ptr<SimBridgeBackend> backend;
    auto window = showWindow(&volumes, &backend);
    auto model = std::make_shared<StallingModel>(lmUnit());
    backend->plug(Device_Api::LmPortDescription, model);
    QTRY_VERIFY_WITH_TIMEOUT(window->panel() && window->panel()->isInitialized(), Wait);

    // The next ping hangs in the driver, longer than the worker's whole stop time.
    model->stall(true);
    QTRY_COMPARE_WITH_TIMEOUT(model->stalledWrites(), 1, Wait);
    {
        LateRelease release([model] {
            std::this_thread::sleep_for(
                std::chrono::milliseconds(2 * Device_Api::WorkerStopLimitMs + 2500));
            model->stall(false);
        });
        release.go();
        window->close();
        QVERIFY(!window->deviceApi()->isRunning());
    }
    window.reset();
}

KV_TEST_MAIN(TestWindowQuit)
#include "tst_window_quit.moc"
