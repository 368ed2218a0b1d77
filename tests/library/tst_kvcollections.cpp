/*
 * Tests folders, their trip memberships and smart folders in the library database. It also checks
 * that each smart rule selects the same trips in SQL, through toSql and sqlFilter, as in memory,
 * through proxy filters over a kvTableModel. init opens a fresh database file in a new temporary
 * directory before each test, and cleanup closes and removes the default connection before
 * deleting that directory. Helpers write trips with plain SQL and read single columns back.
 * Several tests add triggers that abort a write, then check both the returned results and that a
 * failed write leaves nothing half done.
 */
#include "library/kvcollectioninfo.h"
#include "library/kvcollections.h"
#include "library/kvdatabase.h"
#include "library/kvproxyfilter.h"
#include "library/kvrulecodes.h"
#include "library/kvtablemodel.h"
#include "support/filterproxymodel.h"
#include "support/kvtestmain.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace kvtest;

namespace {

// The default connection, as opened by openDatabase in init.
QSqlDatabase db()
{
    return QSqlDatabase::database();
}

// Runs a statement on the library and returns column 0 of every row.
QVariantList column0(const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(db());
    if (!q.prepare(sql))
        qWarning() << q.lastError().text();
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    QVariantList out;
    if (!q.exec())
        qWarning() << sql << q.lastError().text();
    while (q.next())
        out.append(q.value(0));
    return out;
}

// Returns whether the statement ran. It is used to drop tables and add triggers that make later
// writes fail.
bool exec(const QString &sql)
{
    QSqlQuery q(db());
    return q.exec(sql);
}

// Inserts one trip from field name → value ("endkm" is the table's "finishkm").
void insertTrip(const QHash<QString, QVariant> &fields)
{
    QStringList columns, marks;
    QVariantList values;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        columns.append('"' + kvRule::sqlColumn(it.key()) + '"');
        marks.append("?");
        values.append(it.value());
    }
    QSqlQuery q(db());
    QVERIFY(q.prepare("INSERT INTO records (" + columns.join(',') + ") VALUES (" + marks.join(',') +
                      ")"));
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
}

// Sorted, so comparisons do not depend on the order rows come back in.
QList<int> ints(const QVariantList &list)
{
    QList<int> out;
    for (const QVariant &v : list)
        out.append(v.toInt());
    std::sort(out.begin(), out.end());
    return out;
}

// Ids a proxy over the library's trip table shows with these filters.
QList<int> shownIds(const QList<kvProxyFilter *> &filters)
{
    kvTableModel model(nullptr, db());
    model.setTable("records");
    if (!model.select())
        qWarning() << model.lastError().text();
    FilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.setFilters(filters);
    QList<int> ids;
    for (int r = 0; r < proxy.rowCount(); ++r)
        ids.append(proxy.index(r, 0).data().toInt());
    std::sort(ids.begin(), ids.end());
    return ids;
}

// A text with a NUL wherever the template has '|'.
QString withNul(const char *text)
{
    QString s = QString::fromUtf8(text);
    s.replace(u'|', QChar(0));
    return s;
}

// Five trips with every field a rule of the table below reads.
void insertRuleTrips()
{
    // Street texts holding NULs, for rule values that hold one.
    const char *streets[] = {"Dam| 1", "dam|", "Dam 1", "x|Dam", "Dam"};
    // Each start position is a "longitude:latitude"-style pair of distinct values, so an exact
    // match selects one trip.
    const char *gps[] = {"110880000:85500000", "110880100:85500100", "110880200:85500200",
                         "110880300:85500300", "110880400:85500400"};
    struct Trip
    {
        const char *date;
        int number, type;
        const char *start, *duration;
        double endkm, distance;
        const char *zipto, *locationto, *remarks, *visit;
    } trips[] = {
        {"20240301", 1, 1, "073000", "004500", 1012.5, 12.5, "1234AB", "Amsterdam", "Work",
         "O'Brien's garage"},
        {"20240301", 2, 2, "120000", "013000", 1093.0, 80.5, "1235 CD", "Utrecht", "work trip",
         "50% off"},
        {"20240315", 1, 1, "083000", "013000", 1213.0, 120.0, "9999", "Delft", "home", "a_b road"},
        {"20240316", 1, 3, "170000", "014500", 1293.0, 80.0, "0999XY", "Den Haag", "Home",
         "x'); DROP TABLE records; --"},
        {"20240401", 1, 2, "060000", "000600", 1293.4, 0.4, "3000", "Amsterdam Zuid",
         "visit customer", "axb lane"},
    };
    // Ids and sortids run from 1 to 5, matching the id lists in the rule tables.
    for (int i = 0; i < 5; ++i) {
        const Trip &t = trips[i];
        insertTrip({{"id", i + 1},
                    {"sortid", i + 1},
                    {"date", t.date},
                    {"number", t.number},
                    {"type", t.type},
                    {"starttime", t.start},
                    {"duration", t.duration},
                    {"endkm", t.endkm},
                    {"distance", t.distance},
                    {"zipto", t.zipto},
                    {"locationto", t.locationto},
                    {"remarks", t.remarks},
                    {"visitaddress", t.visit},
                    {"streetto", withNul(streets[i])},
                    {"startgps", gps[i]}});
    }
}

} // namespace

class TestKvCollections : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void folders();
    void membership();
    void smartFolderRoundTrip();
    void smartFolderRulesReplacedAndRemoved();
    void smartFolderWritesAllOrNothing();
    void writersReportFailures();
    void noRowNamesAMissingFolder();
    void folderFilters();
    void rulesSelectSameRowsInSqlAndMemory_data();
    void rulesSelectSameRowsInSqlAndMemory();
    void smartFolderSelectsSameRows_data();
    void smartFolderSelectsSameRows();

private:
    // Created in init and deleted in cleanup, so every test gets an empty directory.
    QTemporaryDir *m_dir = nullptr;
};

void TestKvCollections::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(openDatabase(m_dir->filePath("folders.kvdl")));
}

void TestKvCollections::cleanup()
{
    {
        QSqlDatabase d = db();
        d.close();
    }
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    delete m_dir;
    m_dir = nullptr;
}

void TestKvCollections::folders()
{
    QCOMPARE(addCollection("Business", db()), 1);
    QCOMPARE(addCollection("O'Hare trips", db()), 2);
    // A new folder gets sortid 0.
    QCOMPARE(column0("SELECT sortid FROM collections WHERE id=2"), QVariantList{0});
    removeCollection(2, db());
    // AUTOINCREMENT: the id of a deleted folder is not handed out again.
    QCOMPARE(addCollection("Holidays", db()), 3);
    renameCollection(3, "Summer", db());

    // Folders come back by id: 1, then 3, since 2 was removed. A plain folder has kind 1.
    const QList<kvCollectionInfo> all = loadCollections(db());
    QCOMPARE(all.size(), 2);
    QCOMPARE(all[0].id(), 1);
    QCOMPARE(all[0].name(), QStringLiteral("Business"));
    QCOMPARE(all[0].kind(), 1);
    QCOMPARE(all[1].id(), 3);
    QCOMPARE(all[1].name(), QStringLiteral("Summer"));

    const kvCollectionInfo one = loadCollection(3, db());
    QCOMPARE(one.name(), QStringLiteral("Summer"));
    QCOMPARE(one.kind(), 1);
    // An unknown id gives an info with id -1 and kind 0.
    const kvCollectionInfo missing = loadCollection(42, db());
    QCOMPARE(missing.id(), -1);
    QCOMPARE(missing.kind(), 0);

    // A failed insert reports 0.
    QVERIFY(exec("DROP TABLE collections"));
    QCOMPARE(addCollection("Lost", db()), 0);
    QVERIFY(loadCollections(db()).isEmpty());
}

void TestKvCollections::membership()
{
    const int a = addCollection("A", db());
    const int b = addCollection("B", db());
    addRecordToCollection(a, 4, db());
    addRecordToCollection(a, 9, db());
    addRecordToCollection(a, 4, db()); // already there: not stored twice
    addRecordToCollection(b, 4, db());
    QCOMPARE(recordIdsOfCollection(a, db()), (QList<int>{4, 9}));
    QCOMPARE(recordIdsOfCollection(b, db()), QList<int>{4});

    removeRecordFromCollection(a, 9, db());
    QCOMPARE(recordIdsOfCollection(a, db()), QList<int>{4});

    // Deleting trip 4 from the library takes it out of every folder.
    addRecordToCollection(a, 5, db());
    removeRecordFromCollections(4, db());
    QCOMPARE(recordIdsOfCollection(a, db()), QList<int>{5});
    QVERIFY(recordIdsOfCollection(b, db()).isEmpty());

    // Removing a folder leaves no membership rows behind.
    addRecordToCollection(b, 7, db());
    removeCollection(a, db());
    // Only b's membership of trip 7 is left, because removing a also removed its rows.
    QCOMPARE(column0("SELECT collectionid FROM collections_records"), QVariantList{b});
    // Clearing removes the members but keeps the folder row.
    clearCollection(b, db());
    QVERIFY(column0("SELECT id FROM collections_records").isEmpty());
    QCOMPARE(column0("SELECT id FROM collections"), QVariantList{b});

    // A folder whose row cannot be deleted keeps its members too.
    addRecordToCollection(b, 8, db());
    // This trigger blocks deleting the folder row. The membership rows must then survive too, not
    // be deleted ahead of a failing row delete.
    QVERIFY(exec("CREATE TRIGGER keep BEFORE DELETE ON collections BEGIN "
                 "SELECT RAISE(ABORT, 'kept'); END"));
    removeCollection(b, db());
    QCOMPARE(recordIdsOfCollection(b, db()), QList<int>{8});
}

void TestKvCollections::smartFolderRoundTrip()
{
    // The arguments are column, operator code, type code and value. The last rule's value holds a
    // NUL.
    const QList<kvSmartFilter> rules{
        kvSmartFilter("remarks", 1, 1, "work"), kvSmartFilter("distance", 12, 2, "80.5"),
        kvSmartFilter("zipto", 12, 7, "1234'AB"), kvSmartFilter("streetto", 3, 1, withNul("a|b"))};
    const int id = addSmartCollection(kvCollectionInfo(-1, "Long work", rules, 1), db());
    QCOMPARE(id, 1);
    // Plain folders count apart from smart folders, so this one also gets id 1.
    QCOMPARE(addCollection("Plain", db()),
             1); // folders count apart from smart folders
    // Rules are stored with positions 0 to 3 in list order. "index" is quoted because it is an SQL
    // keyword.
    QCOMPARE(column0("SELECT \"index\" FROM smartfilters WHERE id=1"), (QVariantList{0, 1, 2, 3}));

    const kvCollectionInfo loaded = loadSmartCollection(id, db());
    QCOMPARE(loaded.id(), 1);
    QCOMPARE(loaded.kind(), 2);
    QCOMPARE(loaded.name(), QStringLiteral("Long work"));
    QCOMPARE(loaded.matchType(), 1);
    QCOMPARE(loaded.rules().size(), 4);
    for (int i = 0; i < 4; ++i) {
        const kvSmartFilter &r = loaded.rules().at(i);
        QCOMPARE(r.column(), rules[i].column());
        QCOMPARE(r.value(), rules[i].value());
        // Codes come back as variants holding their decimal text.
        QCOMPARE(r.filterOperator(), QVariant(rules[i].filterOperator().toString()));
        QCOMPARE(r.operatorType(), QVariant(rules[i].operatorType().toString()));
        QCOMPARE(r.toSql(), rules[i].toSql());
    }
    // Match type 1 joins the rules with OR. The zip rule compares the first four characters, and
    // only the digits of "1234'AB" remain. The NUL is written as char(0) between quoted parts.
    QCOMPARE(loaded.sqlFilter(), QStringLiteral("remarks LIKE '%work%' OR distance>'80.5' OR "
                                                "SUBSTR(zipto,1,4)>'1234' OR "
                                                "streetto=('a'||char(0)||'b')"));

    // A smart folder may have no rules at all.
    const int second = addSmartCollection(kvCollectionInfo(-1, "None", {}, 0), db());
    QCOMPARE(second, 2);
    const QList<kvCollectionInfo> all = loadSmartCollections(db());
    QCOMPARE(all.size(), 2);
    QCOMPARE(all[0].rules().size(), 4);
    QCOMPARE(all[1].name(), QStringLiteral("None"));
    QCOMPARE(all[1].matchType(), 0);
    QVERIFY(all[1].rules().isEmpty());
    QCOMPARE(loadSmartCollection(7, db()).kind(), 0);
    QCOMPARE(loadSmartCollection(7, db()).id(), -1);
}

void TestKvCollections::smartFolderRulesReplacedAndRemoved()
{
    const int id = addSmartCollection(kvCollectionInfo(-1, "Work",
                                                       {kvSmartFilter("remarks", 1, 1, "work"),
                                                        kvSmartFilter("date", 15, 3, "20240101")},
                                                       0),
                                      db());
    const int other = addSmartCollection(
        kvCollectionInfo(-1, "Other", {kvSmartFilter("type", 3, 5, "2")}, 0), db());
    // The update replaces the name, the match type and the whole rule list: the two rules become
    // one, stored at index 0.
    updateSmartCollection(kvCollectionInfo(id, "Work trips", {kvSmartFilter("type", 3, 5, "1")}, 1),
                          db());
    const kvCollectionInfo loaded = loadSmartCollection(id, db());
    QCOMPARE(loaded.name(), QStringLiteral("Work trips"));
    QCOMPARE(loaded.matchType(), 1);
    QCOMPARE(loaded.rules().size(), 1);
    QCOMPARE(loaded.rules().first().column(), QStringLiteral("type"));
    QCOMPARE(column0("SELECT \"index\" FROM smartfilters WHERE id=?", {id}), QVariantList{0});

    removeSmartCollection(id, db());
    QCOMPARE(loadSmartCollection(id, db()).kind(), 0);
    // Removing a smart folder deletes only its own rules; the other folder's rule row stays.
    QCOMPARE(ints(column0("SELECT id FROM smartfilters")), QList<int>{other});
    QCOMPARE(loadSmartCollections(db()).size(), 1);
}

void TestKvCollections::smartFolderWritesAllOrNothing()
{
    const QList<kvSmartFilter> good{kvSmartFilter("remarks", 1, 1, "work")};
    const QList<kvSmartFilter> failing{kvSmartFilter("remarks", 1, 1, "work"),
                                       kvSmartFilter("remarks", 1, 1, "boom")};
    // The trigger aborts the insert of the second rule, after the folder row and the first rule
    // are already written.
    QVERIFY(exec("CREATE TRIGGER fail BEFORE INSERT ON smartfilters WHEN NEW.value='boom' "
                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));

    // A rule that cannot be written: no folder, no rules.
    QCOMPARE(addSmartCollection(kvCollectionInfo(-1, "Half", failing, 0), db()), 0);
    QVERIFY(column0("SELECT id FROM smartcollections").isEmpty());
    QVERIFY(column0("SELECT id FROM smartfilters").isEmpty());

    // An update that fails keeps the folder as it was.
    const int id = addSmartCollection(kvCollectionInfo(-1, "Work", good, 0), db());
    QVERIFY(id > 0);
    // The failed update must undo the name change and the rule delete it has already made.
    updateSmartCollection(kvCollectionInfo(id, "Changed", failing, 1), db());
    const kvCollectionInfo kept = loadSmartCollection(id, db());
    QCOMPARE(kept.name(), QStringLiteral("Work"));
    QCOMPARE(kept.matchType(), 0);
    // Loaded rules hold their codes as text, so the expected rule is built from text codes.
    QCOMPARE(kept.rules(), (QList<kvSmartFilter>{kvSmartFilter("remarks", "1", "1", "work")}));

    // Inside the caller's transaction the writes join it.
    QVERIFY(db().transaction());
    QVERIFY(addSmartCollection(kvCollectionInfo(-1, "Undone", good, 0), db()) > 0);
    // Rolling back undoes the folder and its rule, leaving the one smart folder from before.
    QVERIFY(db().rollback());
    QCOMPARE(loadSmartCollections(db()).size(), 1);
    QCOMPARE(column0("SELECT COUNT(*) FROM smartfilters"), QVariantList{1});

    // A folder row that cannot be inserted writes no rules (not even under id 0).
    QVERIFY(exec("DROP TABLE smartcollections"));
    QCOMPARE(addSmartCollection(kvCollectionInfo(-1, "Lost", good, 0), db()), 0);
    // Still only the rule of "Work"; none was written for a folder that does not exist.
    QCOMPARE(column0("SELECT COUNT(*) FROM smartfilters"), QVariantList{1});
}

void TestKvCollections::writersReportFailures()
{
    const int a = addCollection("A", db());
    QVERIFY(addRecordToCollection(a, 4, db()));
    QVERIFY(addRecordToCollection(a, 4, db())); // already there: nothing to do
    QVERIFY(renameCollection(a, "Renamed", db()));
    const int smart = addSmartCollection(
        kvCollectionInfo(-1, "Work", {kvSmartFilter("remarks", 1, 1, "work")}, 0), db());
    QVERIFY(updateSmartCollection(
        kvCollectionInfo(smart, "Work 2", {kvSmartFilter("remarks", 1, 1, "job")}, 1), db()));

    // Four triggers: they block member deletes, member inserts, folder updates and rule deletes.
    // Smart folder rows stay writable, so those writes fail only at the rule step and must then be
    // undone.
    QVERIFY(exec("CREATE TRIGGER no_member_delete BEFORE DELETE ON collections_records BEGIN "
                 "SELECT RAISE(ABORT, 'kept'); END"));
    QVERIFY(exec("CREATE TRIGGER no_member_insert BEFORE INSERT ON collections_records BEGIN "
                 "SELECT RAISE(ABORT, 'kept'); END"));
    QVERIFY(exec("CREATE TRIGGER no_rename BEFORE UPDATE ON collections BEGIN "
                 "SELECT RAISE(ABORT, 'kept'); END"));
    QVERIFY(exec("CREATE TRIGGER no_rule_delete BEFORE DELETE ON smartfilters BEGIN "
                 "SELECT RAISE(ABORT, 'kept'); END"));

    QVERIFY(!clearCollection(a, db()));
    // The membership rows cannot go, so the folder stays as well.
    QVERIFY(!removeCollection(a, db()));
    QCOMPARE(loadCollection(a, db()).name(), QStringLiteral("Renamed"));
    QCOMPARE(recordIdsOfCollection(a, db()), QList<int>{4});
    // A second insert of an existing member returns true, but a new member is refused here.
    QVERIFY(!addRecordToCollection(a, 5, db()));
    QVERIFY(!removeRecordFromCollection(a, 4, db()));
    QVERIFY(!removeRecordFromCollections(4, db()));
    QVERIFY(!renameCollection(a, "Other", db()));
    QCOMPARE(loadCollection(a, db()).name(), QStringLiteral("Renamed"));

    // The name change to "Work 3" would be allowed, yet it is kept out because the rule delete
    // fails.
    QVERIFY(!updateSmartCollection(kvCollectionInfo(smart, "Work 3", {}, 0), db()));
    QVERIFY(!removeSmartCollection(smart, db()));
    const kvCollectionInfo kept = loadSmartCollection(smart, db());
    QCOMPARE(kept.name(), QStringLiteral("Work 2"));
    QCOMPARE(kept.rules().size(), 1);

    // With both delete triggers gone, removal succeeds. The insert and update triggers stay, but
    // these removals do not touch them.
    QVERIFY(exec("DROP TRIGGER no_member_delete"));
    QVERIFY(exec("DROP TRIGGER no_rule_delete"));
    QVERIFY(removeCollection(a, db()));
    QVERIFY(loadCollections(db()).isEmpty());
    QVERIFY(column0("SELECT id FROM collections_records").isEmpty());
    QVERIFY(removeSmartCollection(smart, db()));
    QVERIFY(loadSmartCollections(db()).isEmpty());
}

// Another window deleted the folder (or smart folder) this one still lists: a membership or a
// smart folder's rules written for it would name no folder.
void TestKvCollections::noRowNamesAMissingFolder()
{
    const int work = addCollection("Work", db());
    const int long_ = addSmartCollection(
        kvCollectionInfo(-1, "Long", {kvSmartFilter("distance", 12, 2, "40")}, 0), db());
    QVERIFY(removeCollection(work, db()));
    QVERIFY(removeSmartCollection(long_, db()));

    // The folder is gone, so no membership row may be written; the table check below shows that.
    addRecordToCollection(work, 4, db());
    QVERIFY(!updateSmartCollection(
        kvCollectionInfo(long_, "Far", {kvSmartFilter("distance", 12, 2, "30")}, 0), db()));
    QVERIFY(column0("SELECT collectionid FROM collections_records").isEmpty());
    QVERIFY(column0("SELECT id FROM smartfilters").isEmpty());
    QVERIFY(column0("SELECT id FROM smartcollections").isEmpty());
}

void TestKvCollections::folderFilters()
{
    // Twelve bare trips, so a folder filter must pick two out of many.
    for (int id = 1; id <= 12; ++id)
        insertTrip({{"id", id}, {"sortid", id}});
    const int empty = addCollection("Empty", db());
    const kvCollectionInfo emptyInfo = loadCollection(empty, db());
    // An empty folder's filter matches no trip: a single rule for id -1, or "id<0" in SQL.
    QCOMPARE(emptyInfo.sqlFilter(), QStringLiteral("id<0"));
    QList<kvProxyFilter *> filters = emptyInfo.proxyFilters();
    QCOMPARE(filters.size(), 1);
    auto *none = dynamic_cast<kvProxyFilterRule *>(filters.first());
    QVERIFY(none);
    QCOMPARE(none->name().toString(), QStringLiteral("id"));
    QCOMPARE(none->value().toInt(), -1);
    QCOMPARE(shownIds(filters), QList<int>{});

    const int folder = addCollection("Two", db());
    addRecordToCollection(folder, 9, db());
    addRecordToCollection(folder, 4, db());
    const kvCollectionInfo info = loadCollection(folder, db());
    // Ids appear in the order they were added: 9, then 4.
    QCOMPARE(info.sqlFilter(), QStringLiteral("id=9 OR id=4"));
    QCOMPARE(ints(column0("SELECT id FROM records WHERE " + info.sqlFilter())), (QList<int>{4, 9}));
    filters = info.proxyFilters();
    QCOMPARE(filters.size(), 1);
    auto *group = dynamic_cast<kvProxyFilterGroup *>(filters.first());
    QVERIFY(group);
    QCOMPARE(group->name().toString(), QStringLiteral("id"));
    // The group matches on any of its rules, one per member trip.
    QVERIFY(!group->all());
    QCOMPARE(group->filters().size(), 2);
    QCOMPARE(shownIds(filters), (QList<int>{4, 9}));

    // The descriptor reads its trips each time: a refresh after a change sees it.
    removeRecordFromCollection(folder, 9, db());
    QCOMPARE(shownIds(info.proxyFilters()), QList<int>{4});
}

void TestKvCollections::rulesSelectSameRowsInSqlAndMemory_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("op");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QList<int>>("ids");

    using L = QList<int>;
    // For the five trips from insertRuleTrips, each row gives a column, type code, operator code
    // and value, and the ids both SQL and the proxy must select. For example, "Work" and "work
    // trip" both contain "work" regardless of case.
    QTest::newRow("text contains") << "remarks" << 1 << 1 << "work" << L{1, 2};
    QTest::newRow("text not contains") << "remarks" << 1 << 2 << "work" << L{3, 4, 5};
    QTest::newRow("text is") << "locationto" << 1 << 3 << "Delft" << L{3};
    QTest::newRow("text is not") << "locationto" << 1 << 4 << "Delft" << L{1, 2, 4, 5};
    // "Starts with" ignores case: "Amsterdam" and "Amsterdam Zuid" match.
    QTest::newRow("text starts with") << "locationto" << 1 << 5 << "amsterdam" << L{1, 5};
    QTest::newRow("text ends with") << "remarks" << 1 << 6 << "TRIP" << L{2};
    QTest::newRow("number is") << "distance" << 2 << 3 << "80.5" << L{2};
    // Blanks around a number are ignored.
    QTest::newRow("number is, blanks") << "distance" << 2 << 3 << " 80.5 " << L{2};
    // Numbers compare by value, so 80 equals the stored 80.0 and trip 4 is left out.
    QTest::newRow("number is not") << "distance" << 2 << 4 << "80" << L{1, 2, 3, 5};
    QTest::newRow("number greater") << "distance" << 2 << 12 << "80" << L{2, 3};
    QTest::newRow("number less") << "distance" << 2 << 13 << "80.5" << L{1, 4, 5};
    // A value that is not a number matches nothing with "less" but everything with "greater".
    QTest::newRow("number less, not a number") << "distance" << 2 << 13 << "eighty" << L{};
    QTest::newRow("number greater, not a number")
        << "distance" << 2 << 12 << "" << L{1, 2, 3, 4, 5};
    // The end odometer is stored under the table's own column name, which kvRule::sqlColumn maps
    // to.
    QTest::newRow("number end odometer") << "endkm" << 2 << 12 << "1200" << L{3, 4, 5};
    QTest::newRow("number end odometer, decimals")
        << "endkm" << 2 << 13 << "1293.2" << L{1, 2, 3, 4};
    QTest::newRow("number trip number") << "number" << 2 << 3 << "2" << L{2};
    // Durations compare as numbers of their hhmmss text: "013000" is 13000, above 10000, while
    // "000600" is 600, below 1000.
    QTest::newRow("number duration greater") << "duration" << 2 << 12 << "10000" << L{2, 3, 4};
    QTest::newRow("number duration less") << "duration" << 2 << 13 << "1000" << L{5};
    QTest::newRow("date is") << "date" << 3 << 3 << "20240301" << L{1, 2};
    QTest::newRow("date is not") << "date" << 3 << 4 << "20240301" << L{3, 4, 5};
    QTest::newRow("date on or before") << "date" << 3 << 14 << "20240315" << L{1, 2, 3};
    QTest::newRow("date on or after") << "date" << 3 << 15 << "20240316" << L{4, 5};
    // "After" is strict: the trip starting at 083000 is left out.
    QTest::newRow("time after") << "starttime" << 4 << 7 << "083000" << L{2, 4};
    QTest::newRow("time before") << "starttime" << 4 << 8 << "073000" << L{5};
    QTest::newRow("trip type is") << "type" << 5 << 3 << "2" << L{2, 5};
    QTest::newRow("trip type is not") << "type" << 5 << 4 << "1" << L{2, 4, 5};
    QTest::newRow("gps is") << "startgps" << 6 << 3 << "110880100:85500100" << L{2};
    QTest::newRow("gps is not") << "startgps" << 6 << 4 << "110880100:85500100" << L{1, 3, 4, 5};
    // Positions compare as whole texts, so half a position equals no trip.
    QTest::newRow("gps is not, partial") << "startgps" << 6 << 4 << "110880100" << L{1, 2, 3, 4, 5};
    QTest::newRow("zip contains") << "zipto" << 7 << 1 << "ab" << L{1};
    QTest::newRow("zip not contains") << "zipto" << 7 << 2 << "AB" << L{2, 3, 4, 5};
    QTest::newRow("zip is") << "zipto" << 7 << 3 << "9999" << L{3};
    QTest::newRow("zip is not") << "zipto" << 7 << 4 << "9999" << L{1, 2, 4, 5};
    // Zip codes compare by their first four characters: 1235, 9999 and 3000 are above 1234, while
    // 1234 itself and 0999 are not.
    QTest::newRow("zip greater") << "zipto" << 7 << 12 << "1234" << L{2, 3, 5};
    QTest::newRow("zip greater, letters after") << "zipto" << 7 << 12 << "1234AB" << L{2, 3, 5};
    QTest::newRow("zip less") << "zipto" << 7 << 13 << "1234" << L{4};

    // Values that hold quotes, LIKE wildcards or SQL select exactly what contains
    // them.
    QTest::newRow("quote") << "visitaddress" << 1 << 1 << "'" << L{1, 4};
    QTest::newRow("percent") << "visitaddress" << 1 << 1 << "%" << L{2};
    // "axb lane" is not selected, so "_" matches only itself, not any character.
    QTest::newRow("underscore") << "visitaddress" << 1 << 1 << "_" << L{3};
    QTest::newRow("underscore starts") << "visitaddress" << 1 << 5 << "a_b" << L{3};
    QTest::newRow("percent ends") << "visitaddress" << 1 << 6 << "% off" << L{2};
    QTest::newRow("not containing percent") << "visitaddress" << 1 << 2 << "%" << L{1, 3, 4, 5};
    QTest::newRow("SQL text") << "visitaddress" << 1 << 1 << "'); DROP TABLE records; --" << L{4};
    QTest::newRow("SQL text is") << "visitaddress" << 1 << 3 << "x'); DROP TABLE records; --"
                                 << L{4};
    // The whole text is compared as one value, and no address equals it.
    QTest::newRow("always true attempt") << "visitaddress" << 1 << 3 << "' OR '1'='1" << L{};
    // The part after the digits does not change the result, which is the same as for "1234".
    QTest::newRow("quote in zip digits") << "zipto" << 7 << 12 << "1234' OR '1'='1" << L{2, 3, 5};

    // A NUL in a value is a character like any other.
    QTest::newRow("NUL contains") << "streetto" << 1 << 1 << withNul("M|") << L{1, 2};
    QTest::newRow("NUL alone contains") << "streetto" << 1 << 1 << withNul("|") << L{1, 2, 4};
    QTest::newRow("NUL not contains") << "streetto" << 1 << 2 << withNul("m|") << L{3, 4, 5};
    QTest::newRow("NUL is") << "streetto" << 1 << 3 << withNul("dam|") << L{2};
    QTest::newRow("NUL is not") << "streetto" << 1 << 4 << withNul("dam|") << L{1, 3, 4, 5};
    QTest::newRow("NUL starts with") << "streetto" << 1 << 5 << withNul("DAM|") << L{1, 2};
    QTest::newRow("NUL ends with") << "streetto" << 1 << 6 << withNul("|dam") << L{4};
    // Only "dam" followed by a NUL ends in a NUL.
    QTest::newRow("NUL last, ends with") << "streetto" << 1 << 6 << withNul("|") << L{2};
    // No street holds a quote or a percent sign next to a NUL, so nothing matches.
    QTest::newRow("NUL and quote") << "streetto" << 1 << 1 << withNul("m'|") << L{};
    QTest::newRow("NUL and percent") << "streetto" << 1 << 1 << withNul("%|") << L{};
}

void TestKvCollections::rulesSelectSameRowsInSqlAndMemory()
{
    QFETCH(QString, column);
    QFETCH(int, type);
    QFETCH(int, op);
    QFETCH(QString, value);
    QFETCH(QList<int>, ids);
    insertRuleTrips();
    // kvSmartFilter takes column, operator, type, value, while kvProxyFilterRule at the end takes
    // column, operator, value, type.
    const kvSmartFilter rule(column, op, type, value);

    QSqlQuery q(db());
    // The rule's SQL is pasted into the WHERE clause, and on failure the message shows that SQL.
    QVERIFY2(q.exec("SELECT id FROM records WHERE " + rule.toSql()),
             qPrintable(rule.toSql() + ": " + q.lastError().text()));
    QList<int> sqlIds;
    while (q.next())
        sqlIds.append(q.value(0).toInt());
    std::sort(sqlIds.begin(), sqlIds.end());
    QCOMPARE(sqlIds, ids);
    // All five trips are still there, so values holding SQL text did not run as statements.
    QCOMPARE(column0("SELECT COUNT(*) FROM records"), QVariantList{5});

    QCOMPARE(shownIds({new kvProxyFilterRule(column, op, value, type)}), ids);
}

void TestKvCollections::smartFolderSelectsSameRows_data()
{
    QTest::addColumn<int>("matchType");
    QTest::addColumn<QList<int>>("ids");
    // With "all", only trip 2 meets all four rules: "work" in remarks {1,2}, distance above 80
    // {2,3}, date up to 20240315 {1,2,3}, and no quote in the visit address {2,3,5}. With "any",
    // the union is {1,2,3,5}.
    QTest::newRow("all") << 0 << QList<int>{2};
    QTest::newRow("any") << 1 << QList<int>{1, 2, 3, 5};
}

void TestKvCollections::smartFolderSelectsSameRows()
{
    QFETCH(int, matchType);
    QFETCH(QList<int>, ids);
    insertRuleTrips();
    const int id = addSmartCollection(kvCollectionInfo(-1, "Mixed",
                                                       {kvSmartFilter("remarks", 1, 1, "work"),
                                                        kvSmartFilter("distance", 12, 2, "80"),
                                                        kvSmartFilter("date", 14, 3, "20240315"),
                                                        kvSmartFilter("visitaddress", 2, 1, "'")},
                                                       matchType),
                                      db());
    const kvCollectionInfo info = loadSmartCollection(id, db());
    // The same stored folder must select the same trips through its SQL filter and through its
    // proxy filters.
    QCOMPARE(ints(column0("SELECT id FROM records WHERE " + info.sqlFilter())), ids);
    QCOMPARE(shownIds(info.proxyFilters()), ids);
}

KV_TEST_MAIN(TestKvCollections)
#include "tst_kvcollections.moc"
