#include "shell/kvapplication.h"

#include "library/kvhelpers.h"
#include "library/kvlibraryprefetch.h"
#include "shell/kvappinfo.h"
#include "shell/kvsplashscreen.h"
#include "shell/kvstartuptrace.h"
#include "views/kvgetinfodialog.h"

#include <QDialog>
#include <QDrag>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QFont>
#include <QFontDatabase>
#include <QLocale>
#include <QSettings>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QTranslator>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <mutex>
#include <utility>

namespace {

// How long the start-up waits for the window to be drawn before it goes on regardless.
constexpr int FirstPaintTimeoutMs = 2000;

// The stop signals reach the event loop through this pair: the handler may only write a byte.
int stopSignalPipe[2] = {-1, -1};

void noteStopSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(stopSignalPipe[0], &byte, 1);
    errno = saved;
}

bool installStopSignals()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, stopSignalPipe) != 0)
        return false;
    struct sigaction action = {};
    action.sa_handler = noteStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        sigaction(signal, &action, nullptr);
    return true;
}

} // namespace

QString kvPendingLibrary::candidate(const QString &path)
{
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return {};
    return info.canonicalFilePath();
}

void kvPendingLibrary::setFromArguments(const QStringList &arguments)
{
    if (m_handedOver)
        return;
    m_path = arguments.size() > 1 ? candidate(arguments.last()) : QString();
}

void kvPendingLibrary::fileOpened(const QString &path)
{
    if (m_handedOver)
        return;
    m_path = candidate(path);
}

bool kvPendingLibrary::takeFileOpenEvent(QEvent *event)
{
    if (event->type() != QEvent::FileOpen)
        return false;
    fileOpened(static_cast<QFileOpenEvent *>(event)->file());
    return true;
}

QString kvPendingLibrary::handOver()
{
    m_handedOver = true;
    return m_path;
}

kvFirstPaint::kvFirstPaint(QWidget *window)
    : m_window(window)
{
    window->installEventFilter(this);
}

bool kvFirstPaint::wait(int timeoutMs)
{
    if (m_painted)
        return true;
    QEventLoop loop;
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    m_loop = &loop;
    loop.exec();
    m_loop = nullptr;
    return m_painted;
}

bool kvFirstPaint::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Paint && !m_painted) {
        m_painted = true;
        m_window->removeEventFilter(this);
        // The loop ends once this paint and the flush that follows it are done.
        if (m_loop)
            m_loop->quit();
    }
    return false;
}

QString kvStartupLibrary(const QString &pending)
{
    if (!pending.isEmpty())
        return pending;
    const QSettings settings;
    if (!settings.value(QStringLiteral("korvanedesktop_opendefaultlib")).toBool())
        return {};
    return kvPendingLibrary::candidate(settings.value(QStringLiteral("defaultlib")).toString());
}

void kvPrefetchStartupLibrary(const QString &pending)
{
    // The trip list in record order and the alert book as stored, as the window loads them.
    kvLibraryPrefetch::start(kvStartupLibrary(pending), {{QStringLiteral("records"), 1},
                                                         {QStringLiteral("records_alertbook")}});
}

void kvShowMainWindow(KorvaneDesktop *window, QSplashScreen *splash)
{
    kvFirstPaint firstPaint(window);
    window->show();
    if (splash)
        splash->finish(window);
    // Opening a large library takes a while: the window is drawn first.
    firstPaint.wait(FirstPaintTimeoutMs);
    window->afterShowStartup();
    kvStartupTrace::mark("startup-done");
}

void kvSetApplicationIdentity()
{
    QCoreApplication::setOrganizationName(QString::fromLatin1(kvOrganizationName));
    QCoreApplication::setOrganizationDomain(QString::fromLatin1(kvOrganizationDomain));
    QCoreApplication::setApplicationName(QString::fromLatin1(kvApplicationName));
}

int kvInstallApplicationFonts()
{
    const int id =
        QFontDatabase::addApplicationFont(QStringLiteral(":/resources/Korvane_LM_font.ttf"));
    const QString substitute = QStringLiteral("DejaVu Sans");
    QFont::insertSubstitution(QStringLiteral("Lucida Sans Unicode"), substitute);
    QFont::insertSubstitution(QStringLiteral("Lucida Grande"), substitute);
    return id;
}

QString kvEnsureDefaultLocale()
{
    QSettings settings;
    if (!settings.contains(QStringLiteral("defaultLocale")))
        settings.setValue(QStringLiteral("defaultLocale"), defaultLocaleName());
    const QString name = settings.value(QStringLiteral("defaultLocale")).toString();
    QLocale::setDefault(QLocale(name));
    return name;
}

bool kvLoadInterfaceTranslator(QTranslator *translator, const QString &locale)
{
    return translator->load(QStringLiteral(":/translations/%1").arg(locale));
}

void kvQuitWithLastWindow(KorvaneDesktop *window)
{
    QObject::connect(qApp, &QGuiApplication::lastWindowClosed, window,
                     &KorvaneDesktop::quitApplication);
}

kvStopSignals::kvStopSignals(QObject *parent)
    : QObject(parent)
{
    static std::once_flag once;
    static bool installed = false;
    std::call_once(once, [] { installed = installStopSignals(); });
    m_steps.setInterval(StepMs);
    connect(&m_steps, &QTimer::timeout, this, &kvStopSignals::step);
    if (!installed)
        return;
    auto *notifier = new QSocketNotifier(stopSignalPipe[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &kvStopSignals::signalled);
}

void kvStopSignals::setWindow(KorvaneDesktop *window)
{
    m_window = window;
    // The window runs in the event loop entered next; its changes of the library wait for it too.
    if (window)
        window->setOwnEventLoopLevel(QThread::currentThread()->loopLevel() + 1);
    if (m_stopRequested && window)
        window->stopRequested();
}

void kvStopSignals::signalled()
{
    char bytes[16];
    while (::read(stopSignalPipe[1], bytes, sizeof bytes) > 0) {
    }
    // A second signal (a second Ctrl+C, the session's end after a terminal's hang-up) neither
    // starts the quit again nor calls it off.
    if (std::exchange(m_stopRequested, true))
        return;
    if (m_window)
        m_window->stopRequested();
    m_steps.start();
    step();
}

namespace {

// Ends a dialog or box as Escape or its close button would, except the trip information, whose
// typed texts are kept as its own Close button keeps them. A dialog that refuses (a firmware
// update under way) stays until it lets itself be closed.
void endModal(QWidget *modal)
{
    if (auto *tripInfo = qobject_cast<kvGetInfoDialog *>(modal)) {
        tripInfo->doClose();
        return;
    }
    if (modal->close())
        return;
    // A box without an escape button ignores its close.
    if (auto *dialog = qobject_cast<QDialog *>(modal))
        dialog->reject();
}

} // namespace

void kvStopSignals::step()
{
    // Before the start-up has handed over its window, every loop is another one.
    const bool otherLoop = !inWindowLoop();
    // The loops end once control is back in them; the quit waits for a later step. Also a modal
    // dialog shown without a loop of its own (the self-update's) ends, and so does a box that
    // opens while the stop is under way: nothing is asked any more.
    if (otherLoop)
        QDrag::cancel();
    for (int i = 0; i < 8 && QApplication::activePopupWidget(); ++i)
        QApplication::activePopupWidget()->close();
    if (QWidget *modal = QApplication::activeModalWidget())
        endModal(modal);
    if (otherLoop || m_quitPosted || (m_lastTry.isValid() && !m_lastTry.hasExpired(SaveRetryMs)))
        return;
    // Not from this slot: a box the quit shows runs a loop, which the steps have to end, and a
    // timer does not fire again while its own slot runs.
    m_quitPosted = true;
    QMetaObject::invokeMethod(this, &kvStopSignals::tryQuit, Qt::QueuedConnection);
}

bool kvStopSignals::inWindowLoop() const
{
    return m_window && m_window->inOwnEventLoop();
}

void kvStopSignals::tryQuit()
{
    m_quitPosted = false;
    if (!inWindowLoop())
        return;
    m_lastTry.start();
    if (m_window->quitOnStopSignal(false))
        m_steps.stop();
}

void kvQuitOnStopSignals(KorvaneDesktop *window)
{
    (new kvStopSignals(window))->setWindow(window);
}

kvApplication::kvApplication(int &argc, char **argv, KorvaneDesktopSetup setup)
    : QApplication(argc, argv)
{
    m_stopSignals = new kvStopSignals(this);
    m_pending.setFromArguments(QCoreApplication::arguments());
    // Read while the window is built; a file-open event for another library leaves it unused.
    kvPrefetchStartupLibrary(m_pending.path());
    kvInstallApplicationFonts();
    QFont font(QStringLiteral("Lucida Sans Unicode"));
    font.setPixelSize(12);
    QApplication::setFont(font);

    // Translates only what the rest of this constructor builds; main() installs the lasting one.
    QTranslator translator;
    if (kvLoadInterfaceTranslator(&translator, kvEnsureDefaultLocale()))
        installTranslator(&translator);

    kvSplashScreen splash(QPixmap(QStringLiteral(":/images/about_bg.png")));
    splash.show();
    splash.repaint();
    QCoreApplication::processEvents();

    m_mainWindow = new KorvaneDesktop(nullptr, std::move(setup));
    kvStartupTrace::mark("window-built");
    kvStartupTrace::watchPaints(m_mainWindow);
    const QString pending = m_pending.handOver();
    if (!pending.isEmpty())
        m_mainWindow->setPendingLibraryPath(pending);
    kvShowMainWindow(m_mainWindow, &splash);

    kvQuitWithLastWindow(m_mainWindow);
    m_stopSignals->setWindow(m_mainWindow);
    connect(this, &QApplication::focusChanged, this, &kvApplication::focus_has_changed);
}

kvApplication::~kvApplication()
{
    // The window stops the device thread and the import before it goes; nothing may still
    // run when the application object is destroyed. Edits its quit did not save (the event
    // loop ended some other way) go with it: the user learns which.
    if (m_mainWindow)
        m_mainWindow->tellEndedWithoutEdits(QString());
    delete m_mainWindow;
    kvLibraryPrefetch::discard();
}

void kvApplication::focus_has_changed(QWidget *, QWidget *) {}

bool kvApplication::event(QEvent *event)
{
    if (m_pending.takeFileOpenEvent(event))
        return true;
    return QApplication::event(event);
}
