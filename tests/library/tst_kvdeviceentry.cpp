/*
 * Exercises the device registry kept in QSettings. Each test starts from cleared settings and adds
 * entries through registerDevice, or through writeDevices when it needs a layout registerDevice
 * would not produce. It then checks readDevices, hasDevice and databaseOfDevice, and sometimes the
 * raw keys of the Devices array. The cases cover replacement by identifier or by library path,
 * silent refusal of incomplete registrations, and removal that compacts the array so removed
 * values leave the settings file.
 */
#include "library/kvdeviceentry.h"
#include "support/kvtestmain.h"

#include <QFile>
#include <QSettings>

class TestKvDeviceEntry : public QObject
{
    Q_OBJECT
private:
    // Returns the identifiers in stored order, so a comparison checks both which entries remain
    // and their order.
    static QStringList identifiers()
    {
        QStringList ids;
        for (const kvDeviceEntry &e : readDevices())
            ids << e.identifier.toString();
        return ids;
    }
    // Derives the descriptive fields from the identifier, so only the type, the identifier and the
    // library path vary between calls.
    static void registerSimple(int type, const QString &id, const QString &db)
    {
        registerDevice(type, id, db, "Driver " + id, "Brand", "Type", "AB-12-CD");
    }

private Q_SLOTS:
    void init();
    void emptyStore();
    void roundTripKeepsEveryField();
    void registerReplacesSameDevice();
    void registerTakesOverLibrary();
    void registerIgnoresIncomplete_data();
    void registerIgnoresIncomplete();
    void removeShrinksArray();
    void removedEntriesLeaveTheFile();
    void removeOnlyFirstDuplicate();
};

void TestKvDeviceEntry::init()
{
    // All tests share the application's default settings store, so clearing it here keeps one
    // case's entries out of the next.
    QSettings().clear();
}

void TestKvDeviceEntry::emptyStore()
{
    QVERIFY(readDevices().isEmpty());
    QVERIFY(!hasDevice("1.2.3"));
    // An unknown identifier gives a valid QVariant holding an empty string, not an invalid one, so
    // toString works on it without a check.
    const QVariant db = databaseOfDevice("1.2.3");
    QVERIFY(db.isValid());
    QCOMPARE(db.toString(), QString(""));
}

void TestKvDeviceEntry::roundTripKeepsEveryField()
{
    registerDevice(1, "0.1.2.3.4.5.6.7", "/data/van.kvdl", "Anna", "Volvo", "V70", "AB-12-CD");
    const QList<kvDeviceEntry> list = readDevices();
    QCOMPARE(list.size(), 1);
    const kvDeviceEntry &e = list.first();
    QCOMPARE(e.type, 1);
    QCOMPARE(e.identifier.toString(), QString("0.1.2.3.4.5.6.7"));
    QCOMPARE(e.database.toString(), QString("/data/van.kvdl"));
    QCOMPARE(e.driver.toString(), QString("Anna"));
    QCOMPARE(e.carbrand.toString(), QString("Volvo"));
    QCOMPARE(e.cartype.toString(), QString("V70"));
    QCOMPARE(e.carlicense.toString(), QString("AB-12-CD"));
    QVERIFY(hasDevice("0.1.2.3.4.5.6.7"));
    QVERIFY(!hasDevice("0.1.2.3.4.5.6.8"));
    QCOMPARE(databaseOfDevice("0.1.2.3.4.5.6.7").toString(), QString("/data/van.kvdl"));

    // Stored in the array layout other releases read.
    QSettings s;
    // QSettings arrays are numbered from 1, so the single entry sits under Devices/1 and size
    // reads 1.
    QCOMPARE(s.value("Devices/size").toInt(), 1);
    QCOMPARE(s.value("Devices/1/identifier").toString(), QString("0.1.2.3.4.5.6.7"));
}

void TestKvDeviceEntry::registerReplacesSameDevice()
{
    registerSimple(0, "A", "/a1.kvdl");
    registerSimple(0, "B", "/b.kvdl");
    // Registering A again drops its old entry and appends the new one. The order becomes B then A,
    // and A carries the second path.
    registerSimple(0, "A", "/a2.kvdl");
    QCOMPARE(identifiers(), (QStringList{"B", "A"}));
    QCOMPARE(databaseOfDevice("A").toString(), QString("/a2.kvdl"));
}

void TestKvDeviceEntry::registerTakesOverLibrary()
{
    registerSimple(0, "A", "/shared.kvdl");
    // B claims the library path A already held, so A is dropped. Only B remains, and it keeps its
    // own type of 2.
    registerSimple(2, "B", "/shared.kvdl");
    QCOMPARE(identifiers(), QStringList{"B"});
    QCOMPARE(readDevices().first().type, 2);
}

void TestKvDeviceEntry::registerIgnoresIncomplete_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("db");
    QTest::newRow("empty identifier") << 0 << ""
                                      << "/x.kvdl";
    QTest::newRow("empty library") << 0 << "X"
                                   << "";
    // The row named "no device kind" uses type 3, which registerDevice must refuse just like an
    // empty field.
    QTest::newRow("no device kind") << 3 << "X"
                                    << "/x.kvdl";
}

void TestKvDeviceEntry::registerIgnoresIncomplete()
{
    QFETCH(int, type);
    QFETCH(QString, id);
    QFETCH(QString, db);
    // A holds /x.kvdl, which the first and third rows also use. This shows a refused call neither
    // adds an entry nor takes over a library.
    registerSimple(0, "A", "/x.kvdl");
    registerSimple(type, id, db);
    QCOMPARE(identifiers(), QStringList{"A"});
    QCOMPARE(databaseOfDevice("A").toString(), QString("/x.kvdl"));
}

void TestKvDeviceEntry::removeShrinksArray()
{
    registerSimple(0, "A", "/a.kvdl");
    registerSimple(1, "B", "/b.kvdl");
    registerSimple(2, "C", "/c.kvdl");
    removeDeviceByIdentifier("B");
    QCOMPARE(identifiers(), (QStringList{"A", "C"}));
    // size drops to 2, so the array is compacted instead of keeping a gap where B was.
    QCOMPARE(QSettings().value("Devices/size").toInt(), 2);
    removeDeviceByDatabase("/a.kvdl");
    QCOMPARE(identifiers(), QStringList{"C"});
    // An identifier that matches nothing leaves the list as it was.
    removeDeviceByIdentifier("nobody");
    QCOMPARE(identifiers(), QStringList{"C"});
}

void TestKvDeviceEntry::removedEntriesLeaveTheFile()
{
    registerSimple(0, "A", "/a.kvdl");
    registerSimple(1, "B", "/b.kvdl");
    registerSimple(2, "C", "/c.kvdl");
    removeDeviceByIdentifier("C");
    removeDeviceByDatabase("/a.kvdl");
    QCOMPARE(identifiers(), QStringList{"B"});

    QSettings settings;
    // Flushes pending writes so the file read below holds the current state.
    settings.sync();
    settings.beginGroup("Devices");
    // One group remains, renumbered to 1, so the stale indexed groups of the removed entries are
    // gone.
    QCOMPARE(settings.childGroups(), QStringList{"1"});
    settings.endGroup();
    QFile file(settings.fileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    QVERIFY(stored.contains("/b.kvdl"));
    // On failure the raw file text is printed, which shows which removed path lingered.
    QVERIFY2(!stored.contains("/a.kvdl") && !stored.contains("/c.kvdl"), stored.constData());
}

void TestKvDeviceEntry::removeOnlyFirstDuplicate()
{
    kvDeviceEntry a;
    a.identifier = "D";
    a.database = "/1.kvdl";
    kvDeviceEntry b = a;
    b.database = "/2.kvdl";
    // writeDevices stores the list as given, bypassing the replacement in registerDevice, so two
    // entries can share an identifier.
    writeDevices({a, b});
    // Removal by identifier stops at the first match, so the entry with /2.kvdl is the one left.
    removeDeviceByIdentifier("D");
    const QList<kvDeviceEntry> list = readDevices();
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().database.toString(), QString("/2.kvdl"));
}

KV_TEST_MAIN(TestKvDeviceEntry)
#include "tst_kvdeviceentry.moc"
