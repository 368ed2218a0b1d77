// Start-up without a second application object: the pending library, the locale setting,
// the translators, the bundled fonts, the application style and the splash screen.
#include "shell/korvanedesktopstyle.h"
#include "shell/kvappinfo.h"
#include "shell/kvapplication.h"
#include "shell/kvsplashscreen.h"
#include "support/kvtestmain.h"

#include <QDir>
#include <QFile>
#include <QFileOpenEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>
#include <QSettings>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QTranslator>

// Test class for start-up behaviour that needs no second application object; the slots run in
// declaration order and share the files that initTestCase creates in the temporary folder.
class TestStartup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void pendingLibraryFromArguments_data();
    void pendingLibraryFromArguments();
    void fileOpenEvent_data();
    void fileOpenEvent();
    void defaultLocale_data();
    void defaultLocale();
    void translators_data();
    void translators();
    void bundledFontAndSubstitutes();
    void styleDrawsNoFocus();
    void styleLeavesOtherElements_data();
    void styleLeavesOtherElements();
    void splashDrawsItsTexts();

private:
    // Temporary folder that holds the library files and the link; it must be valid before any path
    // in the other fields means anything.
    QTemporaryDir m_dir;
    QString m_library;
    QString m_otherLibrary;
    QString m_link;
    // Working folder at start; cleanup restores it because pendingLibraryFromArguments changes the
    // working folder for its relative rows.
    QString m_startDir;
};

void TestStartup::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_startDir = QDir::currentPath();
    // Layout built here: sub/trips.kvdl and other.kvdl as empty files, plus link.kvdl as a
    // symbolic link to sub/trips.kvdl; the rows of both file tests refer to these names.
    QDir(m_dir.path()).mkpath(QStringLiteral("sub"));
    m_library = m_dir.path() + QStringLiteral("/sub/trips.kvdl");
    m_otherLibrary = m_dir.path() + QStringLiteral("/other.kvdl");
    // Opening for writing creates each file empty; only their existence is tested, not their
    // contents.
    for (const QString &path : {m_library, m_otherLibrary}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    m_link = m_dir.path() + QStringLiteral("/link.kvdl");
    // If the platform refuses the link, the test case stops here, because the link rows need it.
    QVERIFY(QFile::link(m_library, m_link));
}

// Undoes the global changes a row can leave behind, so each test function starts from the same
// working folder, locale and settings.
void TestStartup::cleanup()
{
    QDir::setCurrent(m_startDir);
    // Restores en_US, the locale that the missing-setting row of defaultLocale_data expects to
    // find.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Removes the stored key so that a row without a stored value really starts with the setting
    // missing.
    QSettings().remove(QStringLiteral("defaultLocale"));
}

void TestStartup::pendingLibraryFromArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected"); // relative to the temporary folder, "" for none

    // The first entry is always the program path, so with nothing after it no library is pending.
    QTest::newRow("no argument") << QStringList{"korvane-desktop"} << QString();
    QTest::newRow("existing file") << QStringList{"korvane-desktop", "<dir>/sub/trips.kvdl"}
                                   << QStringLiteral("sub/trips.kvdl");
    QTest::newRow("relative to the working folder")
        << QStringList{"korvane-desktop", "sub/../sub/trips.kvdl"}
        << QStringLiteral("sub/trips.kvdl");
    QTest::newRow("through a symbolic link")
        << QStringList{"korvane-desktop", "<dir>/link.kvdl"} << QStringLiteral("sub/trips.kvdl");
    // Options such as --verbose are passed over, and of several files the last one wins.
    QTest::newRow("last of several")
        << QStringList{"korvane-desktop", "--verbose", "<dir>/sub/trips.kvdl", "<dir>/other.kvdl"}
        << QStringLiteral("other.kvdl");
    // The expected result is empty because only the last argument counts; an earlier existing file
    // is not used instead.
    QTest::newRow("last one missing")
        << QStringList{"korvane-desktop", "<dir>/other.kvdl", "<dir>/missing.kvdl"} << QString();
    QTest::newRow("a folder") << QStringList{"korvane-desktop", "<dir>/sub"} << QString();
    // A lone entry counts as the program path even when it names an existing library.
    QTest::newRow("program path alone names a file")
        << QStringList{"<dir>/other.kvdl"} << QString();
}

void TestStartup::pendingLibraryFromArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    // Substitutes the real temporary path for the <dir> placeholder in every argument.
    arguments.replaceInStrings(QStringLiteral("<dir>"), m_dir.path());
    // The relative row resolves against this folder: sub/../sub/trips.kvdl becomes
    // <dir>/sub/trips.kvdl.
    QDir::setCurrent(m_dir.path());

    kvPendingLibrary pending;
    pending.setFromArguments(arguments);
    // The expected path is compared in canonical form, so links and .. segments must already be
    // resolved by setFromArguments.
    const QString canonical =
        expected.isEmpty()
            ? QString()
            : QFileInfo(m_dir.path() + QLatin1Char('/') + expected).canonicalFilePath();
    QCOMPARE(pending.path(), canonical);
    // Reading arguments alone never counts as handing the library over.
    QVERIFY(!pending.handedOver());
}

void TestStartup::fileOpenEvent_data()
{
    QTest::addColumn<QString>("opened");
    QTest::addColumn<bool>("afterHandOver");
    QTest::addColumn<QString>("expected");

    QTest::newRow("before hand-over") << "<dir>/other.kvdl" << false << "<dir>/other.kvdl";
    QTest::newRow("before hand-over, through a link")
        << "<dir>/link.kvdl" << false << "<dir>/sub/trips.kvdl";
    QTest::newRow("before hand-over, missing file") << "<dir>/missing.kvdl" << false << "";
    // Once the library has been handed over, a later open event is still taken, but the pending
    // path stays the one from the arguments.
    QTest::newRow("after hand-over") << "<dir>/other.kvdl" << true << "<dir>/sub/trips.kvdl";
}

void TestStartup::fileOpenEvent()
{
    QFETCH(QString, opened);
    QFETCH(bool, afterHandOver);
    QFETCH(QString, expected);
    opened.replace(QStringLiteral("<dir>"), m_dir.path());
    expected.replace(QStringLiteral("<dir>"), m_dir.path());

    kvPendingLibrary pending;
    // Every row starts with sub/trips.kvdl pending from the command line.
    pending.setFromArguments({QStringLiteral("korvane-desktop"), m_library});
    if (afterHandOver)
        QCOMPARE(pending.handOver(), QFileInfo(m_library).canonicalFilePath());

    // An event of another type must be refused, leaving the pending path as it was.
    QEvent other(QEvent::ApplicationActivate);
    QVERIFY(!pending.takeFileOpenEvent(&other));
    QFileOpenEvent event(opened);
    // An open event is taken even for a missing file; in that row the pending path becomes empty
    // instead of keeping trips.kvdl.
    QVERIFY(pending.takeFileOpenEvent(&event));
    QCOMPARE(pending.path(),
             expected.isEmpty() ? QString() : QFileInfo(expected).canonicalFilePath());
}

void TestStartup::defaultLocale_data()
{
    // An invalid QVariant in this column means no value is written before the call.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("expected");
    // The test program's default locale is en_US.
    QTest::newRow("missing: written from the system's") << QVariant() << "en_US";
    QTest::newRow("stored Dutch") << QVariant("nl_NL") << "nl_NL";
    QTest::newRow("stored German") << QVariant("de_DE") << "de_DE";
}

void TestStartup::defaultLocale()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, expected);
    if (stored.isValid())
        QSettings().setValue(QStringLiteral("defaultLocale"), stored);

    // A single call must return the locale name, store it in the settings and make it the default
    // QLocale, as the three comparisons check.
    QCOMPARE(kvEnsureDefaultLocale(), expected);
    QCOMPARE(QSettings().value(QStringLiteral("defaultLocale")).toString(), expected);
    QCOMPARE(QLocale().name(), expected);
}

void TestStartup::translators_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("copyrightStart");

    // For en_US no translator loads, so the source texts themselves are the expected results.
    QTest::newRow("en_US") << "en_US" << false << "File"
                           << "Copyright 2012 Korvane. All";
    QTest::newRow("nl_NL") << "nl_NL" << true << "Bestand"
                           << "Copyright 2012 Korvane. Alle rechten";
    QTest::newRow("es_ES") << "es_ES" << true << "Archivo"
                           << "Copyright 2012 Korvane. Todos";
    QTest::newRow("de_DE") << "de_DE" << true << "Datei"
                           << "Copyright 2012 Korvane. Alle Rechte";
}

void TestStartup::translators()
{
    QFETCH(QString, locale);
    QFETCH(bool, loads);
    QFETCH(QString, file);
    QFETCH(QString, copyrightStart);

    QTranslator translator;
    QCOMPARE(kvLoadInterfaceTranslator(&translator, locale), loads);
    // The translator is installed only when loading succeeded; the comparisons below then see the
    // translated texts.
    if (loads)
        QVERIFY(QCoreApplication::installTranslator(&translator));
    QCOMPARE(QCoreApplication::translate("KorvaneDesktop", "File"), file);
    QVERIFY2(kvCopyrightText().startsWith(copyrightStart), qPrintable(kvCopyrightText()));
    // Removed before the translator goes out of scope, so the next row starts untranslated.
    QCoreApplication::removeTranslator(&translator);
}

void TestStartup::bundledFontAndSubstitutes()
{
    // A negative id means the bundled fonts could not be installed; the id is then used to look up
    // the families they added.
    const int id = kvInstallApplicationFonts();
    QVERIFY(id >= 0);
    QVERIFY(QFontDatabase::applicationFontFamilies(id).contains(QStringLiteral("Korvane LM type")));
    QVERIFY(QFontDatabase::families().contains(QStringLiteral("Korvane LM type")));

    for (const QString &family :
         {QStringLiteral("Lucida Sans Unicode"), QStringLiteral("Lucida Grande")}) {
        // Compared in lower case, so only the substitute's name matters and not how it is
        // capitalised.
        QCOMPARE(QFont::substitute(family).toLower(), QStringLiteral("dejavu sans"));
        QFont font(family);
        font.setPixelSize(12);
        // QFontInfo reports the family actually resolved, so this also needs DejaVu Sans to be
        // present on the machine.
        QCOMPARE(QFontInfo(font).family(), QStringLiteral("DejaVu Sans"));
    }
}

namespace {

// Draws into a fresh 60 by 40 transparent image, so any pixel the drawing touches stands out from
// the background.
QImage paintWith(const std::function<void(QPainter *)> &draw)
{
    QImage image(60, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    draw(&painter);
    return image;
}

// A premultiplied pixel of 0 is fully transparent, so any other value means something was drawn.
bool isBlank(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != 0)
                return false;
        }
    }
    return true;
}

} // namespace

void TestStartup::styleDrawsNoFocus()
{
    KorvaneDesktopStyle style;
    QStyle *base = style.baseStyle();
    QStyleOptionFocusRect focus;
    focus.rect = QRect(5, 5, 50, 30);
    focus.palette = QPalette(Qt::black, Qt::white);
    // These state flags make the base style draw a focus frame at all, which the contrast check
    // below relies on.
    focus.state = QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;

    // The base style does draw both, so a blank picture is the style's doing.
    QVERIFY(!isBlank(paintWith([&](QPainter *p) {
        base->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, p);
        base->drawControl(QStyle::CE_FocusFrame, &focus, p);
    })));
    QVERIFY(isBlank(paintWith(
        [&](QPainter *p) { style.drawPrimitive(QStyle::PE_FrameFocusRect, &focus, p); })));
    QVERIFY(isBlank(
        paintWith([&](QPainter *p) { style.drawControl(QStyle::CE_FocusFrame, &focus, p); })));
    // Both hints at 0 keep a focus frame from being placed above a widget or given a mask.
    QCOMPARE(style.styleHint(QStyle::SH_FocusFrame_AboveWidget), 0);
    QCOMPARE(style.styleHint(QStyle::SH_FocusFrame_Mask), 0);
}

void TestStartup::styleLeavesOtherElements_data()
{
    // In each row one column holds the element to draw and the other holds -1, which the draw
    // lambda uses to pick the call.
    QTest::addColumn<int>("primitive");
    QTest::addColumn<int>("control");
    QTest::newRow("check box indicator") << int(QStyle::PE_IndicatorCheckBox) << -1;
    QTest::newRow("panel frame") << int(QStyle::PE_Frame) << -1;
    QTest::newRow("push button") << -1 << int(QStyle::CE_PushButton);
    QTest::newRow("progress bar") << -1 << int(QStyle::CE_ProgressBar);
}

void TestStartup::styleLeavesOtherElements()
{
    QFETCH(int, primitive);
    QFETCH(int, control);
    KorvaneDesktopStyle style;
    QStyle *base = style.baseStyle();

    QStyleOptionButton button;
    button.rect = QRect(2, 2, 56, 36);
    button.state = QStyle::State_Enabled | QStyle::State_On;
    button.text = QStringLiteral("OK");
    QStyleOptionProgressBar progress;
    progress.rect = QRect(2, 10, 56, 20);
    progress.minimum = 0;
    progress.maximum = 100;
    progress.progress = 40;
    progress.state = QStyle::State_Enabled;
    // The progress option is used only for the progress bar row; the button option serves every
    // other row, the primitives included.
    QStyleOption *option =
        control == QStyle::CE_ProgressBar ? static_cast<QStyleOption *>(&progress) : &button;

    auto draw = [&](QStyle *s) {
        return paintWith([&](QPainter *p) {
            if (primitive >= 0)
                s->drawPrimitive(QStyle::PrimitiveElement(primitive), option, p);
            else
                s->drawControl(QStyle::ControlElement(control), option, p);
        });
    };
    const QImage expected = draw(base);
    // A blank base picture would make the comparison below meaningless, so it must show something.
    QVERIFY(!isBlank(expected));
    // Pixel-equal images show that the style passes these elements through to its base style
    // unchanged.
    QCOMPARE(draw(&style), expected);
    QCOMPARE(style.styleHint(QStyle::SH_Button_FocusPolicy),
             base->styleHint(QStyle::SH_Button_FocusPolicy));
}

void TestStartup::splashDrawsItsTexts()
{
    const QPixmap picture(QStringLiteral(":/images/about_bg.png"));
    // The fixed size guards the coordinates used for the regions checked below.
    QCOMPARE(picture.size(), QSize(611, 345));
    kvSplashScreen splash(picture);
    // Both images are converted to RGB32 so that pixel comparison ignores differences in format
    // and alpha.
    const QImage shown = splash.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage bare = picture.toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), bare.size());
    // When KV_SNAPSHOT_DIR is set, the rendered splash is saved there for inspection.
    if (!qEnvironmentVariableIsEmpty("KV_SNAPSHOT_DIR"))
        shown.save(qEnvironmentVariable("KV_SNAPSHOT_DIR") + QStringLiteral("/splash.png"));

    // Each text's line (base line at 199, 247, 263, 279, from x 325) differs from the picture;
    // the rest of the picture is drawn unchanged.
    auto differs = [&](const QRect &r) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                if (shown.pixel(x, y) != bare.pixel(x, y))
                    return true;
            }
        }
        return false;
    };
    for (int baseLine : {199, 247, 263, 279})
        QVERIFY2(differs(QRect(325, baseLine - 9, 120, 9)), qPrintable(QString::number(baseLine)));
    // These three regions cover everything outside x 320 and up and y 180 to 284, which is where
    // the texts are drawn.
    QVERIFY(!differs(QRect(0, 0, 611, 180)));
    QVERIFY(!differs(QRect(0, 285, 611, 60)));
    QVERIFY(!differs(QRect(0, 180, 320, 105)));
}

KV_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
