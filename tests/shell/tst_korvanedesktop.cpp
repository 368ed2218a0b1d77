// The main window frame over a simulated device link: first-start settings, geometry, the
// widget tree, menus, the progress view's wiring, resources and what the shown window draws.
#include "devicelink/device_api.h"
#include "devicepanels/updateservices.h"
#include "shell/korvanedesktop.h"
#include "shell/kvapplication.h"
#include "shell/kvcollectionwidget.h"
#include "shell/mainprogressview.h"
#include "support/fakevolumesource.h"
#include "support/fifotrap.h"
#include "support/kvtestmain.h"
#include "support/simbridgebackend.h"
#include "support/windowsetup.h"
#include "views/focusawarelineedit.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QNetworkProxy>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStackedLayout>
#include <QTemporaryDir>
#include <QTranslator>

namespace {

// A simulated device link without bridges, no USB keys, no world map, no postal codes.
KorvaneDesktopSetup simulatedSetup(const QString &postalFolder)
{
    KorvaneDesktopSetup setup;
    setup.bridgeBackend = std::make_shared<kvtest::SimBridgeBackend>();
    setup.volumeSource = new kvtest::FakeVolumeSource;
    setup.mapShapePath.clear();
    setup.mapIsoCodesPath.clear();
    setup.postalFolder = postalFolder;
    return setup;
}

std::unique_ptr<KorvaneDesktop> makeWindow(const QString &postalFolder)
{
    return std::make_unique<KorvaneDesktop>(nullptr, simulatedSetup(postalFolder));
}

} // namespace

class TestKorvaneDesktop : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void firstStartDefaultsWrittenOnce();
    void proxyFromServicesFile();
    void servicesFifoHoldsNoStart();
    void geometry_data();
    void geometry();
    void saveRestoreCyclesDoNotDrift();
    void initialWidgets_data();
    void initialWidgets();
    void initialMenus();
    void libraryMenuLocking();
    void translatedWindow_data();
    void translatedWindow();
    void deviceProgressReachesView();
    void resourcesExist_data();
    void resourcesExist();
    void windowResourcesExist();
    void shownWindowColours();
    void quitSavesGeometryAndStopsDevices();
    void destructionStopsThreads();

private:
    QTemporaryDir m_postal;
    std::unique_ptr<KorvaneDesktop> m_window;
};

void TestKorvaneDesktop::initTestCase()
{
    QVERIFY(m_postal.isValid());
    kvInstallApplicationFonts();
}

void TestKorvaneDesktop::init()
{
    m_window.reset();
    QSettings().clear();
}

// Building the window over cleared settings writes all four switches as true. A later start that
// finds some of them still stored writes none of them, not even the one that was removed. The
// second start is what proves this.
void TestKorvaneDesktop::firstStartDefaultsWrittenOnce()
{
    const QStringList switches = {"korvanedesktop_opendefaultlib", "korvanedesktop_checkforupdates",
                                  "korvanedevice_firststartup", "korvanedesktop_runregionwizard"};
    // The window is a temporary: it is destroyed at the end of this statement, so only what its
    // constructor wrote to QSettings is checked.
    makeWindow(m_postal.path());
    for (const QString &key : switches)
        QVERIFY2(QSettings().value(key).toBool(), qPrintable(key));

    // A later start writes none of them again.
    QSettings().setValue(QStringLiteral("korvanedesktop_opendefaultlib"), false);
    // Only one key is removed rather than clearing everything, so a start that filled in each
    // missing default on its own would fail the check below.
    QSettings().remove(QStringLiteral("korvanedesktop_runregionwizard"));
    makeWindow(m_postal.path());
    QCOMPARE(QSettings().value(QStringLiteral("korvanedesktop_opendefaultlib")).toBool(), false);
    QVERIFY(!QSettings().contains(QStringLiteral("korvanedesktop_runregionwizard")));
}

// A services file in INI format with proxy_hostname and proxy_port must make the window set an
// application-wide HTTP proxy while it is being built.
void TestKorvaneDesktop::proxyFromServicesFile()
{
    const QString services = m_postal.path() + QStringLiteral("/services");
    {
        QSettings file(services, QSettings::IniFormat);
        file.setValue(QStringLiteral("proxy_hostname"), QStringLiteral("proxy.korvane.invalid"));
        file.setValue(QStringLiteral("proxy_port"), 3128);
    }
    KorvaneDesktopSetup setup = simulatedSetup(m_postal.path());
    setup.servicesFile = services;
    m_window = std::make_unique<KorvaneDesktop>(nullptr, std::move(setup));

    // The proxy is captured first, and the process-wide state is reset before any comparison. A
    // failing QCOMPARE returns from the function, and without this order it would leave the
    // services path, proxy and file in place for the tests that follow.
    const QNetworkProxy proxy = QNetworkProxy::applicationProxy();
    setServicesFilePath(QString());
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    QFile::remove(services);
    QCOMPARE(proxy.type(), QNetworkProxy::HttpProxy);
    QCOMPARE(proxy.hostName(), QStringLiteral("proxy.korvane.invalid"));
    QCOMPARE(proxy.port(), quint16(3128));
}

// A FIFO named "services" beside the program: the window is built without waiting for a
// writer, and without a proxy.
void TestKorvaneDesktop::servicesFifoHoldsNoStart()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    kvtest::FifoTrap services(folder.filePath(QStringLiteral("services")));
    QVERIFY(services.isValid());
    KorvaneDesktopSetup setup = simulatedSetup(m_postal.path());
    setup.servicesFile = services.path();
    m_window = std::make_unique<KorvaneDesktop>(nullptr, std::move(setup));
    // The blocked state is read right after construction and checked only after the global state
    // is reset, for the same reason as in proxyFromServicesFile.
    const bool blocked = services.readerWasBlocked();
    const QNetworkProxy proxy = QNetworkProxy::applicationProxy();
    setServicesFilePath(QString());
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    QVERIFY(!blocked);
    // Nothing is read from the FIFO, so no proxy may be set.
    QCOMPARE(proxy.type(), QNetworkProxy::NoProxy);
}

// The stored values are QVariant columns so that an invalid QVariant means "no key stored at all".
// When nothing is stored, the window uses position 200,200, size 1120x800 and a 200 px left pane.
void TestKorvaneDesktop::geometry_data()
{
    QTest::addColumn<QVariant>("pos");
    QTest::addColumn<QVariant>("size");
    QTest::addColumn<QVariant>("splitterLeft");
    QTest::addColumn<QPoint>("expectedPos");
    QTest::addColumn<QSize>("expectedSize");
    QTest::addColumn<int>("expectedLeft");

    QTest::newRow("no stored geometry")
        << QVariant() << QVariant() << QVariant() << QPoint(200, 200) << QSize(1120, 800) << 200;
    QTest::newRow("stored") << QVariant(QPoint(40, 60)) << QVariant(QSize(900, 700))
                            << QVariant(260) << QPoint(40, 60) << QSize(900, 700) << 260;
    // A stored 400x300 is below the 800x600 minimum and is raised to it, while the stored position
    // is kept. With no splitterLeft stored, the left pane falls back to 200.
    QTest::newRow("too small: raised to the minimum")
        << QVariant(QPoint(10, 20)) << QVariant(QSize(400, 300)) << QVariant() << QPoint(10, 20)
        << QSize(800, 600) << 200;
    // (-1, -1) marks "somewhere on the primary screen".
    QTest::newRow("off every screen: brought back")
        << QVariant(QPoint(30000, 30000)) << QVariant(QSize(900, 700)) << QVariant()
        << QPoint(-1, -1) << QSize(900, 700) << 200;
    // Only a position far above the screens is stored, so the size also falls back to its 1120x800
    // default.
    QTest::newRow("above every screen: brought back")
        << QVariant(QPoint(100, -5000)) << QVariant() << QVariant() << QPoint(-1, -1)
        << QSize(1120, 800) << 200;
}

// Only the valid values of the row are written under the MainWindow group, inside a block so the
// settings object is gone before the window reads them. The window is then shown, so its real
// position and size are compared.
void TestKorvaneDesktop::geometry()
{
    QFETCH(QVariant, pos);
    QFETCH(QVariant, size);
    QFETCH(QVariant, splitterLeft);
    QFETCH(QPoint, expectedPos);
    QFETCH(QSize, expectedSize);
    QFETCH(int, expectedLeft);
    {
        QSettings settings;
        settings.beginGroup(QStringLiteral("MainWindow"));
        if (pos.isValid())
            settings.setValue(QStringLiteral("pos"), pos);
        if (size.isValid())
            settings.setValue(QStringLiteral("size"), size);
        if (splitterLeft.isValid())
            settings.setValue(QStringLiteral("splitterLeft"), splitterLeft);
    }

    m_window = makeWindow(m_postal.path());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QCOMPARE(m_window->size(), expectedSize);
    QCOMPARE(m_window->minimumSize(), QSize(800, 600));
    QCOMPARE(m_window->baseSize(), QSize(1120, 800));
    // For the off-screen rows the exact spot is not fixed. Only the window's top-left point must
    // lie in the primary screen's available area; the point is printed on failure.
    if (expectedPos == QPoint(-1, -1)) {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(
            screen.contains(m_window->pos()),
            qPrintable(QStringLiteral("%1,%2").arg(m_window->pos().x()).arg(m_window->pos().y())));
    } else {
        QCOMPARE(m_window->pos(), expectedPos);
    }
    auto *splitter = m_window->findChild<QSplitter *>(QStringLiteral("splitter"));
    QVERIFY(splitter);
    // QList::value returns 0 when the splitter has no panes, so a missing pane fails this
    // comparison rather than reading out of range.
    QCOMPARE(splitter->sizes().value(0), expectedLeft);
}

// Ten build, show and write cycles over the same stored geometry. Each cycle must restore exactly
// what the previous one saved. If every round trip shifted the window by, say, a 1 px frame
// margin, the second cycle would already read 121,141 instead of 120,140.
void TestKorvaneDesktop::saveRestoreCyclesDoNotDrift()
{
    {
        QSettings settings;
        settings.beginGroup(QStringLiteral("MainWindow"));
        settings.setValue(QStringLiteral("pos"), QPoint(120, 140));
        settings.setValue(QStringLiteral("size"), QSize(900, 700));
        settings.setValue(QStringLiteral("splitterLeft"), 240);
    }
    for (int cycle = 0; cycle < 10; ++cycle) {
        auto window = makeWindow(m_postal.path());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(window->pos(), QPoint(120, 140));
        // The settings are saved by calling writeAppSettings directly rather than through Quit.
        // Each cycle's window is destroyed at the end of its loop iteration, before the next
        // window is built.
        window->writeAppSettings();
        QSettings settings;
        settings.beginGroup(QStringLiteral("MainWindow"));
        QCOMPARE(settings.value(QStringLiteral("pos")).toPoint(), QPoint(120, 140));
        QCOMPARE(settings.value(QStringLiteral("size")).toSize(), QSize(900, 700));
        QCOMPARE(settings.value(QStringLiteral("splitterLeft")).toInt(), 240);
    }
}

// Each row names a child widget by its object name and gives its class, visibility, enabled state,
// fixed size and text. A side counts as fixed when its minimum and maximum both equal the given
// value.
void TestKorvaneDesktop::initialWidgets_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QSize>("fixedSize"); // -1 for a side that is not fixed
    QTest::addColumn<QString>("text");

    // The text defaults to empty. It is compared only for QLabel and QLineEdit widgets, so for
    // every other class the text column is ignored.
    auto row = [](const char *name, const char *cls, bool visible, bool enabled, QSize fixed,
                  const QString &text = QString()) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(cls) << visible
                            << enabled << fixed << text;
    };
    row("centralWidget", "QWidget", true, true, QSize(-1, -1));
    row("headerPanel", "QFrame", true, true, QSize(-1, 78));
    row("progressFrame", "QFrame", true, true, QSize(420, 49));
    row("searcharea", "kvSearchLineEdit", true, false, QSize(155, 23));
    row("searchField", "focusawareLineEdit", true, false, QSize(124, 20), "Search");
    row("splitter", "QSplitter", true, true, QSize(-1, -1));
    row("mainScroller", "QScrollArea", true, true, QSize(-1, -1));
    row("lab_device", "QLabel", true, true, QSize(-1, -1), "KORVANE DEVICE");
    row("lab_deviceNone", "QLabel", true, true, QSize(-1, -1), "No device connected");
    row("col_device", "kvCollectionWidget", true, true, QSize(-1, 17));
    row("lab_library", "QLabel", true, true, QSize(-1, -1), "DATABASE");
    row("lab_libraryStatus", "QLabel", true, true, QSize(-1, -1), "No database open");
    row("col_library", "kvCollectionWidget", false, true, QSize(-1, 68));
    row("lab_mileagelogfolders", "kvCollectionLabel", false, true, QSize(-1, -1),
        "MILEAGELOG FOLDERS");
    row("col_mileagelogfolders", "kvCollectionWidget", false, true, QSize(-1, 20));
    row("emptyView", "QFrame", true, true, QSize(-1, -1));
    row("footerPanel", "QFrame", true, true, QSize(-1, 30));
    row("toolbar_AddFolder", "QPushButton", true, false, QSize(37, 17));
    row("footerText", "QLabel", true, true, QSize(-1, 18), "");
}

// Each data row builds and shows a fresh window, so the whole-window checks at the end run once
// per row.
void TestKorvaneDesktop::initialWidgets()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(bool, visible);
    QFETCH(bool, enabled);
    QFETCH(QSize, fixedSize);
    QFETCH(QString, text);

    m_window = makeWindow(m_postal.path());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // findChild searches the whole tree by object name; a name that is not found stops the row
    // here.
    auto *widget = m_window->findChild<QWidget *>(name);
    QVERIFY(widget);
    // The class name comes from the widget's meta object, so a plain base-class widget where a
    // subclass is expected fails.
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);
    QCOMPARE(widget->isVisible(), visible);
    QCOMPARE(widget->isEnabled(), enabled);
    if (fixedSize.width() >= 0) {
        QCOMPARE(widget->minimumWidth(), fixedSize.width());
        QCOMPARE(widget->maximumWidth(), fixedSize.width());
    }
    if (fixedSize.height() >= 0) {
        QCOMPARE(widget->minimumHeight(), fixedSize.height());
        QCOMPARE(widget->maximumHeight(), fixedSize.height());
    }
    if (auto *label = qobject_cast<QLabel *>(widget))
        QCOMPARE(label->text(), text);
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        QCOMPARE(edit->text(), text);

    // Page, lists and progress view as a whole.
    QCOMPARE(m_window->pageStack()->currentIndex(), 0);
    QCOMPARE(m_window->pageStack()->currentWidget()->objectName(), QStringLiteral("emptyView"));
    QVERIFY(!m_window->progressView()->isVisible());
    auto *library = m_window->findChild<QListWidget *>(QStringLiteral("col_library"));
    // The library list holds its two entries and the device list its single hidden item, even
    // though col_library itself is hidden when no database is open.
    QCOMPARE(library->count(), 2);
    QCOMPARE(library->item(0)->text(), QStringLiteral("MileageLog"));
    QCOMPARE(library->item(1)->text(), QStringLiteral("AlertBook"));
    auto *device = m_window->findChild<QListWidget *>(QStringLiteral("col_device"));
    QCOMPARE(device->count(), 1);
    QVERIFY(device->item(0)->isHidden());
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Korvane Desktop Beta"));
    QVERIFY(!m_window->findChild<QWidget *>(QStringLiteral("searchField"))->hasFocus());
}

// The window is not shown here; the menus are read from the menu bar's actions.
void TestKorvaneDesktop::initialMenus()
{
    m_window = makeWindow(m_postal.path());
    const QList<QAction *> menus = m_window->menuBar()->actions();
    QStringList titles;
    for (QAction *menu : menus)
        titles.append(menu->text());
    QCOMPARE(titles, (QStringList{"File", "Edit", "Records", "Korvane device", "Help"}));
    QVERIFY(menus.at(0)->isEnabled());
    QVERIFY(menus.at(1)->isEnabled());
    // For Records and Korvane device it is the QMenu itself that is checked, not its action in the
    // menu bar.
    QVERIFY(!menus.at(2)->menu()->isEnabled());
    QVERIFY(!menus.at(3)->menu()->isEnabled());

    QStringList fileTexts;
    for (QAction *action : menus.at(0)->menu()->actions())
        fileTexts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(fileTexts, (QStringList{"New MileageLog folder", "New Smart MileageLog folder...", "-",
                                     "Create new database...", "Open existing database...",
                                     "Close current database", "-", "Preferences", "-", "Export...",
                                     "Print...", "-", "Quit"}));
    QStringList editTexts;
    for (QAction *action : menus.at(1)->menu()->actions())
        editTexts.append(action->text());
    QCOMPARE(editTexts,
             (QStringList{"&Cut", "&Copy", "&Paste", "Delete", "Select All", "Select None"}));

    // Action texts are compared exactly, mnemonics included, so "&Undo" is not in this list and
    // must be disabled.
    const QStringList enabled = {"Create new database...",
                                 "Open existing database...",
                                 "Preferences",
                                 "Quit",
                                 "About",
                                 "Check for Korvane Desktop update"};
    // Every action anywhere in the window must be enabled exactly when its text is in the list.
    // Separators and actions that only open a submenu are skipped.
    for (QAction *action : m_window->findChildren<QAction *>()) {
        // A folder list's context-menu actions are set up when their menu opens.
        if (action->isSeparator() || action->menu() ||
            qobject_cast<kvCollectionWidget *>(action->parent()))
            continue;
        QVERIFY2(action->isEnabled() == enabled.contains(action->text()),
                 qPrintable(action->text()));
    }

    // Quit, Delete and Select None have fixed key sequences. Copy, Select All and Undo use the
    // platform's key bindings, compared as whole lists because a platform may bind several
    // sequences to one command.
    QCOMPARE(kvtest::windowAction(m_window.get(), "Quit")->shortcut(),
             QKeySequence(QStringLiteral("Ctrl+Q")));
    QCOMPARE(kvtest::windowAction(m_window.get(), "Delete")->shortcut(),
             QKeySequence(Qt::Key_Backspace));
    QCOMPARE(kvtest::windowAction(m_window.get(), "Select None")->shortcut(),
             QKeySequence(QStringLiteral("Shift+Ctrl+A")));
    QCOMPARE(kvtest::windowAction(m_window.get(), "&Copy")->shortcuts(),
             QKeySequence::keyBindings(QKeySequence::Copy));
    QCOMPARE(kvtest::windowAction(m_window.get(), "Select All")->shortcuts(),
             QKeySequence::keyBindings(QKeySequence::SelectAll));
    // Undo is not among the Edit menu's entries, yet it exists as a window action and must start
    // disabled.
    QAction *undo = kvtest::windowAction(m_window.get(), "&Undo");
    QVERIFY(undo);
    QVERIFY(!undo->isEnabled());
    QCOMPARE(undo->shortcuts(), QKeySequence::keyBindings(QKeySequence::Undo));
}

void TestKorvaneDesktop::libraryMenuLocking()
{
    m_window = makeWindow(m_postal.path());
    QAction *create = kvtest::windowAction(m_window.get(), "Create new database...");
    QAction *open = kvtest::windowAction(m_window.get(), "Open existing database...");
    QAction *close = kvtest::windowAction(m_window.get(), "Close current database");
    QVERIFY(create && open && close);

    // Disabling turns off all three library actions, whatever the library state is.
    m_window->disableLibraryMenu();
    QVERIFY(!create->isEnabled());
    QVERIFY(!open->isEnabled());
    QVERIFY(!close->isEnabled());
    m_window->enableLibraryMenu();
    QVERIFY(create->isEnabled());
    QVERIFY(open->isEnabled());
    // No library is open, so closing stays unavailable.
    QVERIFY(!close->isEnabled());
}

// For each locale the row gives the expected File menu title and library status label. The en_US
// row expects the untranslated texts.
void TestKorvaneDesktop::translatedWindow_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("libraryStatus");
    QTest::newRow("nl_NL") << "nl_NL"
                           << "Bestand"
                           << "Geen database geopend";
    QTest::newRow("es_ES") << "es_ES"
                           << "Archivo"
                           << "Sin base de datos abierta";
    QTest::newRow("de_DE") << "de_DE"
                           << "Datei"
                           << "Keine Datenbank geöffnet";
    QTest::newRow("en_US") << "en_US"
                           << "File"
                           << "No database open";
}

// The translator is installed only while the window is built. Its texts are set at construction,
// so removing the translator afterwards leaves them in place. If loading fails, the window is
// built untranslated and the comparisons fail for the non-English rows.
void TestKorvaneDesktop::translatedWindow()
{
    QFETCH(QString, locale);
    QFETCH(QString, file);
    QFETCH(QString, libraryStatus);
    QTranslator translator;
    if (kvLoadInterfaceTranslator(&translator, locale))
        QCoreApplication::installTranslator(&translator);
    m_window = makeWindow(m_postal.path());
    // The translator is removed before this local object goes out of scope, because the
    // application only keeps a pointer to it. Later tests therefore build untranslated windows.
    QCoreApplication::removeTranslator(&translator);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

    QCOMPARE(m_window->menuBar()->actions().at(0)->text(), file);
    QCOMPARE(m_window->findChild<QLabel *>(QStringLiteral("lab_libraryStatus"))->text(),
             libraryStatus);
    // Every caption and status of the left panel fits its default width.
    auto *left = m_window->findChild<QWidget *>(QStringLiteral("mainScroller"));
    // Settings were cleared in init, so the left pane has its default 200 px width.
    QCOMPARE(left->width(), 200);
    // Each label's preferred width is compared with the pane, so a translation wider than 200 px
    // fails and names the label's text.
    for (QLabel *label : left->findChildren<QLabel *>())
        QVERIFY2(label->sizeHint().width() <= left->width(), qPrintable(label->text()));
    // A snapshot is saved only when KV_SNAPSHOT_DIR is set, one file per locale.
    if (!qEnvironmentVariableIsEmpty("KV_SNAPSHOT_DIR"))
        m_window->grab().save(qEnvironmentVariable("KV_SNAPSHOT_DIR") +
                              QStringLiteral("/mainwindow_%1.png").arg(locale));
}

// The progress view is shown with the caption passed to setupMainProgress, follows the facade's
// dataProgress reports, and hides on done.
void TestKorvaneDesktop::deviceProgressReachesView()
{
    m_window = makeWindow(m_postal.path());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    MainProgressView *view = m_window->progressView();
    m_window->setupMainProgress(QStringLiteral("Reading log"));
    QVERIFY(view->isVisible());
    QCOMPARE(view->findChild<QLabel *>(QStringLiteral("kvActionLabel"))->text(),
             QStringLiteral("Reading log"));

    // The facade reports from its own thread; the view gets the reports queued.
    QMetaObject::invokeMethod(
        m_window->deviceApi(), [api = m_window->deviceApi()] { Q_EMIT api->dataProgress(42); },
        Qt::QueuedConnection);
    QTRY_COMPARE(view->findChild<QProgressBar *>(QStringLiteral("p1"))->value(), 42);
    // The progress label shows the same value as a percentage, 42 giving "42%".
    QCOMPARE(view->findChild<QLabel *>(QStringLiteral("kvProgressLabel"))->text(),
             QStringLiteral("42%"));
    if (!qEnvironmentVariableIsEmpty("KV_SNAPSHOT_DIR"))
        m_window->findChild<QWidget *>(QStringLiteral("headerPanel"))
            ->grab()
            .save(qEnvironmentVariable("KV_SNAPSHOT_DIR") + QStringLiteral("/header.png"));
    // Emitted from the test's own thread, done must hide the view at once: the view is checked
    // without any wait.
    Q_EMIT m_window->deviceApi()->done();
    QVERIFY(!view->isVisible());
}

// Each row gives a resource path and its expected pixel size. An invalid QSize, as for the logo or
// the empty background, skips the size check.
void TestKorvaneDesktop::resourcesExist_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    const QList<std::pair<const char *, QSize>> images = {
        {":/images/about_bg.png", QSize(611, 345)},
        {":/images/korvane_logo_black.png", QSize()},
        {":/images/bg_status.png", QSize(420, 49)},
        {":/images/bg_search.png", QSize(155, 23)},
        {":/images/bg_search_inactive.png", QSize(155, 23)},
        {":/images/bg_search_edit.png", QSize(124, 20)},
        {":/images/ritregistratie.png", QSize(23, 13)},
        {":/images/alertbook.png", QSize(23, 13)},
        {":/images/list_highlight.png", QSize()},
        {":/images/emptybg.png", QSize()},
        {":/images/button_addcol.png", QSize(37, 17)},
        {":/images/button_addcol_h.png", QSize(37, 17)},
        {":/images/lm.png", QSize(23, 13)},
        {":/images/trelle.png", QSize(23, 13)},
        {":/images/zrt_icon.png", QSize(23, 13)},
        {":/images/collection.png", QSize(23, 16)},
        {":/images/smartcollection.png", QSize(23, 16)},
        {":/images/drag.png", QSize()},
        {":/images/device_lm_full.png", QSize(250, 170)},
        {":/images/device_trelle_full.png", QSize(250, 170)},
        {":/images/device_zrt_full.png", QSize(250, 170)},
        {":/images/image_firmwareupdates.png", QSize(119, 92)},
        {":/images/smartselection/add.png", QSize(19, 19)},
        {":/images/smartselection/remove.png", QSize(19, 19)},
        {":/images/smartselection/remove_disabled.png", QSize(19, 19)},
    };
    for (const auto &[path, size] : images)
        QTest::newRow(path) << QString::fromLatin1(path) << size;
}

void TestKorvaneDesktop::resourcesExist()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    // A path starting with ":/" loads from the compiled-in resources. A null image means the
    // resource is missing or cannot be decoded.
    const QImage image(path);
    QVERIFY2(!image.isNull(), qPrintable(path));
    if (size.isValid())
        QCOMPARE(image.size(), size);
}

void TestKorvaneDesktop::windowResourcesExist()
{
    m_window = makeWindow(m_postal.path());
    // The pattern only matches unquoted resource URLs. For "url(:/images/bg_status.png)" it
    // captures ":/images/bg_status.png"; a quoted url(":/x") is not matched at all.
    const QRegularExpression url(QStringLiteral("url\\((:/[^)]+)\\)"));
    int found = 0;
    const QList<QWidget *> widgets = m_window->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        auto it = url.globalMatch(widget->styleSheet());
        while (it.hasNext()) {
            const QString path = it.next().captured(1);
            QVERIFY2(QFile::exists(path),
                     qPrintable(widget->objectName() + QLatin1Char(' ') + path));
            ++found;
        }
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            // These two labels show their pictures as pixmaps rather than through a style sheet,
            // so they are checked here instead.
            if (label->objectName() == QLatin1String("logo") ||
                label->objectName() == QLatin1String("emptyPicture"))
                QVERIFY2(!label->pixmap().isNull(), qPrintable(label->objectName()));
        }
    }
    // At least nine references must be found, so a pattern that matched nothing cannot pass
    // quietly.
    QVERIFY(found >= 9);
    for (const char *name : {"col_library", "col_device", "col_mileagelogfolders"})
        QVERIFY(m_window->findChild<QWidget *>(name)->styleSheet().contains(
            ":/images/list_highlight.png"));
    auto *library = m_window->findChild<QListWidget *>(QStringLiteral("col_library"));
    QVERIFY(!library->item(0)->icon().isNull());
    QVERIFY(!library->item(1)->icon().isNull());
    QCOMPARE(QFile::exists(QStringLiteral(":/resources/Korvane_LM_font.ttf")), true);
}

void TestKorvaneDesktop::shownWindowColours()
{
    m_window = makeWindow(m_postal.path());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The window is rendered into an image once, and all the colour samples below are read from
    // it.
    const QImage image = m_window->grab().toImage();
    if (!qEnvironmentVariableIsEmpty("KV_SNAPSHOT_DIR"))
        image.save(qEnvironmentVariable("KV_SNAPSHOT_DIR") + QStringLiteral("/mainwindow.png"));

    auto *header = m_window->findChild<QWidget *>(QStringLiteral("headerPanel"));
    auto *left = m_window->findChild<QWidget *>(QStringLiteral("mainScroller"));
    auto *page = m_window->findChild<QWidget *>(QStringLiteral("emptyView"));
    auto *footer = m_window->findChild<QWidget *>(QStringLiteral("footerPanel"));
    // Maps a point inside a widget to window coordinates and reads that pixel of the grabbed
    // image.
    auto at = [&](QWidget *w, QPoint p) {
        return QColor(image.pixel(w->mapTo(m_window.get(), p)));
    };
    // The header's gradient runs from #484848 to #252525 and the footer's likewise: dark grey.
    for (QWidget *panel : {header, footer}) {
        // Sampled 5 px in from the right edge at mid height. The pixel must be a neutral grey,
        // with equal channels, whose red lies between 0x25 and 0x48.
        const QColor c = at(panel, QPoint(panel->width() - 5, panel->height() / 2));
        QVERIFY2(c.red() >= 0x25 && c.red() <= 0x48 && c.red() == c.green() &&
                     c.green() == c.blue(),
                 qPrintable(c.name()));
    }
    // The left pane is sampled 10 px above its bottom, at its horizontal middle.
    QCOMPARE(at(left, QPoint(left->width() / 2, left->height() - 10)).name(),
             QStringLiteral("#cbd4d8"));
    QCOMPARE(at(page, QPoint(10, 10)).name(), QStringLiteral("#bac3c8"));
    // The header's logo is drawn, not only its background.
    bool logoDrawn = false;
    auto *logo = m_window->findChild<QWidget *>(QStringLiteral("logo"));
    // The logo's middle row is scanned for any pixel with red above 0xa0. That is lighter than the
    // header's gradient, whose red reaches at most 0x48, so a hit shows the logo itself was drawn.
    for (int x = 0; x < logo->width() && !logoDrawn; ++x) {
        const QColor c = at(logo, QPoint(x, logo->height() / 2));
        logoDrawn = c.red() > 0xa0;
    }
    QVERIFY(logoDrawn);
}

void TestKorvaneDesktop::quitSavesGeometryAndStopsDevices()
{
    m_window = makeWindow(m_postal.path());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QTRY_VERIFY(m_window->deviceApi()->isRunning());
    m_window->move(150, 170);
    m_window->resize(1000, 720);
    // Moving and resizing writes nothing; the position is stored only on the way out.
    QVERIFY(!QSettings().contains(QStringLiteral("MainWindow/pos")));

    kvtest::windowAction(m_window.get(), QStringLiteral("Quit"))->trigger();
    // There is no wait here: the device facade must have stopped by the time Quit's trigger
    // returns.
    QVERIFY(!m_window->deviceApi()->isRunning());
    QSettings settings;
    QCOMPARE(settings.value(QStringLiteral("MainWindow/pos")).toPoint(), QPoint(150, 170));
    QCOMPARE(settings.value(QStringLiteral("MainWindow/size")).toSize(), QSize(1000, 720));
    // The splitter was never moved, so its default 200 px is what gets saved.
    QCOMPARE(settings.value(QStringLiteral("MainWindow/splitterLeft")).toInt(), 200);
}

// The QPointer is cleared when the facade object is deleted. Checking it right after the reset
// shows that destroying the window deletes the facade synchronously.
void TestKorvaneDesktop::destructionStopsThreads()
{
    m_window = makeWindow(m_postal.path());
    QPointer<Device_Api> api = m_window->deviceApi();
    QTRY_VERIFY(api->isRunning());
    m_window.reset();
    QVERIFY(api.isNull());
}

KV_TEST_MAIN(TestKorvaneDesktop)
#include "tst_korvanedesktop.moc"
