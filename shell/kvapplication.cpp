#include "shell/kvapplication.h"

#include "library/kvhelpers.h"
#include "library/kvlibraryprefetch.h"
#include "shell/kvappinfo.h"
#include "shell/kvsplashscreen.h"
#include "shell/kvstartuptrace.h"

#include <QFileInfo>
#include <QFileOpenEvent>
#include <QFont>
#include <QFontDatabase>
#include <QLocale>
#include <QSettings>
#include <QTimer>
#include <QTranslator>

namespace {

// How long the start-up waits for the window to be drawn before it goes on regardless.
constexpr int FirstPaintTimeoutMs = 2000;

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

kvApplication::kvApplication(int &argc, char **argv, KorvaneDesktopSetup setup)
    : QApplication(argc, argv)
{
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
    connect(this, &QApplication::focusChanged, this, &kvApplication::focus_has_changed);
}

kvApplication::~kvApplication()
{
    // The window stops the device thread and the import before it goes; nothing may still
    // run when the application object is destroyed.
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
