/*
 * Tests kvUnits: the field name lists of the mileage log and the alert book, the "defaultMetric"
 * setting that decides whether distances are shown in miles, conversion between stored and
 * displayed distances, and the changed signal. Each settings case writes QSettings, syncs it, and
 * calls kvUnits::reload before reading kvUnits::miles(), so the value checked is the one just
 * written.
 */
#include "library/kvrulecodes.h"
#include "library/kvunits.h"
#include "support/kvtestmain.h"

#include <QSettings>
#include <QSignalSpy>

class TestKvUnits : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fieldNames();
    void setting_data();
    void setting();
    void conversionRoundTrip();
    void reloadAnnouncesAChange();
};

void TestKvUnits::fieldNames()
{
    QCOMPARE(mileageLogFieldNames().size(), 27);
    QCOMPARE(mileageLogFieldNames().at(9), QStringLiteral("endkm"));
    QCOMPARE(mileageLogFieldNames().at(26), QStringLiteral("speed"));
    QCOMPARE(alertBookFieldNames().size(), 14);
    QCOMPARE(alertBookFieldNames().at(13), QStringLiteral("sortid"));
    QCOMPARE(alertBookFieldNames().at(11), QStringLiteral("gps"));
    // A name missing from a list gives indexOf -1, so these check that neither list holds that
    // name.
    QCOMPARE(alertBookFieldNames().indexOf("refid"), -1);
    QCOMPARE(mileageLogFieldNames().indexOf("finishkm"), -1);
}

void TestKvUnits::setting_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("miles");
    // Only the exact string "Miles" selects miles; a missing key, lowercase "miles" and
    // "Kilometers" all give kilometres.
    QTest::newRow("absent") << QVariant() << false;
    QTest::newRow("Miles") << QVariant("Miles") << true;
    QTest::newRow("miles") << QVariant("miles") << false;
    QTest::newRow("Kilometers") << QVariant("Kilometers") << false;
}

void TestKvUnits::setting()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, miles);
    QSettings settings;
    if (stored.isValid())
        settings.setValue("defaultMetric", stored);
    else
        settings.remove("defaultMetric");
    settings.sync();
    kvUnits::reload();
    QCOMPARE(kvUnits::miles(), miles);
    // 16.09344 divided by 1.609344 is 10, so in miles the shown value is 10; otherwise it passes
    // through unchanged.
    QCOMPARE(kvUnits::toDisplay(16.09344), miles ? 10.0 : 16.09344);
}

void TestKvUnits::conversionRoundTrip()
{
    QCOMPARE(kvUnits::toDisplay(1.609344, true), 1.0);
    QCOMPARE(kvUnits::fromDisplay(1.0, true), 1.609344);
    QCOMPARE(kvUnits::fromDisplay(12.5, false), 12.5);
    // QCOMPARE on doubles is fuzzy, so the round trip through miles must give 123.4 back only to
    // within rounding.
    QCOMPARE(kvUnits::fromDisplay(kvUnits::toDisplay(123.4, true), true), 123.4);
}

void TestKvUnits::reloadAnnouncesAChange()
{
    QSettings settings;
    settings.remove("defaultMetric");
    kvUnits::reload();
    // The first reload puts the key in a known state, so the spy counts only changes made
    // afterwards.
    QSignalSpy spy(kvUnits::instance(), &kvUnits::changed);
    kvUnits::reload();
    // Reloading with an unchanged setting emits nothing; only the two real switches below count.
    QCOMPARE(spy.count(), 0);
    settings.setValue("defaultMetric", "Miles");
    kvUnits::reload();
    QCOMPARE(spy.count(), 1);
    QVERIFY(kvUnits::miles());
    settings.remove("defaultMetric");
    kvUnits::reload();
    QCOMPARE(spy.count(), 2);
}

KV_TEST_MAIN(TestKvUnits)
#include "tst_kvunits.moc"
