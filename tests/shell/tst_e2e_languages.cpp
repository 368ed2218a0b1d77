// The window as a Dutch, Spanish or German user sees it: the menus and each device panel in
// the language chosen, with nothing left in English but the names of products and units.
#include "devicelink/device_api.h"
#include "devicepanels/device_base.h"
#include "shell/korvanedesktop.h"
#include "shell/kvapplication.h"
#include "support/e2ewindow.h"
#include "support/fakevolumesource.h"
#include "support/kvtestmain.h"
#include "support/lmrig.h"
#include "support/logrecordbuilder.h"
#include "support/simbridgebackend.h"
#include "support/simulatedtrelleunit.h"
#include "support/windowsetup.h"
#include "support/zrtkeyfiles.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTranslator>

using namespace kvtest;

namespace {

// Time limit in milliseconds for each wait on a panel to appear or go, long enough for a simulated
// unit to start up.
constexpr int Wait = 20000;

// The texts a user reads, each with where it is, so a failure names the place.
using Texts = QList<QPair<QString, QString>>;

// Walks a menu depth first in action order, skipping separators, so the texts come in the same
// order in every language; the check at the end pairs them by index.
void addMenuTexts(const QMenu *menu, const QString &path, Texts *texts)
{
    for (const QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        const QString place = path + QLatin1String(" > ") + action->text();
        texts->append({path, action->text()});
        // A submenu is read with the parent's path plus this entry's text as its place, so nested
        // entries stay apart.
        if (action->menu())
            addMenuTexts(action->menu(), place, texts);
    }
}

// Menu-bar titles and their menus come in menu-bar order, so the first entry is the first title;
// the test compares it with the expected File menu word.
Texts menuTexts(const KorvaneDesktop &window)
{
    Texts texts;
    for (const QAction *action : window.menuBar()->actions()) {
        texts.append({QStringLiteral("menu bar"), action->text()});
        if (action->menu())
            addMenuTexts(action->menu(), action->text(), &texts);
    }
    return texts;
}

// Headings, captions and buttons of a panel, top to bottom; the device's own values (owner,
// versions) are data, not texts of the program.
Texts panelTexts(const Device_Base *panel)
{
    Texts texts;
    // Buttons come before labels, and each is keyed by object name. The per-language check relies
    // on the same names appearing in the same order as in English.
    for (const QAbstractButton *button : panel->findChildren<QAbstractButton *>()) {
        if (!button->text().isEmpty())
            texts.append({button->objectName(), button->text()});
    }
    // Empty labels and labels showing a pixmap are skipped, since they carry no text to translate.
    for (const QLabel *label : panel->findChildren<QLabel *>()) {
        const QString name = label->objectName();
        if (label->text().isEmpty() || !label->pixmap().isNull())
            continue;
        // Captions are named after what they caption; the value labels hold the unit's data.
        const bool value =
            name.startsWith(QLatin1String("lab_")) && !name.contains(QLatin1String("intro")) &&
            !name.startsWith(QLatin1String("lab_Software")) &&
            !name.startsWith(QLatin1String("lab_ExtSoftware")) &&
            name != QLatin1String("lab_Options") && !name.endsWith(QLatin1String("Title"));
        // For example "lab_ownerName" counts as a value and is left out, while "lab_Options", any
        // "lab_…Title", any name containing "intro" and any name not starting with "lab_" is kept
        // as a caption.
        if (!value)
            texts.append({name, label->text()});
    }
    return texts;
}

enum class Unit { Lm, Trelle, Zrt };

// What one run of the window shows: the menus, read once, and the texts of each unit's panel.
struct Screens
{
    Texts menus;
    QMap<Unit, Texts> panels;
};

// Starts a window, plugs each unit in turn and reads the menus and the panel it shows.
Screens readScreens()
{
    Screens screens;
    KorvaneDesktopSetup setup = simulatedWindowSetup();
    setup.deviceTickIntervalMs = TestTickMs;
    // The casts reach the simulated bridge backend and the fake volumes, so the test can plug
    // units in and out by hand.
    auto backend = std::static_pointer_cast<SimBridgeBackend>(setup.bridgeBackend);
    auto *volumes = static_cast<FakeVolumeSource *>(setup.volumeSource);
    E2eWindow window(setup);
    window.show();

    // If the panel never initialises, the unit is left out of the panels map, and the later check
    // for three panels fails.
    const auto readPanel = [&](Unit unit, const std::function<void()> &plug,
                               const std::function<void()> &unplug) {
        plug();
        if (!QTest::qWaitFor([&] { return window.panel() && window.panel()->isInitialized(); },
                             Wait)) {
            qWarning("no panel shown");
            return;
        }
        screens.panels.insert(unit, panelTexts(window.panel()));
        // The menus are read only once, while the Trelle panel is shown, so every run reads them
        // in the same device state.
        if (unit == Unit::Trelle)
            screens.menus = menuTexts(window);
        unplug();
        // Waiting for the panel to go keeps the next unit's panel from being mistaken for this
        // one.
        if (!QTest::qWaitFor([&] { return !window.panel(); }, Wait))
            qWarning("the panel stayed after unplugging");
    };

    // Shared by the plug lambdas and unplugBridge by reference, so unplugging always removes the
    // bridge plugged last.
    std::shared_ptr<SimBridge> bridge;
    const auto unplugBridge = [&] { backend->unplug(bridge); };
    readPanel(
        Unit::Lm, [&] { bridge = backend->plug(Device_Api::LmPortDescription, lmUnit()); },
        unplugBridge);
    readPanel(
        Unit::Trelle,
        [&] {
            auto trelle = std::make_shared<SimulatedTrelleUnit>();
            trelle->startLoader();
            bridge = backend->plug(Device_Api::TrellePortDescription, trelle);
        },
        unplugBridge);
    readPanel(
        Unit::Zrt,
        [&] {
            // The key is mounted only if its system file was written; otherwise no ZRT panel
            // appears and the wait times out.
            if (writeZrtSystemFile(volumes->drive(QStringLiteral("e")), zrtKeySystemFile()))
                volumes->mount(QStringLiteral("e"));
        },
        [&] { volumes->unmount(QStringLiteral("e")); });
    window.close();
    return screens;
}

// Texts that are names or numbering, the same in every language.
bool isName(const QString &text)
{
    // A text with no letters is numbering or punctuation, for example "1.0.3" or "–", and is the
    // same in every language.
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); }))
        return true;
    static const QStringList names = {QStringLiteral("Korvane Desktop"), QStringLiteral("Lumet"),
                                      QStringLiteral("Trelle"), QStringLiteral("Trapola"),
                                      QStringLiteral("Korvane Trapola:")};
    return names.contains(text);
}

} // namespace

class TestE2eLanguages : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void windowShownInLanguage_data();
    void windowShownInLanguage();

private:
    // The English baseline, read once before any language row runs.
    Screens m_english;
};

void TestE2eLanguages::initTestCase()
{
    settingsOfReturningUser();
    m_english = readScreens();
    QVERIFY(!m_english.menus.isEmpty());
    QCOMPARE(m_english.panels.size(), 3);
}

void TestE2eLanguages::cleanup()
{
    // Puts English back after each row, so one row's language does not carry into the next.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QSettings().remove(QStringLiteral("defaultLocale"));
}

void TestE2eLanguages::windowShownInLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("fileMenu");
    QTest::addColumn<QString>("importButton");
    QTest::addColumn<QString>("options");
    // Words the language shares with English.
    QTest::addColumn<QStringList>("sameWords");

    // Dutch spells "Records" and "Help" as English does, so these are exempted from the
    // untranslated check.
    QTest::newRow("Dutch") << "nl_NL"
                           << "Bestand"
                           << "Log importeren"
                           << "Opties" << QStringList{"Records", "Help"};
    QTest::newRow("Spanish") << "es_ES"
                             << "Archivo"
                             << "Importar registro"
                             << "Opciones" << QStringList();
    QTest::newRow("German") << "de_DE"
                            << "Datei"
                            << "Protokoll importieren"
                            << "Optionen" << QStringList();
}

void TestE2eLanguages::windowShownInLanguage()
{
    QFETCH(QString, locale);
    QFETCH(QString, fileMenu);
    QFETCH(QString, importButton);
    QFETCH(QString, options);
    QFETCH(QStringList, sameWords);

    // As the application starts in the language stored for the user.
    QSettings().setValue(QStringLiteral("defaultLocale"), locale);
    QTranslator translator;
    // Fails the row if no translation can be loaded for the locale that kvEnsureDefaultLocale
    // settles on.
    QVERIFY(kvLoadInterfaceTranslator(&translator, kvEnsureDefaultLocale()));
    // Installed before the window is built, so every menu and panel is created with translated
    // texts.
    QVERIFY(QCoreApplication::installTranslator(&translator));
    const Screens screens = readScreens();
    // Removed as soon as the screens are read, so the next row starts without this language.
    QCoreApplication::removeTranslator(&translator);

    // The sizes must match because the texts are paired with English by index.
    QCOMPARE(screens.menus.size(), m_english.menus.size());
    QCOMPARE(screens.menus.first().second, fileMenu);
    QCOMPARE(screens.panels.size(), 3);
    for (Unit unit : {Unit::Lm, Unit::Trelle, Unit::Zrt}) {
        const Texts texts = screens.panels.value(unit);
        const Texts english = m_english.panels.value(unit);
        QCOMPARE(texts.size(), english.size());
        for (qsizetype i = 0; i < texts.size(); ++i) {
            // Same object names in the same order, so each translated text lines up with its
            // English counterpart.
            QCOMPARE(texts.at(i).first, english.at(i).first);
            if (texts.at(i).first == QLatin1String("lab_Options"))
                QCOMPARE(texts.at(i).second, options);
            if (texts.at(i).first == QLatin1String("syncLog"))
                QCOMPARE(texts.at(i).second, importButton);
        }
    }

    // Every text a user reads differs from the English one, but for names.
    const auto allTexts = [](const Screens &from) {
        Texts all = from.menus;
        for (Unit unit : {Unit::Lm, Unit::Trelle, Unit::Zrt})
            all += from.panels.value(unit);
        return all;
    };
    const Texts english = allTexts(m_english);
    const Texts shown = allTexts(screens);
    QCOMPARE(shown.size(), english.size());
    QStringList untranslated;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // A pair equal to English in both place and text, and neither a name nor an exempted
        // shared word, is reported as untranslated.
        if (shown.at(i) == english.at(i) && !isName(shown.at(i).second) &&
            !sameWords.contains(shown.at(i).second))
            untranslated << shown.at(i).first + QLatin1String(": ") + shown.at(i).second;
    }
    // All untranslated texts are listed, one per line, so a single failure shows every place at
    // once.
    QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(QLatin1Char('\n'))));
}

KV_TEST_MAIN(TestE2eLanguages)
#include "tst_e2e_languages.moc"
