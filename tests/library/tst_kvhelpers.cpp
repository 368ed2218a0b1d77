/*
 * Checks the general helpers: folder locations, locale-dependent date, time and number formats,
 * digit tests, reformatting of time text, alert names and detail texts, zip extraction and the
 * removal of downloaded files. The extraction tests build archives with buildZip inside a
 * QTemporaryDir and compare sorted tree listings before and after. They cover refused entry names,
 * corrupt or missing input, a file standing where a folder is needed, links leading out of the
 * target, and the rule that the target changes only when every entry unpacks. tree, contents and
 * writeFile are the shared helpers for seeding folders and reading them back.
 */
#include "library/kvhelpers.h"
#include "support/kvtestmain.h"
#include "support/zipbuilder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace kvtest;

namespace {

// Lists every entry below root, hidden ones included, as sorted relative paths, so two listings
// compare equal whatever the iteration order. Without FollowSymlinks, a link to a folder is listed
// but not descended into.
QStringList tree(const QString &root)
{
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    out.sort();
    return out;
}

QByteArray contents(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives an empty array, so a missing file never matches expected
    // non-empty content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &data = "x")
{
    QFile f(path);
    // On failure, QVERIFY returns only from this helper. The calling test keeps running but is
    // already marked as failed.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

} // namespace

class TestKvHelpers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void folders();
    void defaultLocaleName_data();
    void defaultLocaleName();
    void shortDateFormat_data();
    void shortDateFormat();
    void localTimeFormatHasNoZone();
    void numbers();
    void digits();
    void formatTimeText_data();
    void formatTimeText();
    void alertTexts_data();
    void alertTexts();
    void extractZipGoodArchive();
    void extractZipRefusesEscapes_data();
    void extractZipRefusesEscapes();
    void extractZipBadInput();
    void extractZipReplacesOnlyOnSuccess_data();
    void extractZipReplacesOnlyOnSuccess();
    void removeDownloadedFilesInFolder();
    void removeDownloadedSingleFile();
};

void TestKvHelpers::folders()
{
    // userDataDir appends the application's own subfolder to the generic data location. The other
    // two are the plain Qt locations.
    QCOMPARE(userDataDir(),
             QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Korvane");
    QCOMPARE(documentsDir(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    QCOMPARE(applicationDir(), QCoreApplication::applicationDirPath());
}

void TestKvHelpers::defaultLocaleName_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("name");
    QTest::newRow("es") << "es_ES"
                        << "es_ES";
    QTest::newRow("nl") << "nl_NL"
                        << "nl_NL";
    QTest::newRow("de") << "de_DE"
                        << "de_DE";
    // Only es_ES, nl_NL and de_DE keep their names. Any other locale, German for another country
    // included, falls back to en_US.
    QTest::newRow("fr") << "fr_FR"
                        << "en_US";
    QTest::newRow("de_AT") << "de_AT"
                           << "en_US";
}

void TestKvHelpers::defaultLocaleName()
{
    QFETCH(QString, locale);
    QFETCH(QString, name);
    // The previous default is put back so later rows and tests see the locale they expect.
    const QLocale saved;
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(::defaultLocaleName(), name);
    QLocale::setDefault(saved);
}

void TestKvHelpers::shortDateFormat_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("format");
    QTest::newRow("en_US") << "en_US"
                           << "MM/dd/yyyy";
    QTest::newRow("de_DE") << "de_DE"
                           << "dd.MM.yyyy";
    QTest::newRow("nl_NL") << "nl_NL"
                           << "dd-MM-yyyy";
}

void TestKvHelpers::shortDateFormat()
{
    QFETCH(QString, locale);
    QFETCH(QString, format);
    QCOMPARE(::shortDateFormat(QLocale(locale)), format);
    // Every locale ends up with full days, months and years.
    const QString f = ::shortDateFormat(QLocale(locale));
    // Whatever digits the locale's own short format uses, the result must have at least two d, two
    // M and four y.
    QVERIFY(f.count('d') >= 2 && f.count('M') >= 2 && f.count('y') >= 4);
}

void TestKvHelpers::localTimeFormatHasNoZone()
{
    // In a Qt time format, t is the zone. The long format of the default locale ends in it, and
    // localTimeFormat must drop it.
    QVERIFY(QLocale().timeFormat(QLocale::LongFormat).endsWith('t'));
    const QString f = localTimeFormat();
    QVERIFY(!f.endsWith('t'));
    QVERIFY(f.contains("mm"));
    // AP prints AM or PM in capitals. This expectation assumes en_US as the default, which the
    // last line of this test restores.
    QCOMPARE(f, QString("h:mm:ss AP"));
    QLocale::setDefault(QLocale("es_ES"));
    QCOMPARE(localTimeFormat(), QString("H:mm:ss"));
    QLocale::setDefault(QLocale("de_DE"));
    QCOMPARE(localTimeFormat(), QString("HH:mm:ss"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestKvHelpers::numbers()
{
    const QLocale nl("nl_NL");
    const QLocale us("en_US");
    QCOMPARE(formatNumber(1234.5, 2, us), QString("1,234.50"));
    QCOMPARE(formatNumber(1234.5, 1, nl), QString("1.234,5"));
    // Parsing uses the locale's separators, so for nl_NL the comma is the decimal point.
    QCOMPARE(parseNumber("12,75", nl), 12.75);
    QCOMPARE(parseNumber("12.75", us), 12.75);
    // Text that does not parse, or empty text, yields 0.0 with no error signalled.
    QCOMPARE(parseNumber("twelve", us), 0.0);
    QCOMPARE(parseNumber("", us), 0.0);
}

void TestKvHelpers::digits()
{
    // Every digit is removed wherever it stands, and text made only of digits becomes empty.
    QCOMPARE(removeDigits("A12b3"), QString("Ab"));
    QCOMPARE(removeDigits("123"), QString(""));
    QVERIFY(!startsWithDigit(""));
    QVERIFY(startsWithDigit("1011AB"));
    QVERIFY(!startsWithDigit("AB1011"));
    QVERIFY(!startsWithDigit(QString::fromUtf8("\u0661"))); // Arabic-Indic one: not decimal 0-9
}

void TestKvHelpers::formatTimeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    QTest::newRow("morning") << "073015"
                             << "07:30:15";
    QTest::newRow("one second") << "000001"
                                << "00:00:01";
    // A time of all zeros is treated as absent and gives a null string, the same as empty or
    // non-numeric text.
    QTest::newRow("midnight") << "000000" << QString();
    QTest::newRow("empty") << "" << QString();
    QTest::newRow("text") << "abc" << QString();
}

void TestKvHelpers::formatTimeText()
{
    QFETCH(QString, text);
    QFETCH(QString, result);
    const QString got = ::formatTimeText(text, "hhmmss", "hh:mm:ss");
    QCOMPARE(got, result);
    // QString comparison treats null and empty as equal, so nullness is checked separately.
    QCOMPARE(got.isNull(), result.isNull());
}

void TestKvHelpers::alertTexts_data()
{
    QTest::addColumn<QVariant>("type");
    QTest::addColumn<QVariant>("detail");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    // Radar details are frequencies printed with three decimals in GHz. Type and detail are
    // accepted as numbers or as text, as the next row shows.
    QTest::newRow("radar") << QVariant(3) << QVariant("24.15") << "Radar"
                           << "24.150 GHz";
    QTest::newRow("radar as text") << QVariant("3") << QVariant(34.3) << "Radar"
                                   << "34.300 GHz";
    // Some known types have no detail text at all.
    QTest::newRow("trapola") << QVariant(4) << QVariant(1) << "Trapola"
                             << "";
    QTest::newRow("specs") << QVariant(5) << QVariant(1) << "Specs"
                           << "";
    QTest::newRow("laser 1") << QVariant(9) << QVariant(1) << "Laser"
                             << "Laser Patrol / Poliscan";
    QTest::newRow("laser 10") << QVariant(9) << QVariant(10) << "Laser"
                              << "Traffic-Observer";
    QTest::newRow("laser 14") << QVariant(9) << QVariant(14) << "Laser"
                              << "Korvane TEST";
    QTest::newRow("laser 32") << QVariant(9) << QVariant("32") << "Laser"
                              << "Laser Atlanta SpeedLaser Stealth";
    // A laser code without a listed name, such as 12, gives "Gun" followed by the code.
    QTest::newRow("laser 12") << QVariant(9) << QVariant(12) << "Laser"
                              << "Gun 12";
    // A type outside the known set is named Unknown and has no detail.
    QTest::newRow("other") << QVariant(6) << QVariant(1) << "Unknown"
                           << "";
}

void TestKvHelpers::alertTexts()
{
    QFETCH(QVariant, type);
    QFETCH(QVariant, detail);
    QFETCH(QString, name);
    QFETCH(QString, text);
    QCOMPARE(alertTypeName(type), name);
    QCOMPARE(alertDetailText(type, detail), text);
}

void TestKvHelpers::extractZipGoodArchive()
{
    QTemporaryDir dir;
    const QString zip = dir.filePath("update.zip");
    QByteArray big(200000, '\0');
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);
    // "sub/" with no data is a folder entry, and "./dot.bin" must come out as dot.bin at the top
    // level.
    QVERIFY(buildZip(zip, {{"a.bin", "payload"},
                           {"sub/", {}},
                           {"deep/er/b.bin", big},
                           {"empty.txt", {}},
                           {"./dot.bin", "d"}}));
    // The target folder must already exist, because extractZipBadInput shows a missing target
    // fails.
    QDir().mkpath(dir.filePath("out"));
    const QString out = dir.filePath("out");
    QVERIFY(extractZip(zip, out));
    // deep and deep/er have no entries of their own, so parent folders are created as needed.
    QCOMPARE(tree(out), (QStringList{"a.bin", "deep", "deep/er", "deep/er/b.bin", "dot.bin",
                                     "empty.txt", "sub"}));
    QCOMPARE(contents(out + "/a.bin"), QByteArray("payload"));
    QCOMPARE(contents(out + "/deep/er/b.bin"), big);
    // An entry with no data still produces a zero-length file.
    QVERIFY(QFileInfo(out + "/empty.txt").isFile());
    QVERIFY(QFileInfo(out + "/sub").isDir());
}

void TestKvHelpers::extractZipRefusesEscapes_data()
{
    QTest::addColumn<QString>("badName");
    QTest::newRow("parent") << "../x";
    QTest::newRow("parent inside") << "a/../../x";
    QTest::newRow("absolute") << "/abs";
    // Drive-letter names are refused with either separator, as is a backslash parent, so the check
    // does not depend on the host's separator.
    QTest::newRow("drive") << "C:\\x";
    QTest::newRow("drive slash") << "C:/x";
    QTest::newRow("backslash parent") << "..\\x";
}

void TestKvHelpers::extractZipRefusesEscapes()
{
    QFETCH(QString, badName);
    QTemporaryDir dir;
    const QString zip = dir.filePath("bad.zip");
    // Good entries before the bad one: they are taken back when the bad one fails.
    QVERIFY(buildZip(
        zip,
        {{"good.bin", "ok"}, {"made/inner.bin", "ok"}, {badName, "evil"}, {"later.bin", "ok"}}));
    // The target is nested one level down, so an escape like ../x would land inside the temporary
    // folder, where the tree comparison sees it.
    const QString out = dir.filePath("out/inner");
    QDir().mkpath(out);
    writeFile(out + "/existing.txt");
    // A listing of the whole temporary folder is taken before extracting, so anything written
    // outside the target shows up as a difference.
    const QStringList outside = tree(dir.path());

    QVERIFY(!extractZip(zip, out));
    // Only the file that was already there remains. good.bin and made/ are removed again, and
    // later.bin never appears.
    QCOMPARE(tree(out), QStringList{"existing.txt"});
    QCOMPARE(tree(dir.path()), outside);
    // /abs would land outside the temporary folder, so it is checked directly.
    QVERIFY(!QFile::exists("/abs"));
}

void TestKvHelpers::extractZipReplacesOnlyOnSuccess_data()
{
    QTest::addColumn<QString>("lastName");
    QTest::addColumn<bool>("succeeds");
    QTest::newRow("good archive") << "c.bin" << true;
    QTest::newRow("refused entry last") << "../c.bin" << false;
    // old.txt is a file, so old.txt/c.bin cannot be created and the last entry fails.
    QTest::newRow("file where a folder is needed") << "old.txt/c.bin" << false;
}

void TestKvHelpers::extractZipReplacesOnlyOnSuccess()
{
    QFETCH(QString, lastName);
    QFETCH(bool, succeeds);
    QTemporaryDir dir;
    const QString out = dir.filePath("out");
    QDir().mkpath(out + "/keep");
    writeFile(out + "/a.bin", "old a");
    writeFile(out + "/keep/b.bin", "old b");
    writeFile(out + "/old.txt", "untouched");
    const QString zip = dir.filePath("update.zip");
    QVERIFY(buildZip(zip, {{"a.bin", "first a"},
                           {"keep/b.bin", "new b"},
                           {"new/n.bin", "n"},
                           {"a.bin", "new a"}, // a later entry of the same name wins
                           {lastName, "c"}}));

    QCOMPARE(extractZip(zip, out), succeeds);
    if (succeeds) {
        // old.txt is not in the archive and stays. Extraction adds and replaces entries but does
        // not clear the target.
        QCOMPARE(tree(out), (QStringList{"a.bin", "c.bin", "keep", "keep/b.bin", "new", "new/n.bin",
                                         "old.txt"}));
        QCOMPARE(contents(out + "/a.bin"), QByteArray("new a"));
        QCOMPARE(contents(out + "/keep/b.bin"), QByteArray("new b"));
    } else {
        // Files that were there keep their content; nothing new and no temporary file stays.
        QCOMPARE(tree(out), (QStringList{"a.bin", "keep", "keep/b.bin", "old.txt"}));
        QCOMPARE(contents(out + "/a.bin"), QByteArray("old a"));
        QCOMPARE(contents(out + "/keep/b.bin"), QByteArray("old b"));
    }
    // An existing file the archive does not mention survives both outcomes.
    QCOMPARE(contents(out + "/old.txt"), QByteArray("untouched"));
}

void TestKvHelpers::extractZipBadInput()
{
    QTemporaryDir dir;
    const QString garbage = dir.filePath("garbage.zip");
    // 300 bytes of 'z' are not a valid archive.
    writeFile(garbage, QByteArray(300, 'z'));
    QVERIFY(!extractZip(garbage, dir.path()));
    QVERIFY(!extractZip(dir.filePath("missing.zip"), dir.path()));

    const QString zip = dir.filePath("good.zip");
    QVERIFY(buildZip(zip, {{"a.bin", "a"}}));
    // A target folder that does not exist is not created; the call fails.
    QVERIFY(!extractZip(zip, dir.filePath("no/such/folder")));

    // A file standing where the archive needs a folder fails the unpack.
    const QString clash = dir.filePath("clash");
    QDir().mkpath(clash);
    writeFile(clash + "/sub");
    // first.bin unpacks before sub/x.bin hits the file sub, and the listing below shows first.bin
    // taken back.
    QVERIFY(buildZip(dir.filePath("clash.zip"), {{"first.bin", "1"}, {"sub/x.bin", "x"}}));
    QVERIFY(!extractZip(dir.filePath("clash.zip"), clash));
    QCOMPARE(tree(clash), QStringList{"sub"});

    // A link inside the target folder is not followed out of it.
    const QString linked = dir.filePath("linked");
    const QString elsewhere = dir.filePath("elsewhere");
    QDir().mkpath(linked);
    QDir().mkpath(elsewhere);
    // lnk points to a folder outside linked, so an entry under lnk/ would write outside the target
    // if the link were followed.
    QVERIFY(QFile::link(elsewhere, linked + "/lnk"));
    QVERIFY(buildZip(dir.filePath("link.zip"), {{"lnk/owned.bin", "x"}}));
    QVERIFY(!extractZip(dir.filePath("link.zip"), linked));
    QVERIFY(tree(elsewhere).isEmpty());
}

void TestKvHelpers::removeDownloadedFilesInFolder()
{
    QTemporaryDir dir;
    const QString parent = dir.filePath("parent");
    const QString target = parent + "/download";
    QDir().mkpath(target + "/emptysub");
    QDir().mkpath(target + "/fullsub");
    QDir().mkpath(parent + "/sibling");
    writeFile(target + "/a.zip");
    writeFile(target + "/.hidden");
    writeFile(target + "/fullsub/keep.bin");
    const QString outsideFile = dir.filePath("outside.bin");
    writeFile(outsideFile);
    QVERIFY(QFile::link(outsideFile, target + "/link.bin"));

    removeDownloadedFiles(target);
    // The top-level files (the hidden one too), the link and the empty subfolder are gone. A
    // subfolder still holding a file is kept with its contents.
    QCOMPARE(tree(target), (QStringList{"fullsub", "fullsub/keep.bin"}));
    QVERIFY(QFile::exists(outsideFile)); // the link went, not what it pointed to
    // Removal stays inside the target, so its sibling under the same parent remains.
    QVERIFY(QFileInfo(parent + "/sibling").isDir());

    // Once empty, the folder itself goes, but never its (now empty) parent.
    QVERIFY(QFile::remove(target + "/fullsub/keep.bin"));
    // With sibling removed, the parent becomes empty once the target goes, which shows emptiness
    // alone does not remove it.
    QVERIFY(QDir(parent + "/sibling").removeRecursively());
    // The target now holds only an empty subfolder, so this call removes both it and the target.
    removeDownloadedFiles(target);
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(QFileInfo(parent).isDir());
}

void TestKvHelpers::removeDownloadedSingleFile()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("pkg.zip");
    writeFile(file);
    // Given a file, only that file is removed, and its folder stays.
    removeDownloadedFiles(file);
    QVERIFY(!QFile::exists(file));
    QVERIFY(QFileInfo(dir.path()).isDir());
    removeDownloadedFiles(dir.filePath("never-there")); // no effect, no crash
}

KV_TEST_MAIN(TestKvHelpers)
#include "tst_kvhelpers.moc"
