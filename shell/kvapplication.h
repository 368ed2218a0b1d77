#pragma once
// The application object: builds and shows the main window behind a splash screen, hands it
// the library the program was started on, and runs the window's after-show start-up.
#include "shell/korvanedesktop.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

class QEvent;
class QSplashScreen;
class QTranslator;

// The library the user asked to open by starting the program on it (its last argument) or by
// a file-open event of the desktop. Changes only until it is handed to the main window.
class kvPendingLibrary
{
public:
    // An existing file's canonical path; the empty text for anything else.
    static QString candidate(const QString &path);

    // The last argument after the program's own path counts; no argument leaves it empty.
    void setFromArguments(const QStringList &arguments);
    // A file-open event replaces the pending library; after the hand-over it changes nothing.
    void fileOpened(const QString &path);
    // Takes a file-open event (true) or leaves the event alone (false).
    bool takeFileOpenEvent(QEvent *event);

    QString path() const { return m_path; }
    bool handedOver() const { return m_handedOver; }
    // Returns the pending library and freezes it.
    QString handOver();

private:
    QString m_path;
    bool m_handedOver = false;
};

// Watches a window, from before it is shown, for its first paint: the start-up opens the
// library only once the window stands on the screen, so the user sees it at once.
class kvFirstPaint : public QObject
{
    Q_OBJECT
public:
    explicit kvFirstPaint(QWidget *window);

    bool painted() const { return m_painted; }
    // Runs the event loop until the window has painted (and its picture was handed to the
    // screen) or timeoutMs passed, as for a window the platform never shows. True when it
    // painted; at once when that happened before the call.
    bool wait(int timeoutMs);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    bool m_painted = false;
    QEventLoop *m_loop = nullptr;
};

// The library the start-up will open: the pending one, else the last library when the user
// has it opened at start-up and it exists (its canonical path); the empty text for none.
QString kvStartupLibrary(const QString &pending);
// Starts reading that library beside the building of the window (kvLibraryPrefetch), with the
// tables as the window's models load them.
void kvPrefetchStartupLibrary(const QString &pending);

// Shows the main window, closes the splash screen (none: null), waits for the window's first
// paint and then runs its after-show start-up, which may open a large library.
void kvShowMainWindow(KorvaneDesktop *window, QSplashScreen *splash);

// Connects the application's last-window-closed signal to the window's quit, which every way
// of leaving the application passes.
void kvQuitWithLastWindow(KorvaneDesktop *window);

// Ends the application when the process is asked to stop: SIGTERM at log-out or shut-down,
// SIGHUP when its terminal goes, SIGINT from Ctrl+C. Whatever runs an event loop of its own then
// (a menu, a box, a dialog, a wizard, a drag) is ended first, as Escape ends it, and so is one
// that opens while the stop is under way; the window's quit runs only once control is back in
// the window's own event loop (never inside another loop, which the quit would pull the views
// from under), asks nothing, saves the edits and keeps the library named for the next start.
// While another program holds the library it waits for it, and says so on standard error.
// Further signals change nothing. Watches as long as it lives.
class kvStopSignals : public QObject
{
    Q_OBJECT
public:
    // How often a stop under way looks for loops to end and tries the quit.
    static constexpr int StepMs = 20;
    // How often a stop tries again to save edits that cannot be saved now (another program holds
    // the library). It keeps trying as long as the session lets the process live: a holder
    // usually lets go within seconds, and the session's own kill bounds the wait.
    static constexpr int SaveRetryMs = 250;

    explicit kvStopSignals(QObject *parent = nullptr);

    // The window whose quit a stop runs, from the event loop entered next (the application's
    // own). Until it is set, as during the start-up, a stop only ends the loops that run.
    void setWindow(KorvaneDesktop *window);
    bool stopRequested() const { return m_stopRequested; }

private:
    void signalled();
    void step();
    bool inWindowLoop() const;
    void tryQuit();

    QPointer<KorvaneDesktop> m_window;
    bool m_stopRequested = false;
    bool m_quitPosted = false;
    QTimer m_steps;
    QElapsedTimer m_lastTry;
};

// Lets a stop signal end the window's application (kvStopSignals) as long as the window lives.
void kvQuitOnStopSignals(KorvaneDesktop *window);

// Organization and application names (they place the settings) and the organization domain.
void kvSetApplicationIdentity();
// Registers the bundled "Korvane LM type" face and maps the style sheets' font families
// ("Lucida Sans Unicode", "Lucida Grande") to the bundled system font, so every machine draws
// the same. Returns the id of the registered face, -1 when it failed.
int kvInstallApplicationFonts();
// Writes "defaultLocale" from defaultLocaleName() when it is missing, makes that locale the
// default and returns its name.
QString kvEnsureDefaultLocale();
// Loads ":/translations/<locale>"; false (texts stay English) when there is none, as for
// "en_US".
bool kvLoadInterfaceTranslator(QTranslator *translator, const QString &locale);

class kvApplication : public QApplication
{
    Q_OBJECT
public:
    kvApplication(int &argc, char **argv, KorvaneDesktopSetup setup = {});
    ~kvApplication() override;

    KorvaneDesktop *mainWindow() const { return m_mainWindow; }
    QString pendingLibraryPath() const { return m_pending.path(); }

public Q_SLOTS:
    void focus_has_changed(QWidget *old, QWidget *now);

protected:
    bool event(QEvent *event) override;

private:
    kvPendingLibrary m_pending;
    // From the start: a stop during the start-up ends its wizard or boxes, and the quit follows
    // once the window's event loop runs.
    kvStopSignals *m_stopSignals = nullptr;
    KorvaneDesktop *m_mainWindow = nullptr;
};
