// The trip information dialog over a temporary library: what each label and table shows (a
// library's or a postal-code database's texts as they are), moving through the view's rows, and
// the notes and destination written back (or not).
#include "support/kvtestmain.h"
#include "support/openwatch.h"
#include "support/postalcodedatabasebuilder.h"
#include "support/rendercheck.h"
#include "support/shapefilebuilder.h"
#include "support/triplibrary.h"
#include "support/triplogbuilder.h"
#include "support/unitsetting.h"

#include "library/devicecoordinates.h"
#include "library/kvimportrecords.h"
#include "library/kvtablemodel.h"
#include "library/kvunits.h"
#include "shell/kvapplication.h"
#include "views/kvgetinfodialog.h"
#include "views/kvmileagelogproxymodel.h"

#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTranslator>

#include <functional>

namespace {

// Source-model columns of the remarks and of the destination that wDestination writes. pending()
// uses them to read back what the dialog stored.
constexpr int RemarksColumn = 22;
constexpr int DestinationColumn = 19;

// Device coordinates of 52.1 N and 5.1 E.
const QString Lat = QStringLiteral("85260000");
const QString Lon = QStringLiteral("111060000");

QString position()
{
    // Gives the text the dialog shows for a valid position, latitude first. Stored GPS fields put
    // the longitude first, as in Lon + ":" + Lat.
    return latitudeText(Lat.toUInt()) + QStringLiteral(", ") + longitudeText(Lon.toUInt());
}

QVariantMap trip(int id, QVariantMap fields = {})
{
    // The id and sortid are set after the given fields, so they override any in fields and sortid
    // always equals id.
    fields.insert("id", id);
    fields.insert("sortid", id);
    return fields;
}

// Every trip has the same date and the remark "note i", so a test can tell from the remarks which
// row the dialog shows.
QList<QVariantMap> plainTrips(int count)
{
    QList<QVariantMap> trips;
    for (int i = 1; i <= count; ++i)
        trips << trip(i, {{"date", "20260302"}, {"remarks", QStringLiteral("note %1").arg(i)}});
    return trips;
}

// Imports one trip at (Lat, Lon) into the library; its places come from a postal-code
// database whose one code lies there, named by city and street. False when it failed.
bool importTripAtPostalCode(kvtest::TripLibrary &library, const QString &city,
                            const QString &street)
{
    // The directory and everything written into it are deleted when this function returns. The
    // import must therefore be finished before then, which the waits below make sure of.
    QTemporaryDir dir;
    kvtest::ShapefileBuilder map;
    map.addRecord(QStringLiteral("NL"), {kvtest::rectangleRing(3, 50.5, 7, 53.5)});
    const QString mapPath = map.write(dir.path());
    kvtest::PostalRow code;
    code.id = 1;
    code.zipcode = QStringLiteral("3511");
    code.longitude = Lon.toUInt();
    code.latitude = Lat.toUInt();
    code.city = city;
    code.street = street;
    // The database file is written into the same directory that is passed to the import as its
    // last argument.
    if (!kvtest::buildPostalCodeDatabase(dir.filePath(QStringLiteral("zipcodes_nl.sqlite")),
                                         {code}))
        return false;
    kvImportRecords import(mapPath, dir.filePath(QStringLiteral("isocodes")), dir.path());
    import.setMileageLogModel(library.trips);
    import.setAlertBookModel(library.alerts);
    // The trip runs 30 minutes (1800 seconds), starting and ending at the same coordinates as the
    // postal code.
    const QDateTime start(QDate(2026, 3, 2), QTime(8, 0), Qt::UTC);
    import.setRecords({kvtest::logRecord(
        kvtest::tripSummary(start, start.addSecs(1800), 10, Lat.toUInt(), Lon.toUInt()))});
    QSignalSpy finished(&import, &kvImportRecords::importFinished);
    // The checks stop at the first failure: the import does not start, importFinished does not
    // arrive within 60 seconds, the second wait times out, or the import reports failure.
    if (!import.startImport() || !finished.wait(60000) || !import.wait(60000) ||
        !import.importSucceeded())
        return false;
    // Reads the table again so the model holds the imported trip before the dialog opens.
    return library.trips->select();
}

// The library, its trip proxy and a dialog on one row; before runs on the library first.
struct Fixture
{
    // The order of steps matters. before runs first, so rows it imports are in the model when the
    // proxy is set up, sorted on column 1, and when the dialog is built on the given proxy row.
    explicit Fixture(const QList<QVariantMap> &trips, int row = 0,
                     const std::function<void(kvtest::TripLibrary &)> &before = {})
        : library(trips)
    {
        if (before)
            before(library);
        proxy.setSourceModel(library.trips);
        proxy.sort(1, Qt::AscendingOrder);
        dialog = std::make_unique<kvGetInfoDialog>(row, &proxy);
    }
    QString label(const char *name) const
    {
        // The label is found by its object name among the dialog's children.
        return dialog->findChild<QLabel *>(QLatin1String(name))->text();
    }
    QPushButton *button(const char *name) const
    {
        return dialog->findChild<QPushButton *>(QLatin1String(name));
    }
    QTextBrowser *browser(const char *name) const
    {
        return dialog->findChild<QTextBrowser *>(QLatin1String(name));
    }
    // Every row's cell texts ("" for a cell without item).
    QList<QStringList> cells(const char *name) const
    {
        const auto *table = dialog->findChild<QTableWidget *>(QLatin1String(name));
        QList<QStringList> rows;
        for (int r = 0; r < table->rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < table->columnCount(); ++c)
                row << (table->item(r, c) ? table->item(r, c)->text() : QString());
            rows << row;
        }
        return rows;
    }
    // Reads the source model directly, by source row, so it sees whatever the dialog wrote,
    // submitted or not.
    QVariant pending(int row, int column) const
    {
        return library.trips->data(library.trips->index(row, column));
    }

    kvtest::TripLibrary library;
    kvMileagelogProxyModel proxy;
    std::unique_ptr<kvGetInfoDialog> dialog;
};

} // namespace

class TestKvGetInfoDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Puts the unit setting back to kilometres after milesMode.
    void cleanup() { kvtest::setMilesSetting(false); }
    void positionAndButtons_data();
    void positionAndButtons();
    void movingFollowsTheView();
    void tripLabels();
    void milesMode();
    void gpsLabels_data();
    void gpsLabels();
    void routeTable_data();
    void routeTable();
    void pitstopTable_data();
    void pitstopTable();
    void notesWrittenBackWhenLeaving();
    void escapeKeepsStoredNotes();
    void closeWithoutChangesStoresNothing();
    void markupStaysAsTyped();
    void outsideTextsShownAsText_data();
    void outsideTextsShownAsText();
    void rendering_data();
    void rendering();
};

void TestKvGetInfoDialog::positionAndButtons_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("indicator");
    QTest::addColumn<bool>("previous");
    QTest::addColumn<bool>("next");
    // The indicator counts from 1. Previous is off on the first row, Next is off on the last row,
    // and both are off when there is only one row.
    QTest::newRow("only row") << 1 << 0 << "Record 1 of 1" << false << false;
    QTest::newRow("first of ten") << 10 << 0 << "Record 1 of 10" << false << true;
    QTest::newRow("third of ten") << 10 << 2 << "Record 3 of 10" << true << true;
    QTest::newRow("last of ten") << 10 << 9 << "Record 10 of 10" << true << false;
}

void TestKvGetInfoDialog::positionAndButtons()
{
    QFETCH(int, rows);
    QFETCH(int, row);
    QFETCH(QString, indicator);
    QFETCH(bool, previous);
    QFETCH(bool, next);
    Fixture f(plainTrips(rows), row);
    QCOMPARE(f.label("wRecordIndicator"), indicator);
    QCOMPARE(f.button("wPrevious")->isEnabled(), previous);
    QCOMPARE(f.button("wNext")->isEnabled(), next);
    // The dialog always opens on its first tab.
    QCOMPARE(f.dialog->findChild<QTabWidget *>("tabWidget")->currentIndex(), 0);
}

void TestKvGetInfoDialog::movingFollowsTheView()
{
    Fixture f(plainTrips(3), 1);
    QSignalSpy moved(f.dialog.get(), &kvGetInfoDialog::itemChanged);
    f.button("wNext")->click();
    // itemChanged carries the new proxy row. takeFirst removes that entry, so the two Previous
    // clicks that follow leave exactly two entries, rows 1 and then 0.
    QCOMPARE(moved.takeFirst().at(0).toInt(), 2);
    QCOMPARE(f.label("wRecordIndicator"), "Record 3 of 3");
    QCOMPARE(f.browser("wRemarks")->toPlainText(), "note 3");
    QVERIFY(!f.button("wNext")->isEnabled());
    f.button("wPrevious")->click();
    f.button("wPrevious")->click();
    QCOMPARE(moved.size(), 2);
    QCOMPARE(moved.at(1).at(0).toInt(), 0);
    QCOMPARE(f.browser("wRemarks")->toPlainText(), "note 1");
    QVERIFY(!f.button("wPrevious")->isEnabled());
    QVERIFY(f.button("wNext")->isEnabled());
}

void TestKvGetInfoDialog::tripLabels()
{
    Fixture f({trip(1, {{"date", "20260302"},
                        {"number", 7},
                        {"type", 2},
                        {"starttime", "083000"},
                        {"endtime", "000000"},
                        {"duration", "012500"},
                        {"startkm", 150},
                        {"finishkm", 165.5},
                        {"zipfrom", "3511"},
                        {"streetfrom", "Oudegracht"},
                        {"locationfrom", "Utrecht"},
                        {"countryfrom", "NL"},
                        {"zipto", "1012"},
                        {"streetto", "Damrak"},
                        {"locationto", "Amsterdam"},
                        {"countryto", "NL"},
                        {"visitaddress", "Office"},
                        {"remarks", "Client visit"}}),
               trip(2, {{"type", 5}})});
    // Expected texts in US English. "20260302" shows as month/day/year. An end time of "000000"
    // shows no time. The distance is 165.5 - 150 = 15.5. Kilometre readings keep one decimal, so
    // 150 shows as "150.0".
    const QList<std::pair<const char *, QString>> expected = {
        {"wLabelDate", "03/02/2026"},
        {"wLabelTripNr", "7"},
        {"wLabelTripType", "Business"},
        {"wLabelStartTime", "8:30:00 AM"},
        {"wLabelEndTime", ""}, // midnight: no time
        {"wLabelDuration", "01:25:00"},
        {"wLabelStartKm", "150.0"},
        {"wLabelEndKm", "165.5"},
        {"wLabelDistance", "15.5"},
        {"wLabelZipFrom", "3511"},
        {"wLabelStreetFrom", "Oudegracht"},
        {"wLabelLocationFrom", "Utrecht"},
        {"wLabelCountryFrom", "NL"},
        {"wLabelZipto", "1012"},
        {"wLabelStreetTo", "Damrak"},
        {"wLabelLocationTo", "Amsterdam"},
        {"wLabelCountryTo", "NL"},
        {"label_8", "Start (km):"},
        {"label_9", "End (km):"},
        {"label_17", "Distance (km):"},
    };
    // The label's name is the failure message, so a mismatch names the label.
    for (const auto &[name, text] : expected)
        QVERIFY2(f.label(name) == text, name);
    QCOMPARE(f.browser("wRemarks")->toPlainText(), "Client visit");
    QCOMPARE(f.browser("wDestination")->toPlainText(), "Office");
    QVERIFY(!f.browser("wRemarks")->isReadOnly());
    QVERIFY(!f.browser("wDestination")->isReadOnly());

    // A trip without values: an unknown type and missing readings.
    f.button("wNext")->click();
    QCOMPARE(f.label("wLabelTripType"), "");
    QCOMPARE(f.label("wLabelStartKm"), "0.0");
    QCOMPARE(f.label("wLabelDistance"), "0.0");
    QCOMPARE(f.label("wLabelLocationFrom"), "");
    QCOMPARE(f.browser("wRemarks")->toPlainText(), "");
}

void TestKvGetInfoDialog::milesMode()
{
    kvtest::setMilesSetting(true);
    Fixture f({trip(1, {{"startkm", 150}, {"finishkm", 165}})});
    QCOMPARE(f.label("label_8"), "Start (mi):");
    QCOMPARE(f.label("label_9"), "End (mi):");
    QCOMPARE(f.label("label_17"), "Distance (mi):");
    // Readings are converted to miles: 150 km becomes 93.2, 165 km becomes 102.5, and the 15 km
    // distance becomes 9.3.
    QCOMPARE(f.label("wLabelStartKm"), "93.2");
    QCOMPARE(f.label("wLabelEndKm"), "102.5");
    QCOMPARE(f.label("wLabelDistance"), "9.3");
}

void TestKvGetInfoDialog::gpsLabels_data()
{
    QTest::addColumn<QString>("startgps");
    QTest::addColumn<QString>("shown");
    // Stored as longitude:latitude, shown as latitude, longitude.
    QTest::newRow("position") << Lon + ":" + Lat << position();
    QTest::newRow("empty") << ""
                           << "No GPS";
    // A field with no colon, with text instead of numbers, or with a negative number all show "No
    // GPS". So does stopgps here, which has no colon.
    QTest::newRow("no colon") << Lon << "No GPS";
    QTest::newRow("not numbers") << "east:north"
                                 << "No GPS";
    QTest::newRow("negative") << "-5:" + Lat << "No GPS";
}

void TestKvGetInfoDialog::gpsLabels()
{
    QFETCH(QString, startgps);
    QFETCH(QString, shown);
    Fixture f({trip(1, {{"date", "20260302"}, {"startgps", startgps}, {"stopgps", Lon}})});
    QCOMPARE(f.label("wLabelStartGps"), shown);
    QCOMPARE(f.label("wLabelStopGps"), "No GPS");
}

void TestKvGetInfoDialog::routeTable_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QList<QStringList>>("rows");
    // Columns: time, location, street, country, position.
    QTest::newRow("none") << "" << QList<QStringList>{};
    // Entries are parenthesised and separated by colons. Their fields are time, location, street,
    // latitude, longitude and country. With two fields only time and location are filled, and the
    // time is shown as hh:mm:ss.
    QTest::newRow("2 fields") << "(083000,Utrecht)"
                              << QList<QStringList>{{"08:30:00", "Utrecht", "", "", ""}};
    QTest::newRow("3 fields") << "(083000,Utrecht,Oudegracht)"
                              << QList<QStringList>{{"08:30:00", "Utrecht", "Oudegracht", "", ""}};
    // Six fields fill every column. The position is built from fields 4 and 5, and the country
    // comes from field 6.
    QTest::newRow("6 fields") << "(083000,Utrecht,Oudegracht," + Lat + "," + Lon + ",NL)"
                              << QList<QStringList>{
                                     {"08:30:00", "Utrecht", "Oudegracht", "NL", position()}};
    // Fields after the sixth are ignored.
    QTest::newRow("8 fields") << "(083000,Utrecht,Oudegracht," + Lat + "," + Lon + ",NL,x,y)"
                              << QList<QStringList>{
                                     {"08:30:00", "Utrecht", "Oudegracht", "NL", position()}};
    // An entry with fewer than two fields gives no route row at all, so only two rows remain.
    QTest::newRow("entry without comma") << "(083000,Utrecht):(nothing):(091500,Zeist)"
                                         << QList<QStringList>{{"08:30:00", "Utrecht", "", "", ""},
                                                               {"09:15:00", "Zeist", "", "", ""}};
    // Empty entries and empty parentheses give no rows.
    QTest::newRow("empty entries") << ":()::" << QList<QStringList>{};
}

void TestKvGetInfoDialog::routeTable()
{
    QFETCH(QString, stored);
    QFETCH(QList<QStringList>, rows);
    Fixture f({trip(1, {{"routevia", stored}})});
    QCOMPARE(f.cells("wListOfRoutes"), rows);
}

void TestKvGetInfoDialog::pitstopTable_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QList<QStringList>>("rows");
    // Columns: time, duration, location, street, country, number, position.
    const QStringList empty(7);
    // Pit stop fields are number, time, duration, location, street, latitude, longitude and
    // country. With only two fields the row still appears, but all seven cells stay empty.
    QTest::newRow("2 fields leave the row empty") << "(1,083000)" << QList<QStringList>{empty};
    QTest::newRow("3 fields") << "(1,083000,001500)"
                              << QList<QStringList>{{"08:30:00", "00:15:00", "", "", "", "1", ""}};
    // With a latitude but no longitude, the position shows "No GPS" and the country stays empty.
    QTest::newRow("6 fields") << "(2,083000,001500,Utrecht,Oudegracht," + Lat + ")"
                              << QList<QStringList>{{"08:30:00", "00:15:00", "Utrecht",
                                                     "Oudegracht", "", "2", "No GPS"}};
    QTest::newRow("8 fields") << "(3,083000,001500,Utrecht,Oudegracht," + Lat + "," + Lon + ",NL)"
                              << QList<QStringList>{{"08:30:00", "00:15:00", "Utrecht",
                                                     "Oudegracht", "NL", "3", position()}};
    // An empty time leaves the time cell empty and the position "No GPS", even though both
    // coordinates are given.
    QTest::newRow("8 fields without time")
        << "(4,,001500,Utrecht,Oudegracht," + Lat + "," + Lon + ",NL)"
        << QList<QStringList>{{"", "00:15:00", "Utrecht", "Oudegracht", "NL", "4", "No GPS"}};
    // Unlike the route table, an unusable entry keeps its row as an empty one, so later stops stay
    // at their own index.
    QTest::newRow("rows keep their places")
        << "(1,083000,001500):(x):(3,090000,000500)"
        << QList<QStringList>{{"08:30:00", "00:15:00", "", "", "", "1", ""},
                              empty,
                              {"09:00:00", "00:05:00", "", "", "", "3", ""}};
}

void TestKvGetInfoDialog::pitstopTable()
{
    QFETCH(QString, stored);
    QFETCH(QList<QStringList>, rows);
    Fixture f({trip(1, {{"pitstopinfo", stored}})});
    QCOMPARE(f.cells("wListOfPitstops"), rows);
}

void TestKvGetInfoDialog::notesWrittenBackWhenLeaving()
{
    Fixture f(plainTrips(3));
    f.browser("wRemarks")->setPlainText("changed note");
    f.browser("wDestination")->setPlainText("Head office");
    // Leaving a trip with Next writes both texts into trip 1's row. The next trip has no
    // destination, so the field is emptied.
    f.button("wNext")->click();
    QCOMPARE(f.pending(0, RemarksColumn).toString(), "changed note");
    QCOMPARE(f.pending(0, DestinationColumn).toString(), "Head office");
    QCOMPARE(f.pending(1, RemarksColumn).toString(), "note 2");
    QCOMPARE(f.browser("wRemarks")->toPlainText(), "note 2");
    QCOMPARE(f.browser("wDestination")->toPlainText(), "");

    f.browser("wRemarks")->setPlainText("second");
    // OK writes the current trip's notes as well and closes the dialog.
    f.button("wOk")->click();
    QVERIFY(!f.dialog->isVisible());
    QCOMPARE(f.pending(1, RemarksColumn).toString(), "second");
}

void TestKvGetInfoDialog::escapeKeepsStoredNotes()
{
    Fixture f(plainTrips(2));
    f.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));
    f.browser("wRemarks")->setPlainText("typed but dropped");
    // Escape closes the dialog without writing anything that was typed.
    QTest::keyClick(f.dialog.get(), Qt::Key_Escape);
    QTRY_VERIFY(!f.dialog->isVisible());
    QCOMPARE(f.pending(0, RemarksColumn).toString(), "note 1");
    QVERIFY(!f.library.trips->isDirty());
}

void TestKvGetInfoDialog::closeWithoutChangesStoresNothing()
{
    Fixture f(plainTrips(2));
    QSignalSpy changed(f.library.trips, &QAbstractItemModel::dataChanged);
    // Moving and closing without edits must neither emit dataChanged nor leave a pending change.
    f.button("wNext")->click();
    f.button("wOk")->click();
    QCOMPARE(changed.size(), 0);
    QVERIFY(!f.library.trips->isDirty());
}

void TestKvGetInfoDialog::markupStaysAsTyped()
{
    const QString stored = QStringLiteral("<b>bold</b> & <i>x</i>");
    Fixture f({trip(1, {{"remarks", stored}, {"visitaddress", "<p>Hall</p>"}})});
    // Stored markup is shown as literal characters. Pressing OK then finds nothing changed, so
    // nothing is marked dirty.
    QCOMPARE(f.browser("wRemarks")->toPlainText(), stored);
    QCOMPARE(f.browser("wDestination")->toPlainText(), "<p>Hall</p>");
    f.button("wOk")->click();
    QVERIFY(!f.library.trips->isDirty());
}

void TestKvGetInfoDialog::outsideTextsShownAsText_data()
{
    QTest::addColumn<QString>("column"); // empty: city and street from a postal-code database
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("postal code from") << "zipfrom" << QStringList{"wLabelZipFrom"};
    QTest::newRow("street from") << "streetfrom" << QStringList{"wLabelStreetFrom"};
    QTest::newRow("city from") << "locationfrom" << QStringList{"wLabelLocationFrom"};
    QTest::newRow("country from") << "countryfrom" << QStringList{"wLabelCountryFrom"};
    QTest::newRow("postal code to") << "zipto" << QStringList{"wLabelZipto"};
    QTest::newRow("street to") << "streetto" << QStringList{"wLabelStreetTo"};
    QTest::newRow("city to") << "locationto" << QStringList{"wLabelLocationTo"};
    QTest::newRow("country to") << "countryto" << QStringList{"wLabelCountryTo"};
    QTest::newRow("trip number") << "number" << QStringList{"wLabelTripNr"};
    QTest::newRow("postal-code database")
        << "" << QStringList{"wLabelStreetTo", "wLabelLocationTo"};
}

void TestKvGetInfoDialog::outsideTextsShownAsText()
{
    QFETCH(QString, column);
    QFETCH(QStringList, labels);
    // The watch lists files the process opens. probeImage gives text naming a picture whose
    // loading would show up in that list.
    kvtest::OpenWatch watch;
    QVERIFY(watch.isValid());
    // A library file (or a postal-code database) from anyone, naming a local picture.
    const QString stored = "Utrecht " + watch.probeImage();
    bool imported = true;
    // With no column, the library starts empty and its one trip is imported, with both city and
    // street set to the probe text.
    Fixture f(column.isEmpty()
                  ? QList<QVariantMap>{}
                  : QList<QVariantMap>{trip(1, {{"date", "20260302"}, {column, stored}})},
              0, [&](kvtest::TripLibrary &library) {
                  if (column.isEmpty())
                      imported = importTripAtPostalCode(library, stored, stored);
              });
    QVERIFY(imported);
    f.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));
    // Paints the dialog as shown on screen, so any picture the labels referred to would be loaded
    // at this point.
    kvtest::paintAsShown(f.dialog.get(),
                         QStringLiteral("tripinfo-outside-%1").arg(QTest::currentDataTag()));
    // No file was opened, so the label texts were not read as markup.
    QCOMPARE(watch.opened(), QStringList());
    // The user reads the characters, the tag among them.
    for (const QString &name : labels)
        QCOMPARE(kvtest::shownText(f.dialog->findChild<QLabel *>(name)), stored);
}

void TestKvGetInfoDialog::rendering_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("en_US") << "en_US";
    QTest::newRow("de_DE") << "de_DE";
}

void TestKvGetInfoDialog::rendering()
{
    QFETCH(QString, locale);
    QTranslator translator;
    // The translator is installed only when a translation for the locale loads. Otherwise the
    // dialog comes up in its untranslated texts.
    if (kvLoadInterfaceTranslator(&translator, locale))
        QCoreApplication::installTranslator(&translator);
    Fixture f({trip(1, {{"date", "20260302"},
                        {"number", 12},
                        {"type", 3},
                        {"starttime", "073000"},
                        {"endtime", "081500"},
                        {"duration", "004500"},
                        {"startkm", 12045.3},
                        {"finishkm", 12078.9},
                        {"zipfrom", "3511 AB"},
                        {"streetfrom", "Oudegracht"},
                        {"locationfrom", "Utrecht"},
                        {"countryfrom", "Nederland"},
                        {"zipto", "1012 JS"},
                        {"streetto", "Damrak"},
                        {"locationto", "Amsterdam"},
                        {"countryto", "Nederland"},
                        {"startgps", Lon + ":" + Lat},
                        {"stopgps", Lon + ":" + Lat},
                        {"routevia", "(074500,Breukelen,Straatweg," + Lat + "," + Lon + ",NL)"},
                        {"pitstopinfo",
                         "(1,075000,000500,Abcoude,Dorpsstraat," + Lat + "," + Lon + ",NL)"},
                        {"remarks", "Customer visit"}}),
               trip(2)});
    // The dialog has already taken its translated texts while being built. The translator is
    // removed here, before it goes out of scope.
    QCoreApplication::removeTranslator(&translator);
    f.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));
    // The dialog's size must match before its rendering is compared.
    QCOMPARE(f.dialog->size(), QSize(772, 619));
    // Compared against the reference picture named after the locale.
    kvtest::checkRendering(f.dialog.get(), QStringLiteral("tripinfo_%1").arg(locale));
}

KV_TEST_MAIN(TestKvGetInfoDialog)
#include "tst_kvgetinfodialog.moc"
