// Texts a user reads in each language: one thing keeps one word wherever it is named (the side
// list, menus, messages, print and export), and the region wizard's last page names the way to
// the update settings as the menus and the Preferences dialog show it.
#include "shell/korvanedesktop.h"
#include "shell/kvapplication.h"
#include "shell/kvpreferencesdialog.h"
#include "shell/kvregionwizard.h"
#include "support/kvtestmain.h"
#include "support/windowsetup.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTabWidget>
#include <QTranslator>

#include <memory>

namespace {

// (translation context, English text)
using Place = QPair<const char *, const char *>;

// The language of the current test row, as the application loads it at start.
std::unique_ptr<QTranslator> loadLanguage(const QString &locale)
{
    // An empty locale gives a translator that is never installed, so the English row passes the
    // non-null check and sees the source texts unchanged.
    auto translator = std::make_unique<QTranslator>();
    if (locale.isEmpty())
        return translator;
    // The locale is stored before kvEnsureDefaultLocale is called, and cleanup removes the key
    // again, so each row starts with no stored locale.
    QSettings().setValue(QStringLiteral("defaultLocale"), locale);
    // If loading or installing fails, the result is nullptr and the unique_ptr deletes the
    // translator; the caller's QVERIFY then fails the row.
    if (!kvLoadInterfaceTranslator(translator.get(), kvEnsureDefaultLocale()) ||
        !QCoreApplication::installTranslator(translator.get()))
        return nullptr;
    // The caller owns the installed translator and must keep it alive until cleanup removes it
    // from the application.
    return translator;
}

// Looks the English text up in its context through the installed translators; with none installed,
// or with no entry, the English text comes back as given.
QString shown(const Place &place)
{
    return QCoreApplication::translate(place.first, place.second);
}

// The real main window over a simulated setup, with its preferences action opened up so it can be
// found among the menu bar's actions.
class Window : public KorvaneDesktop
{
public:
    Window()
        : KorvaneDesktop(nullptr, kvtest::simulatedWindowSetup())
    {}
    using KorvaneDesktop::preferencesAction;
};

} // namespace

// Each row loads one language into m_translator, and cleanup uninstalls it, so no row sees the
// translations of an earlier row.
class TestTextsInLanguage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void oneWordForOneThing_data();
    void oneWordForOneThing();
    void regionWizardNamesTheMenus_data();
    void regionWizardNamesTheMenus();

private:
    // Set by each test from loadLanguage; null between rows.
    std::unique_ptr<QTranslator> m_translator;
};

void TestTextsInLanguage::init()
{
    kvtest::settingsOfReturningUser();
}

void TestTextsInLanguage::cleanup()
{
    // The translator is removed from the application before reset deletes it, so the application
    // never keeps a pointer to a deleted translator.
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
    m_translator.reset();
    // Puts the default QLocale back to US English for the next row.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QSettings().remove(QStringLiteral("defaultLocale"));
}

void TestTextsInLanguage::oneWordForOneThing_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("word");
    // Each row names one word that every text in its list of (context, English text) pairs must
    // contain once translated.
    QTest::addColumn<QList<Place>>("places");

    // The trip log as it is named in the side list, the smart folder menu and dialogs, the device
    // panel, the printout and the registration message.
    const QList<Place> mileageLog = {
        {"KorvaneDesktop", "MileageLog"},
        {"KorvaneDesktop", "New Smart MileageLog folder..."},
        {"SmartSelectionDialog", "New Smart MileageLog folder"},
        {"kvSmartSelectionDialog", "New Smart MileageLog folder"},
        {"kvSmartSelectionDialog", "Edit Smart MileageLog folder"},
        {"Device_Lm", "MileageLog data"},
        {"kvPrintRecords", "MileageLog data"},
        {"DeviceRegistration", "In order for this database to correctly track your MileageLog "
                               "and\nAlertBook data it is required to enter the information "
                               "below."}};
    const QList<Place> alertBook = {{"KorvaneDesktop", "AlertBook"},
                                    {"kvPrintRecords", "AlertBook data"}};
    QTest::newRow("German: trip log") << "de_DE"
                                      << "Fahrtenbuch" << mileageLog;
    QTest::newRow("German: alert log") << "de_DE"
                                       << "Warnprotokoll" << alertBook;
    QTest::newRow("Dutch: trip log") << "nl_NL"
                                     << "ritregistratie" << mileageLog;
    QTest::newRow("Dutch: alert log") << "nl_NL"
                                      << "meldingenlog" << alertBook;
    QTest::newRow("Spanish: trip log") << "es_ES"
                                       << "trayectos" << mileageLog;

    // Only a stem is given, because the check is a case-insensitive contains: every text with a
    // word that holds these letters passes.
    QTest::newRow("German: records")
        << "de_DE"
        << "Eintr" << QList<Place>{{"KorvaneDesktop", "Records"},
                                   {"KorvaneDesktop", "Records: %1"},
                                   {"KorvaneDesktop", "No records"},
                                   {"KorvaneDesktop", "Record #"},
                                   {"kvGetInfoDialog", "Record %1 of %2"},
                                   {"kvMileagelogView", "Delete selected record(s)"}};
    QTest::newRow("German: log data")
        << "de_DE"
        << "Protokolldaten"
        << QList<Place>{{"Device_Lm", "Importing log data"},
                        {"Device_Lm", "The log data could not be imported. The database is "
                                      "unchanged and the log data is still on your Lumet."},
                        {"Device_Trelle", "No log data was found on your Trelle."},
                        {"KorvaneDesktop", "The Log data of this Korvane device does not belong "
                                           "to the current database."}};
    QTest::newRow("German: operating system")
        << "de_DE"
        << "Betriebssystem"
        << QList<Place>{{"Device_Lm", "Korvane Operating System"},
                        {"Device_ZRT", "Operating System"}};
    // The word includes the German low and high quotes, so the button's name must be quoted in
    // that style and not only named.
    QTest::newRow("German: quoted button")
        << "de_DE" << QStringLiteral("\u201eLaden\u201c")
        << QList<Place>{{"Device_ZRT", "Use the 'Load' button to help install a new Trapola file "
                                       "on your ZRT."}};

    const QList<Place> tripType = {{"KorvaneDesktop", "Trip type"},
                                   {"TripInfoDialog", "Trip type:"},
                                   {"kvSmartSelectionDialog", "Trip type"},
                                   {"kvPrintRecords", "Trip type"},
                                   {"kvCsvExport", "Trip type"}};
    QTest::newRow("Dutch: trip type") << "nl_NL"
                                      << "Ritsoort" << tripType;
    QTest::newRow("Spanish: trip type") << "es_ES"
                                        << "Tipo de trayecto" << tripType;
    // Each Spanish trip type is looked up as the same English text in seven contexts, giving the
    // rows "Spanish: Business" and "Spanish: Commute".
    for (const auto &[type, word] :
         {std::pair{"Business", "Negocios"}, std::pair{"Commute", "Casa-trabajo"}}) {
        QList<Place> places;
        for (const char *context :
             {"kvMileagelogProxyModel", "kvComboEditDelegate", "kvSmartSelectionDialog",
              "kvPrintRecords", "kvCsvExport", "kvGetInfoDialog", "KorvaneDesktop"})
            places << Place{context, type};
        QTest::newRow(qPrintable(QStringLiteral("Spanish: %1").arg(QLatin1String(type))))
            << "es_ES" << word << places;
    }
}

void TestTextsInLanguage::oneWordForOneThing()
{
    QFETCH(QString, locale);
    QFETCH(QString, word);
    QFETCH(QList<Place>, places);
    m_translator = loadLanguage(locale);
    QVERIFY(m_translator);

    // Every text that lacks the word is collected instead of failing at the first one, so a single
    // failure message lists each context, English text and translation.
    QStringList others;
    for (const Place &place : places) {
        const QString text = shown(place);
        // Case-insensitive, so the Dutch "ritregistratie" also matches the word where it is
        // capitalised at the start of a label.
        if (!text.contains(word, Qt::CaseInsensitive))
            others << QStringLiteral("%1 / %2: %3")
                          .arg(QLatin1String(place.first), QLatin1String(place.second), text);
    }
    QVERIFY2(others.isEmpty(), qPrintable(others.join(QLatin1Char('\n'))));
}

void TestTextsInLanguage::regionWizardNamesTheMenus_data()
{
    QTest::addColumn<QString>("locale");
    // No translator is installed for this row, so the English source texts must already agree with
    // each other.
    QTest::newRow("English") << QString();
    QTest::newRow("Dutch") << "nl_NL";
    QTest::newRow("Spanish") << "es_ES";
    QTest::newRow("German") << "de_DE";
}

void TestTextsInLanguage::regionWizardNamesTheMenus()
{
    QFETCH(QString, locale);
    m_translator = loadLanguage(locale);
    QVERIFY(m_translator);

    // Where Preferences is: its menu in the menu bar, and the dialog's tab.
    Window window;
    // Both stay empty unless the preferences action sits in some menu; if it sits in several, the
    // last one found wins.
    QString menuTitle, entry;
    for (const QAction *menuAction : window.menuBar()->actions()) {
        for (const QAction *action : menuAction->menu()->actions()) {
            if (action == window.preferencesAction) {
                menuTitle = menuAction->text();
                entry = action->text();
            }
        }
    }
    // Fails if the preferences action was found in no menu of the menu bar.
    QVERIFY(!menuTitle.isEmpty());
    kvPreferencesDialog preferences(false);
    auto *tabs = preferences.findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    QVERIFY(tabs);
    // If tab_4 is missing or is not a page of the tab widget, indexOf gives -1 and tabText gives
    // an empty string, which the next check catches.
    const QString tab = tabs->tabText(tabs->indexOf(preferences.findChild<QWidget *>("tab_4")));
    QVERIFY(!tab.isEmpty());

    kvRegionWizard wizard;
    const QList<int> ids = wizard.pageIds();
    // Only the page with the last id is checked, and only the first QLabel that findChild returns
    // from it.
    auto *label = wizard.page(ids.last())->findChild<QLabel *>();
    QVERIFY(label);
    QString text = label->text();
    // Each language quotes in its own way; the names and the arrows between them are what count.
    for (const QChar quote : {u'\'', u'\u201e', u'\u201c'})
        text.remove(quote);
    // The three names are joined with a spaced right arrow, "menu → entry → tab". After the quotes
    // are removed, the label must hold this run exactly, spaces and punctuation included.
    const QString way = QStringList{menuTitle, entry, tab}.join(QStringLiteral(" \u2192 "));
    // On failure, the message shows the whole label text and then the run it lacks.
    QVERIFY2(text.contains(way), qPrintable(text + QLatin1String("\nlacks: ") + way));
}

KV_TEST_MAIN(TestTextsInLanguage)
#include "tst_texts_in_language.moc"
