/*
 * Exercises the trip and alert record proxies over a small test library: how stored fields are
 * shown under different locales and units, how edited text is parsed back into stored values and
 * which signals that raises, how rows sort and filter, and what totals and row exports they
 * produce. The default locale and the "defaultMetric" setting are process-wide, so a test sets
 * them first, before building the library and proxy it checks, and cleanup puts both back after
 * every test. setUnits writes the setting and then reloads kvUnits, which is how a test switches
 * between kilometres and miles partway through. Most tests read values through the proxy and check
 * the source model or the database behind it.
 */
#include "support/kvtestmain.h"
#include "support/triplibrary.h"

#include "library/devicecoordinates.h"
#include "library/kvproxyfilter.h"
#include "library/kvrulecodes.h"
#include "library/kvtablemodel.h"
#include "library/kvunits.h"
#include "views/kvalertbookproxymodel.h"
#include "views/kvmileagelogproxymodel.h"

#include <QSettings>
#include <QSignalSpy>

namespace {

// Builds one stored trip: id is always set, and sortid falls back to the id unless given, so rows
// without an explicit sortid sort in id order.
QVariantMap trip(int id, QVariantMap fields = {})
{
    fields.insert("id", id);
    if (!fields.contains("sortid"))
        fields.insert("sortid", id);
    return fields;
}

// An invalid value removes the key, which the tests treat as kilometres; sync runs before reload
// so the written value is on disk when the units reload.
void setUnits(const QVariant &metric)
{
    QSettings settings;
    if (metric.isValid())
        settings.setValue("defaultMetric", metric);
    else
        settings.remove("defaultMetric");
    settings.sync();
    kvUnits::reload();
}

// Proxy column of a trip field, found by its place in mileageLogFieldNames; a name that is not in
// the list gives -1.
int column(const QString &field)
{
    return int(mileageLogFieldNames().indexOf(field));
}

// Collects the edit-role value of column 0 for each proxy row, in the order the proxy shows them.
QList<int> proxyIds(const QAbstractItemModel &proxy)
{
    QList<int> ids;
    for (int r = 0; r < proxy.rowCount(); ++r)
        ids << proxy.index(r, 0).data(Qt::EditRole).toInt();
    return ids;
}

// A filter that counts how often it is asked.
class CountingFilter : public kvProxyFilter
{
public:
    // asked and deleted point at counters owned by the test, so they must outlive this filter.
    CountingFilter(bool answer, int *asked, int *deleted)
        : kvProxyFilter("counting", false)
        , m_answer(answer)
        , m_asked(asked)
        , m_deleted(deleted)
    {}
    // Counts its own deletion, which lets the test see when the proxy deletes filters it was
    // given.
    ~CountingFilter() override { ++*m_deleted; }
    bool accepts(const QAbstractProxyModel *, int, const QModelIndex &) const override
    {
        // Counts every question, so the test can tell whether the proxy asked this filter at all.
        ++*m_asked;
        return m_answer;
    }

private:
    bool m_answer;
    int *m_asked;
    int *m_deleted;
};

} // namespace

class TestRecordProxyModels : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Restores the defaults that tests change: the units key is removed and the locale goes back
    // to en_US.
    void cleanup()
    {
        setUnits(QVariant());
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void tripDisplay_data();
    void tripDisplay();
    void otherRolesAndInvalidIndexes();
    void tripEdits_data();
    void tripEdits();
    void odometerEdit();
    void unchangedOdometerEmitsNothing();
    void tripTypeEdit();
    void sortOrders_data();
    void sortOrders();
    void sortByStartKmAfterAnEdit();
    void textSortMatchesTextOrder();
    void filtersAskedInOrderAndOwned();
    void totalDistance();
    void allRowsInViewOrder();
    void unitChangeRepaints();
    void alertDisplay_data();
    void alertDisplay();
    void alertIdFollowsSortAndEditsAreDropped();
    void alertSortSurvivesReload();
};

void TestRecordProxyModels::tripDisplay_data()
{
    // Each row gives the default locale, the units setting, the fields of one stored trip, the
    // field to read and the text the proxy must show for it.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QVariant>("units");
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("shown");

    // An invalid units value removes the setting, so these rows show kilometres.
    const QVariant km;
    const QVariantMap date{{"date", "20120303"}};
    QTest::newRow("date en_US") << "en_US" << km << date << "date"
                                << "03/03/2012";
    QTest::newRow("date de_DE") << "de_DE" << km << date << "date"
                                << "03.03.2012";
    QTest::newRow("date nl_NL") << "nl_NL" << km << date << "date"
                                << "03-03-2012";
    QTest::newRow("date es_ES") << "es_ES" << km << date << "date"
                                << "03/03/2012";
    // An empty, a missing and an impossible date (month 13) all show "No GPS" instead of a date.
    QTest::newRow("no date") << "en_US" << km << QVariantMap{{"date", ""}} << "date"
                             << "No GPS";
    QTest::newRow("null date") << "en_US" << km << QVariantMap{} << "date"
                               << "No GPS";
    QTest::newRow("invalid date") << "en_US" << km << QVariantMap{{"date", "20121340"}} << "date"
                                  << "No GPS";

    const QVariantMap start{{"starttime", "140507"}};
    QTest::newRow("time en_US") << "en_US" << km << start << "starttime"
                                << "2:05:07 PM";
    QTest::newRow("time de_DE") << "de_DE" << km << start << "starttime"
                                << "14:05:07";
    QTest::newRow("time nl_NL") << "nl_NL" << km << start << "starttime"
                                << "14:05:07";
    QTest::newRow("time es_ES") << "es_ES" << km << start << "starttime"
                                << "14:05:07";
    // A time of 000000 and a zero duration both show as empty text rather than as midnight or
    // 00:00:00.
    QTest::newRow("midnight start")
        << "en_US" << km << QVariantMap{{"endtime", "000000"}} << "endtime"
        << "";
    QTest::newRow("duration") << "es_ES" << km << QVariantMap{{"duration", "001000"}} << "duration"
                              << "00:10:00";
    QTest::newRow("zero duration")
        << "en_US" << km << QVariantMap{{"duration", "000000"}} << "duration"
        << "";

    // The shown distance is finishkm minus startkm, not the stored 999. Example: 250 - 100 = 150.0
    // km, or 93.2 in "Miles"; the lower-case "miles" is not a known unit and stays in kilometres.
    const QVariantMap odo{{"startkm", 100.0}, {"finishkm", 250.0}, {"distance", 999.0}};
    QTest::newRow("distance km") << "en_US" << km << odo << "distance"
                                 << "150.0";
    QTest::newRow("distance Miles") << "en_US" << QVariant("Miles") << odo << "distance"
                                    << "93.2";
    QTest::newRow("distance miles is no unit") << "en_US" << QVariant("miles") << odo << "distance"
                                               << "150.0";
    QTest::newRow("distance de_DE") << "de_DE" << km << odo << "distance"
                                    << "150,0";
    // The end reading is converted too: 250 km shows as 155,3 miles, with the Dutch decimal comma.
    QTest::newRow("endkm Miles") << "nl_NL" << QVariant("Miles") << odo << "endkm"
                                 << "155,3";
    QTest::newRow("startkm grouped")
        << "en_US" << km << QVariantMap{{"startkm", 1234.5}} << "startkm"
        << "1,234.5";

    // Parenthesised groups are separated by colons; the first group gives the stop number, time
    // and duration, while the second, which has no time, shows only its number.
    QTest::newRow("pit stops")
        << "en_US" << km
        << QVariantMap{{"pitstopinfo",
                        "(1,101500,001000,Utrecht,Straat,1,2,NL):(2,,000500,,,,,NL)"}}
        << "pitstopinfo"
        << "Pitstop 1 om 10:15:00. Duur: 00:10:00 Pitstop 2 ";
    QTest::newRow("pit stop too short")
        << "en_US" << km << QVariantMap{{"pitstopinfo", "(:(1,2)::x"}} << "pitstopinfo"
        << "";

    // Coordinates are formatted with the library's own helpers, so these rows do not depend on the
    // exact text those helpers produce.
    const QString lat = latitudeText(54600000);
    const QString lon = longitudeText(108600000);
    // A stop with a place name shows its time and name; a stop without a name shows its time and
    // coordinates, taken from its fourth and fifth fields.
    QTest::newRow("route")
        << "en_US" << km
        << QVariantMap{{"routevia", "(101500,Utrecht,,1,2,NL):(113000,,,54600000,108600000,NL)"}}
        << "routevia" << QString("10:15 Utrecht, 11:30 (%1, %2)").arg(lat, lon);
    // The group has only four fields, which is too few for coordinates, so only its time shows.
    QTest::newRow("route four fields")
        << "en_US" << km << QVariantMap{{"routevia", "(101500,,Straat,54600000)"}} << "routevia"
        << "10:15 ";
    QTest::newRow("route short group")
        << "en_US" << km << QVariantMap{{"routevia", "(1):()"}} << "routevia"
        << "";

    // Stored GPS text is longitude, then a colon, then latitude, and it is shown with the latitude
    // first.
    QTest::newRow("gps") << "en_US" << km << QVariantMap{{"startgps", "108600000:54600000"}}
                         << "startgps" << QString("%1, %2").arg(lat, lon);
    QTest::newRow("gps empty") << "en_US" << km << QVariantMap{{"stopgps", ""}} << "stopgps"
                               << "No GPS";
    QTest::newRow("gps without colon")
        << "en_US" << km << QVariantMap{{"stopgps", "108600000"}} << "stopgps"
        << "No GPS";

    // Types 1 to 3 show as names; any other code shows as the bare number.
    QTest::newRow("private") << "en_US" << km << QVariantMap{{"type", 1}} << "type"
                             << "Private";
    QTest::newRow("business") << "en_US" << km << QVariantMap{{"type", 2}} << "type"
                              << "Business";
    QTest::newRow("commute") << "en_US" << km << QVariantMap{{"type", 3}} << "type"
                             << "Commute";
    QTest::newRow("type 0") << "en_US" << km << QVariantMap{{"type", 0}} << "type"
                            << "0";
    QTest::newRow("type 4") << "en_US" << km << QVariantMap{{"type", 4}} << "type"
                            << "4";
    QTest::newRow("remarks") << "en_US" << km << QVariantMap{{"remarks", "Client"}} << "remarks"
                             << "Client";
}

void TestRecordProxyModels::tripDisplay()
{
    QFETCH(QString, locale);
    QFETCH(QVariant, units);
    QFETCH(QVariantMap, stored);
    QFETCH(QString, field);
    QFETCH(QString, shown);
    // Locale and units are set before the library and proxy are built, so neither sees a leftover
    // setting from an earlier row.
    QLocale::setDefault(QLocale(locale));
    setUnits(units);
    kvtest::TripLibrary library({trip(1, stored)});
    QVERIFY(library.isOpen());
    kvMileagelogProxyModel proxy;
    proxy.setSourceModel(library.trips);
    QCOMPARE(proxy.rowCount(), 1);
    QCOMPARE(proxy.index(0, column(field)).data().toString(), shown);
}

// The edit role returns the stored value as it is, the sortid column keeps its integer type under
// the display role, and an invalid index gives a valid empty string rather than an invalid
// QVariant.
void TestRecordProxyModels::otherRolesAndInvalidIndexes()
{
    kvtest::TripLibrary library({trip(7, {{"date", "20120303"}, {"type", 2}})});
    kvMileagelogProxyModel proxy;
    proxy.setSourceModel(library.trips);
    QCOMPARE(proxy.index(0, column("date")).data(Qt::EditRole).toString(), QString("20120303"));
    QCOMPARE(proxy.index(0, column("type")).data(Qt::EditRole).toInt(), 2);
    QCOMPARE(proxy.index(0, column("sortid")).data().typeId(), int(QMetaType::Int));
    const QVariant invalid = proxy.data(QModelIndex());
    QVERIFY(invalid.isValid());
    QCOMPARE(invalid.toString(), QString(""));
}

void TestRecordProxyModels::tripEdits_data()
{
    // field names the proxy column and column names the stored column, which can differ, as endkm
    // does from finishkm.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QVariant>("units");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("before");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    // An invalid after means the stored value must be unchanged.
    QTest::addColumn<QVariant>("after"); // invalid: unchanged

    const QVariant km;
    const QVariant same;
    QTest::newRow("date en_US") << "en_US" << km << "date"
                                << "date" << QVariant("20120303") << "03/04/2012" << true
                                << QVariant("20120304");
    QTest::newRow("date de_DE") << "de_DE" << km << "date"
                                << "date" << QVariant("20120303") << "04.03.2012" << true
                                << QVariant("20120304");
    QTest::newRow("date cleared") << "en_US" << km << "date"
                                  << "date" << QVariant("20120303") << "" << true << QVariant("");
    QTest::newRow("date unparsable")
        << "en_US" << km << "date"
        << "date" << QVariant("20120303") << "yesterday" << false << same;
    QTest::newRow("time") << "en_US" << km << "starttime"
                          << "starttime" << QVariant("080000") << "14:05:07" << true
                          << QVariant("140507");
    QTest::newRow("time es_ES") << "es_ES" << km << "endtime"
                                << "endtime" << QVariant("080000") << "14:05:07" << true
                                << QVariant("140507");
    QTest::newRow("time unparsable")
        << "en_US" << km << "duration"
        << "duration" << QVariant("001000") << "25:99" << false << same;
    QTest::newRow("time cleared") << "en_US" << km << "duration"
                                  << "duration" << QVariant("001000") << "" << true << QVariant("");
    // Ten miles are stored as 16.1 km, kept to one decimal.
    QTest::newRow("endkm miles") << "en_US" << QVariant("Miles") << "endkm"
                                 << "finishkm" << QVariant(5.0) << "10" << true << QVariant(16.1);
    // The German text uses "." to group digits and "," for decimals, so "1.234,5" is stored as
    // 1234.5.
    QTest::newRow("endkm de_DE") << "de_DE" << km << "endkm"
                                 << "finishkm" << QVariant(5.0) << "1.234,5" << true
                                 << QVariant(1234.5);
    QTest::newRow("endkm unparsable") << "en_US" << km << "endkm"
                                      << "finishkm" << QVariant(5.0) << "far" << false << same;
    // Position text is latitude, comma, longitude, and is stored as "longitude:latitude".
    QTest::newRow("position") << "en_US" << km << "startgps"
                              << "startgps" << QVariant("")
                              << latitudeText(54600000) + ", " + longitudeText(108600000) << true
                              << QVariant("108600000:54600000");
    // Without a comma, with two commas, with an unknown hemisphere letter or with a part missing
    // its minutes, the position is rejected and stays as it was.
    QTest::newRow("position without comma")
        << "en_US" << km << "startgps"
        << "startgps" << QVariant("1:2") << "N 1 0.0000" << false << same;
    QTest::newRow("position two commas")
        << "en_US" << km << "stopgps"
        << "stopgps" << QVariant("1:2") << "a, b, c" << false << same;
    QTest::newRow("position bad hemisphere")
        << "en_US" << km << "stopgps"
        << "stopgps" << QVariant("1:2") << "X 1 0.0000, E 2 0.0000" << false << same;
    QTest::newRow("position malformed")
        << "en_US" << km << "stopgps"
        << "stopgps" << QVariant("1:2") << "N 1, E 2 0.0000" << false << same;
    QTest::newRow("remarks") << "en_US" << km << "remarks"
                             << "remarks" << QVariant("old") << "new text" << true
                             << QVariant("new text");
    QTest::newRow("number") << "en_US" << km << "number"
                            << "number" << QVariant(1) << "12" << true << QVariant(12);
    QTest::newRow("number unparsable") << "en_US" << km << "number"
                                       << "number" << QVariant(1) << "twelve" << false << same;
    // The distance column accepts the edit yet stores nothing, because its value comes from the
    // odometer readings.
    QTest::newRow("distance not editable") << "en_US" << km << "distance"
                                           << "distance" << QVariant(3.0) << "99" << true << same;
}

void TestRecordProxyModels::tripEdits()
{
    QFETCH(QString, locale);
    QFETCH(QVariant, units);
    QFETCH(QString, field);
    QFETCH(QString, column);
    QFETCH(QVariant, before);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(QVariant, after);
    QLocale::setDefault(QLocale(locale));
    setUnits(units);
    kvtest::TripLibrary library({trip(1, {{column, before}})});
    kvMileagelogProxyModel proxy;
    proxy.setSourceModel(library.trips);
    const int c = ::column(field);
    // Spies on the source, so a rejected edit must not even touch the source's cache.
    QSignalSpy changed(library.trips, &QAbstractItemModel::dataChanged);
    QCOMPARE(proxy.setData(proxy.index(0, c), text, Qt::EditRole), accepted);
    const QVariant stored = library.trips->index(0, c).data(Qt::EditRole);
    if (!after.isValid()) {
        QCOMPARE(stored, library.trips->index(0, c).data(Qt::EditRole));
        QCOMPARE(stored.toString(), before.toString());
        QCOMPARE(changed.count(), 0);
        return;
    }
    // An accepted edit is first checked in the pending cache, then again after submitAll writes it
    // to the database.
    QCOMPARE(stored.toString(), after.toString());
    // Numbers stay numbers, as SQLite hands them back.
    if (after.typeId() == QMetaType::Double || after.typeId() == QMetaType::Int)
        QVERIFY(stored.typeId() != QMetaType::QString);
    QVERIFY(library.trips->submitAll());
    QCOMPARE(kvtest::storedTripValue(1, column).toString(), after.toString());

    // A display-role edit is accepted and changes nothing.
    QVERIFY(proxy.setData(proxy.index(0, c), "x", Qt::DisplayRole));
    QCOMPARE(library.trips->index(0, c).data(Qt::EditRole).toString(), after.toString());
}

void TestRecordProxyModels::odometerEdit()
{
    kvtest::TripLibrary library(
        {trip(1, {{"startkm", 100.0}, {"finishkm", 250.0}, {"distance", 1}})});
    kvMileagelogProxyModel proxy;
    proxy.setSourceModel(library.trips);
    QSignalSpy mileage(&proxy, &kvMileagelogProxyModel::tripMileageChanged);
    // The end reading is kept to one decimal, so 300.04 becomes 300.0, and the source's distance
    // column is recomputed as 300 - 100 = 200; one odometer edit emits tripMileageChanged once.
    QVERIFY(proxy.setData(proxy.index(0, column("endkm")), "300.04"));
    QCOMPARE(mileage.count(), 1);
    QCOMPARE(library.trips->index(0, 9).data().toDouble(), 300.0);
    QCOMPARE(library.trips->index(0, 10).data().toDouble(), 200.0);
    QCOMPARE(proxy.index(0, column("distance")).data().toString(), QString("200.0"));

    // In miles the distance still comes from the stored kilometres.
    setUnits("Miles");
    // 50 miles are stored as 80.5 km, and the distance becomes 300 - 80.5 = 219.5.
    QVERIFY(proxy.setData(proxy.index(0, column("startkm")), "50"));
    QCOMPARE(library.trips->index(0, 8).data().toDouble(), 80.5);
    QCOMPARE(library.trips->index(0, 10).data().toDouble(), 219.5);
    QCOMPARE(mileage.count(), 2);
}

void TestRecordProxyModels::unchangedOdometerEmitsNothing()
{
    kvtest::TripLibrary library(
        {trip(1, {{"startkm", 100.0}, {"finishkm", 250.0}, {"distance", 7}})});
    kvMileagelogProxyModel proxy;
    proxy.setSourceModel(library.trips);
    QSignalSpy mileage(&proxy, &kvMileagelogProxyModel::tripMileageChanged);
    QSignalSpy changed(library.trips, &QAbstractItemModel::dataChanged);
    // The stored 100.0 reads back as "100"; the edit is the same number.
    QCOMPARE(library.trips->index(0, 8).data().toString(), QString("100"));
    // Writing back the shown value, and then "100.0", is the same number as the stored 100, so
    // neither edit emits a signal, marks the model dirty or recomputes the stored distance of 7.
    QVERIFY(
        proxy.setData(proxy.index(0, column("startkm")), proxy.index(0, column("startkm")).data()));
    QVERIFY(proxy.setData(proxy.index(0, column("startkm")), "100.0"));
    QCOMPARE(mileage.count(), 0);
    QCOMPARE(changed.count(), 0);
    QVERIFY(!library.trips->isDirty());
    QCOMPARE(library.trips->index(0, 10).data().toInt(), 7);
}

void TestRecordProxyModels::tripTypeEdit()
{
    kvtest::TripLibrary library({trip(1, {{"type", 1}})});
    kvMileagelogProxyModel proxy;
    proxy.setSourceModel(library.trips);
    QSignalSpy typeChanged(&proxy, &kvMileagelogProxyModel::tripTypeChanged);
    QSignalSpy changed(library.trips, &QAbstractItemModel::dataChanged);
    const QModelIndex type = proxy.index(0, column("type"));
    // The trip is already type 1, so the signal fires while the source gets no dataChanged.
    QVERIFY(proxy.setData(type, "Private"));
    QCOMPARE(typeChanged.count(), 1);
    QCOMPARE(changed.count(), 0);
    // An unknown type name is rejected and stores nothing, yet tripTypeChanged still fires.
    QVERIFY(!proxy.setData(type, "Holiday"));
    QCOMPARE(typeChanged.count(), 2);
    QCOMPARE(changed.count(), 0);
    // "Commute" is stored as 3 in source column 4 and is then shown by its name.
    QVERIFY(proxy.setData(type, "Commute"));
    QCOMPARE(typeChanged.count(), 3);
    QCOMPARE(library.trips->index(0, 4).data().toInt(), 3);
    QCOMPARE(proxy.index(0, column("type")).data().toString(), QString("Commute"));
}

void TestRecordProxyModels::sortOrders_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("order");
    QTest::addColumn<QList<int>>("ids");
    // From the four trips in sortOrders: an empty date sorts first; startkm sorts as numbers (9,
    // 20, 100.5, 1000); remarks sort by character code, so upper-case letters come before
    // lower-case ones.
    QTest::newRow("sortid up") << "sortid" << int(Qt::AscendingOrder) << QList<int>{3, 1, 4, 2};
    QTest::newRow("sortid down") << "sortid" << int(Qt::DescendingOrder) << QList<int>{2, 4, 1, 3};
    QTest::newRow("date up") << "date" << int(Qt::AscendingOrder) << QList<int>{4, 2, 1, 3};
    QTest::newRow("date down") << "date" << int(Qt::DescendingOrder) << QList<int>{3, 1, 2, 4};
    QTest::newRow("startkm up") << "startkm" << int(Qt::AscendingOrder) << QList<int>{2, 3, 1, 4};
    QTest::newRow("startkm down") << "startkm" << int(Qt::DescendingOrder)
                                  << QList<int>{4, 1, 3, 2};
    QTest::newRow("remarks up") << "remarks" << int(Qt::AscendingOrder) << QList<int>{4, 2, 3, 1};
}

void TestRecordProxyModels::sortOrders()
{
    QFETCH(QString, field);
    QFETCH(int, order);
    QFETCH(QList<int>, ids);
    kvtest::TripLibrary library(
        {trip(1, {{"sortid", 2}, {"date", "20120301"}, {"startkm", 100.5}, {"remarks", "b"}}),
         trip(2, {{"sortid", 4}, {"date", "20110101"}, {"startkm", 9.0}, {"remarks", "B"}}),
         trip(3, {{"sortid", 1}, {"date", "20121231"}, {"startkm", 20.0}, {"remarks", "a2"}}),
         trip(4, {{"sortid", 3}, {"date", ""}, {"startkm", 1000.0}, {"remarks", "A"}})});
    kvMileagelogProxyModel proxy;
    proxy.setSourceModel(library.trips);
    proxy.sort(column(field), Qt::SortOrder(order));
    QCOMPARE(proxyIds(proxy), ids);
}

void TestRecordProxyModels::sortByStartKmAfterAnEdit()
{
    kvtest::TripLibrary library(
        {trip(1, {{"startkm", 5.0}}), trip(2, {{"startkm", 100.0}}), trip(3, {{"startkm", 20.0}})});
    kvMileagelogProxyModel proxy;
    proxy.setSourceModel(library.trips);
    // Every edit below is followed by a fresh read of the order, so the proxy must place an edited
    // row again by itself.
    proxy.sort(column("startkm"), Qt::AscendingOrder);
    QCOMPARE(proxyIds(proxy), (QList<int>{1, 3, 2}));
    // 16.1 sorts between 5 and 20 as a number (as a text it would follow "100").
    setUnits("Miles");
    // Trip 2's row is looked up after the sort, because its proxy row is not its source row.
    const int row = int(proxyIds(proxy).indexOf(2));
    QVERIFY(proxy.setData(proxy.index(row, column("startkm")), "10"));
    QCOMPARE(proxyIds(proxy), (QList<int>{1, 2, 3}));
    // Proxy row 0 is trip 1; 1000 miles is by far the largest reading, so it moves to the end.
    QVERIFY(proxy.setData(proxy.index(0, column("startkm")), "1000"));
    QCOMPARE(proxyIds(proxy), (QList<int>{2, 3, 1}));
}

void TestRecordProxyModels::textSortMatchesTextOrder()
{
    // All fifteen texts are distinct, so reversing the ascending order is exactly the descending
    // order. They include prefixes, characters above ASCII, upper and lower case, and digits kept
    // as text.
    const QStringList texts{"abcdefgh2", "abcdefgh10", "abcdefgh", "abcdefg",  "",
                            "\u00ff",    "\u0101",     "\u00fe",   "a\u0101b", "a\u00ffc",
                            "Zeta",      "zeta",       "20120303", "2012030",  "b"};
    QList<QVariantMap> rows;
    for (int i = 0; i < texts.size(); ++i)
        rows << trip(i + 1, {{"remarks", texts.at(i)}});
    kvtest::TripLibrary library(rows);
    kvMileagelogProxyModel proxy;
    proxy.setSourceModel(library.trips);
    for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        proxy.sort(column("remarks"), order);
        QStringList expected = texts;
        // The expected order is QString's own comparison, which the proxy's text sort must match
        // exactly.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const QString &a, const QString &b) { return a < b; });
        if (order == Qt::DescendingOrder)
            std::reverse(expected.begin(), expected.end());
        QStringList shown;
        for (int r = 0; r < proxy.rowCount(); ++r)
            shown << proxy.index(r, column("remarks")).data().toString();
        QCOMPARE(shown, expected);
    }
}

void TestRecordProxyModels::filtersAskedInOrderAndOwned()
{
    kvtest::TripLibrary library({trip(1), trip(2), trip(3)});
    int deleted = 0;
    int firstAsked = 0;
    int secondAsked = 0;
    {
        kvMileagelogProxyModel proxy;
        proxy.setSourceModel(library.trips);
        QCOMPARE(proxy.rowCount(), 3);
        // Both filters accept; the first is asked at least once per row, and while it accepts the
        // second is never asked.
        proxy.setFilters({new CountingFilter(true, &firstAsked, &deleted),
                          new CountingFilter(true, &secondAsked, &deleted)});
        QCOMPARE(proxy.rowCount(), 3);
        QVERIFY(firstAsked >= 3);
        QCOMPARE(secondAsked, 0);

        int thirdAsked = 0;
        // Replacing the filters deletes the two earlier ones; the new filter rejects everything,
        // so no row is left.
        proxy.setFilters({new CountingFilter(false, &thirdAsked, &deleted)});
        QCOMPARE(deleted, 2);
        QCOMPARE(proxy.rowCount(), 0);

        // A folder's filter keeps its members only.
        proxy.setFilters({new kvProxyFilterRule("id", 3, "2", 2)});
        QCOMPARE(deleted, 3);
        QCOMPARE(proxyIds(proxy), QList<int>{2});
    }
    // The rule is deleted along with the proxy when the scope ends, but because it is not a
    // CountingFilter it leaves the count unchanged.
    QCOMPARE(deleted, 3); // the rule is no CountingFilter; the proxy deleted it without a count
}

void TestRecordProxyModels::totalDistance()
{
    // Distances are 10.5, 20, 0.5 and 100: 131 in all, 10.5 for type 1, 20.5 for type 2 and 100
    // for type 3. Index 0 is the overall total.
    kvtest::TripLibrary library({trip(1, {{"type", 1}, {"startkm", 0.0}, {"finishkm", 10.5}}),
                                 trip(2, {{"type", 2}, {"startkm", 10.5}, {"finishkm", 30.5}}),
                                 trip(3, {{"type", 2}, {"startkm", 30.5}, {"finishkm", 31.0}}),
                                 trip(4, {{"type", 3}, {"startkm", 31.0}, {"finishkm", 131.0}})});
    setUnits("Miles"); // the totals stay in kilometres
    kvMileagelogProxyModel proxy;
    proxy.setSourceModel(library.trips);
    QCOMPARE(proxy.totalDistance(0), 131.0);
    QCOMPARE(proxy.totalDistance(1), 10.5);
    QCOMPARE(proxy.totalDistance(2), 20.5);
    QCOMPARE(proxy.totalDistance(3), 100.0);
    // With the rule active only the two type-2 trips count, which gives 20.5.
    proxy.setFilters({new kvProxyFilterRule("type", 3, "2", 5)});
    QCOMPARE(proxy.totalDistance(0), 20.5);

    // A pending edit counts before it is stored.
    proxy.setFilters({});
    // The edit goes straight to the source row behind the fourth proxy row.
    const int row4 = proxy.mapToSource(proxy.index(3, 0)).row();
    QVERIFY(library.trips->setData(library.trips->index(row4, kvMileagelogProxyModel::EndKmColumn),
                                   41.0));
    QVERIFY(library.trips->isDirty());
    const kvMileagelogProxyModel::DistanceTotals totals = proxy.distanceTotals();
    // The new end reading of 41 gives that trip a distance of 10, so the overall total becomes
    // 10.5 + 20.5 + 10 = 41.
    QCOMPARE(totals.all, 41.0);
    QCOMPARE(totals.byType[3], 10.0);
    QCOMPARE(totals.byType[1], 10.5);
}

void TestRecordProxyModels::allRowsInViewOrder()
{
    kvtest::TripLibrary library({trip(1, {{"date", "20120301"}, {"startkm", 100.0}}),
                                 trip(2, {{"date", "20120501"}, {"remarks", "x"}}),
                                 trip(3, {{"date", "20120401"}})});
    setUnits("Miles");
    kvMileagelogProxyModel proxy;
    proxy.setSourceModel(library.trips);
    proxy.sort(column("date"), Qt::DescendingOrder);
    // Rows come in the view's order, here newest date first, and each row holds all 28 stored
    // fields. Index 0 is the id, 2 the date, 8 startkm and 22 the remarks.
    QList<RecordRow> rows = proxy.allRows();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0).value(0).toInt(), 2);
    QCOMPARE(rows.at(1).value(0).toInt(), 3);
    QCOMPARE(rows.at(2).value(0).toInt(), 1);
    for (const RecordRow &row : rows)
        QCOMPARE(row.size(), 28);
    QCOMPARE(rows.at(0).value(2).toString(), QString("20120501"));
    QCOMPARE(rows.at(2).value(8).toDouble(), 100.0); // stored kilometres, not miles
    QCOMPARE(rows.at(0).value(22).toString(), QString("x"));

    // Pending edits are part of what the view shows.
    QVERIFY(proxy.setData(proxy.index(2, column("remarks")), "edited"));
    rows = proxy.allRows();
    QCOMPARE(rows.at(2).value(22).toString(), QString("edited"));
    QCOMPARE(rows.at(2).size(), 28);

    // The export follows the active filters as well, leaving two rows.
    proxy.setFilters({new kvProxyFilterRule("id", 4, "3", 2)});
    rows = proxy.allRows();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).value(0).toInt(), 2);
}

void TestRecordProxyModels::unitChangeRepaints()
{
    // The second list stores one alert, so both proxies can be checked on the same units change.
    kvtest::TripLibrary library({trip(1, {{"startkm", 100.0}, {"finishkm", 250.0}})},
                                {{{"id", 1}, {"date", "20120303"}, {"speed", 120}, {"sortid", 1}}});
    kvMileagelogProxyModel trips;
    trips.setSourceModel(library.trips);
    kvAlertBookProxyModel alerts;
    alerts.setSourceModel(library.alerts);
    QCOMPARE(trips.index(0, column("distance")).data().toString(), QString("150.0"));
    QSignalSpy tripsChanged(&trips, &QAbstractItemModel::dataChanged);
    QSignalSpy alertsChanged(&alerts, &QAbstractItemModel::dataChanged);
    setUnits("Miles");
    // One dataChanged per proxy must span every column that depends on the units: for trips at
    // least from startkm to distance, for alerts the speed in column 5, where 120 km/h becomes
    // 74.6.
    QCOMPARE(tripsChanged.count(), 1);
    const QModelIndex topLeft = tripsChanged.at(0).at(0).toModelIndex();
    const QModelIndex bottomRight = tripsChanged.at(0).at(1).toModelIndex();
    QVERIFY(topLeft.column() <= column("startkm") && bottomRight.column() >= column("distance"));
    QCOMPARE(trips.index(0, column("distance")).data().toString(), QString("93.2"));
    QCOMPARE(alertsChanged.count(), 1);
    QCOMPARE(alertsChanged.at(0).at(0).toModelIndex().column(), 5);
    QCOMPARE(alerts.index(0, 5).data().toString(), QString("74.6"));
    setUnits("Miles"); // no change, no repaint
    QCOMPARE(tripsChanged.count(), 1);
}

void TestRecordProxyModels::alertDisplay_data()
{
    // Each row gives the locale, the units setting, the stored alert fields, an alert proxy column
    // and the text it must show. Columns used: 1 date, 3 time, 4 type, 5 speed, 6 info and 11 gps.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QVariant>("units");
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("shown");
    const QVariantMap dated{{"date", "20120303"},          {"time", "140507"}, {"speed", 120},
                            {"gps", "108600000:54600000"}, {"type", "3"},      {"info", "24.125"}};
    QVariantMap undated = dated;
    undated["date"] = "";
    const QVariant km;
    QTest::newRow("date") << "de_DE" << km << dated << 1 << "03.03.2012";
    // Without a date the date and the gps columns show "No GPS" and the speed shows nothing, even
    // though gps and speed are stored.
    QTest::newRow("no date") << "en_US" << km << undated << 1 << "No GPS";
    QTest::newRow("no date, no gps") << "en_US" << km << undated << 11 << "No GPS";
    QTest::newRow("no date, no speed") << "en_US" << km << undated << 5 << "";
    QTest::newRow("speed km") << "en_US" << km << dated << 5 << "120.0";
    QTest::newRow("speed Miles") << "en_US" << QVariant("Miles") << dated << 5 << "74.6";
    QTest::newRow("speed miles") << "en_US" << QVariant("miles") << dated << 5 << "120.0";
    QTest::newRow("gps") << "en_US" << km << dated << 11
                         << latitudeText(54600000) + ", " + longitudeText(108600000);
    QVariantMap noColon = dated;
    noColon["gps"] = "108600000";
    QTest::newRow("gps without colon") << "en_US" << km << noColon << 11 << "No GPS";
    QTest::newRow("time es_ES") << "es_ES" << km << dated << 3 << "14:05:07";
    QVariantMap midnight = dated;
    midnight["time"] = "000000";
    QTest::newRow("midnight") << "en_US" << km << midnight << 3 << "";
    // Stored type "3" shows as "Radar", and info is shown with " GHz" added.
    QTest::newRow("type") << "en_US" << km << dated << 4 << "Radar";
    QTest::newRow("info") << "en_US" << km << dated << 6 << "24.125 GHz";
}

void TestRecordProxyModels::alertDisplay()
{
    QFETCH(QString, locale);
    QFETCH(QVariant, units);
    QFETCH(QVariantMap, stored);
    QFETCH(int, column);
    QFETCH(QString, shown);
    QLocale::setDefault(QLocale(locale));
    setUnits(units);
    // Id and sortid are fixed, so the rows differ only in the fields being displayed.
    stored.insert("id", 1);
    stored.insert("sortid", 1);
    kvtest::TripLibrary library({}, {stored});
    kvAlertBookProxyModel proxy;
    proxy.setSourceModel(library.alerts);
    QCOMPARE(proxy.index(0, column).data().toString(), shown);
}

void TestRecordProxyModels::alertIdFollowsSortAndEditsAreDropped()
{
    kvtest::TripLibrary library({},
                                {{{"id", 1}, {"sortid", 30}, {"speed", 50}, {"date", "20120101"}},
                                 {{"id", 2}, {"sortid", 10}, {"speed", 70}, {"date", "20120101"}}});
    kvAlertBookProxyModel proxy;
    proxy.setSourceModel(library.alerts);
    // Dynamic sorting is off for the alert proxy, so it sorts only when asked to.
    QVERIFY(!proxy.dynamicSortFilter());
    proxy.sort(5, Qt::DescendingOrder);
    // Speed 70 belongs to the alert with sortid 10, so it comes first, and column 0 shows the
    // sortid of the row it sits on.
    QCOMPARE(proxy.index(0, 0).data().toString(), QString("10"));
    QCOMPARE(proxy.index(1, 0).data().toString(), QString("30"));
    QSignalSpy changed(library.alerts, &QAbstractItemModel::dataChanged);
    // Every one of the 14 columns accepts the edit, yet the source receives no change and stays
    // clean.
    for (int c = 0; c < 14; ++c)
        QVERIFY(proxy.setData(proxy.index(0, c), "999", Qt::EditRole));
    QCOMPARE(changed.count(), 0);
    QVERIFY(!library.alerts->isDirty());
}

void TestRecordProxyModels::alertSortSurvivesReload()
{
    kvtest::TripLibrary library({}, {{{"id", 1}, {"sortid", 1}, {"speed", 50}},
                                     {{"id", 2}, {"sortid", 2}, {"speed", 90}},
                                     {{"id", 3}, {"sortid", 3}, {"speed", 70}}});
    kvAlertBookProxyModel proxy;
    proxy.setSourceModel(library.alerts);
    proxy.sort(5, Qt::DescendingOrder);
    QCOMPARE(proxyIds(proxy), (QList<int>{2, 3, 1}));
    // Selecting again reloads the source from the database; the proxy must still show the rows in
    // speed order.
    QVERIFY(library.alerts->select());
    QCOMPARE(proxyIds(proxy), (QList<int>{2, 3, 1}));
}

KV_TEST_MAIN(TestRecordProxyModels)
#include "tst_recordproxymodels.moc"
