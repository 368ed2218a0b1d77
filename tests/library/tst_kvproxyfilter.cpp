/*
 * Tests how trip rows are filtered: single rules on one cell, any/all groups of rules, the proxy
 * that asks them, and the smart-folder rules that kvCollectionInfo turns into a filter tree. Each
 * case builds a QStandardItemModel with tripModel, hands newly allocated filters to a
 * FilterProxyModel through shownIds, and compares the ids of the rows left. CountingFilter stands
 * in for a rule whose answer is fixed, and counts how often it is asked and destroyed. Filters
 * given to setFilters are treated as owned by the proxy, so the tests delete only filters that
 * never reach one.
 */
#include "library/kvcollectioninfo.h"
#include "library/kvproxyfilter.h"
#include "library/kvrulecodes.h"
#include "support/filterproxymodel.h"
#include "support/kvtestmain.h"

#include <QStandardItemModel>

using namespace kvtest;
using namespace kvRule;

namespace {

// A trip model with the 27 trip fields; every cell holds "c<column>" unless a row sets it.
QStandardItemModel *tripModel(const QList<QHash<QString, QVariant>> &rows, QObject *parent)
{
    // A column's index is the field's position in this list, so the rule tests below depend on its
    // order, for example "remarks" at 22 and "speed" at 26.
    const QStringList names = mileageLogFieldNames();
    // One model row per hash; a list holding one empty hash gives one row of default texts.
    auto *model = new QStandardItemModel(int(rows.size()), int(names.size()), parent);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < names.size(); ++c) {
            // A field the row leaves out gets "c<column>", so an id left unset reads "c0" and
            // shownIds turns it into 0.
            const QVariant v = rows[r].value(names[c], QStringLiteral("c%1").arg(c));
            model->setData(model->index(r, c), v, Qt::DisplayRole);
        }
    }
    return model;
}

// Ids of the rows a proxy holding the filters shows, in source order.
QList<int> shownIds(QAbstractItemModel *source, const QList<kvProxyFilter *> &filters)
{
    // The proxy lives only for this call; the id is read from column 0 of each accepted row with
    // toInt, so non-numeric ids come back as 0.
    FilterProxyModel proxy;
    proxy.setSourceModel(source);
    proxy.setFilters(filters);
    QList<int> ids;
    for (int r = 0; r < proxy.rowCount(); ++r)
        ids.append(proxy.index(r, 0).data().toInt());
    return ids;
}

// Counts how often it is asked and how often it is destroyed.
class CountingFilter : public kvProxyFilter
{
public:
    // asked must point to a live counter because accepts always increments it; destroyed may be
    // null, in which case destruction is not counted.
    CountingFilter(bool answer, int *asked, int *destroyed = nullptr)
        : kvProxyFilter(QStringLiteral("count"), false)
        , m_answer(answer)
        , m_asked(asked)
        , m_destroyed(destroyed)
    {}
    ~CountingFilter() override
    {
        if (m_destroyed)
            ++*m_destroyed;
    }
    // Ignores the proxy, row and parent and counts every call, so the counters show which children
    // a group or the proxy asked at all.
    bool accepts(const QAbstractProxyModel *, int, const QModelIndex &) const override
    {
        ++*m_asked;
        return m_answer;
    }

private:
    bool m_answer;
    int *m_asked;
    int *m_destroyed;
};

} // namespace

class TestKvProxyFilter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fieldColumns_data();
    void fieldColumns();
    void ruleOnCell_data();
    void ruleOnCell();
    void ruleKeepsItsValues();
    void emptyGroups();
    void groupsStopEarly();
    void groupDeletesChildrenThroughBase();
    void folderGroupSelectsItsTrips_data();
    void folderGroupSelectsItsTrips();
    void folderGroupSeesLaterChildren();
    void smartFolderFilters_data();
    void smartFolderFilters();
    void smartFolderFilterTree();
    void nothingToFilter();
};

// Field names map to column positions by exact, case-sensitive match; a name not in the field
// list, such as a table column name, maps to -1.
void TestKvProxyFilter::fieldColumns_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("column");
    QTest::newRow("id") << "id" << 0;
    QTest::newRow("endkm is column 9") << "endkm" << 9;
    QTest::newRow("zipto") << "zipto" << 15;
    QTest::newRow("remarks") << "remarks" << 22;
    QTest::newRow("speed") << "speed" << 26;
    QTest::newRow("table name finishkm") << "finishkm" << -1;
    QTest::newRow("case matters") << "Remarks" << -1;
    QTest::newRow("tz_correction") << "tz_correction" << -1;
}

void TestKvProxyFilter::fieldColumns()
{
    QFETCH(QString, field);
    QFETCH(int, column);
    // A single row whose every cell holds its default "c<column>" text.
    QStandardItemModel *model = tripModel({{}}, this);
    // Every cell holds "c<column>": "is" on the own cell text passes, another column's not.
    const kvProxyFilterRule rule(field, Is, QStringLiteral("c%1").arg(column), Text);
    QCOMPARE(rule.columnIndex(), column);
    // For a known field, "is" on that cell's own text keeps the row; for column -1 the value
    // becomes "c-1", which no cell can equal, so nothing is shown.
    QCOMPARE(
        shownIds(model, {new kvProxyFilterRule(field, Is, QStringLiteral("c%1").arg(column), Text)})
            .size(),
        column >= 0 ? 1 : 0);
    // With no column the rule compares against an empty cell: "is" on empty text and "is" 0 as a
    // number pass, while "contains c" fails.
    if (column < 0) {
        // An unknown field reads as the empty text and as 0.
        QCOMPARE(shownIds(model, {new kvProxyFilterRule(field, Is, QString(), Text)}).size(), 1);
        QCOMPARE(shownIds(model, {new kvProxyFilterRule(field, Is, 0, Number)}).size(), 1);
        QCOMPARE(shownIds(model, {new kvProxyFilterRule(field, Contains, "c", Text)}).size(), 0);
    }
}

// type and op are raw codes, named by the row tags: types 1 text, 2 number, 3 date, 4 time, 5 trip
// type, 6 gps, 7 zip; operators 1 contains, 2 not contains, 3 is, 4 is not, 5 starts with, 6 ends
// with, 7 after, 8 before, 12 greater, 13 less, 14 on or before, 15 on or after. Any code pair a
// type does not support, and types 0 and 8 or operator 9, reject the row.
void TestKvProxyFilter::ruleOnCell_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("op");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("cell");
    QTest::addColumn<bool>("accepted");

    const QVariant work = QStringLiteral("Client visit, WORK trip");
    QTest::newRow("text contains, other case") << 1 << 1 << QVariant("work") << work << true;
    QTest::newRow("text contains missing") << 1 << 1 << QVariant("home") << work << false;
    QTest::newRow("text contains empty value") << 1 << 1 << QVariant("") << QVariant("") << true;
    QTest::newRow("text contains empty value, null cell")
        << 1 << 1 << QVariant("") << QVariant() << true;
    QTest::newRow("text not contains") << 1 << 2 << QVariant("home") << work << true;
    QTest::newRow("text not contains, present") << 1 << 2 << QVariant("VISIT") << work << false;
    QTest::newRow("text is, other case")
        << 1 << 3 << QVariant("amsterdam") << QVariant("Amsterdam") << true;
    QTest::newRow("text is, longer cell")
        << 1 << 3 << QVariant("Amster") << QVariant("Amsterdam") << false;
    QTest::newRow("text is not, other case")
        << 1 << 4 << QVariant("AMSTERDAM") << QVariant("Amsterdam") << false;
    QTest::newRow("text is not") << 1 << 4 << QVariant("Utrecht") << QVariant("Amsterdam") << true;
    QTest::newRow("text starts with") << 1 << 5 << QVariant("client") << work << true;
    QTest::newRow("text starts with, inside") << 1 << 5 << QVariant("visit") << work << false;
    QTest::newRow("text ends with") << 1 << 6 << QVariant("Trip") << work << true;
    QTest::newRow("text ends with, inside") << 1 << 6 << QVariant("work") << work << false;
    QTest::newRow("text with number operator")
        << 1 << 12 << QVariant("a") << QVariant("b") << false;
    QTest::newRow("text with time operator") << 1 << 7 << QVariant("a") << QVariant("b") << false;

    // Numbers compare with their decimals: 80.4 is not 80 but is greater than 80, and 80.4 is not
    // greater than 80.5.
    QTest::newRow("number is") << 2 << 3 << QVariant("80") << QVariant(80.0) << true;
    QTest::newRow("number is, decimals") << 2 << 3 << QVariant("80.5") << QVariant(80.5) << true;
    QTest::newRow("number is, rounded value no match")
        << 2 << 3 << QVariant("80.5") << QVariant(80.0) << false;
    QTest::newRow("number is not") << 2 << 4 << QVariant("80") << QVariant(80.4) << true;
    QTest::newRow("number greater 80.6") << 2 << 12 << QVariant("80") << QVariant(80.6) << true;
    QTest::newRow("number greater 80.4") << 2 << 12 << QVariant("80") << QVariant(80.4) << true;
    QTest::newRow("number greater equal") << 2 << 12 << QVariant("80") << QVariant(80.0) << false;
    QTest::newRow("number greater than 80.5")
        << 2 << 12 << QVariant("80.5") << QVariant(80.4) << false;
    QTest::newRow("number less than 80.5") << 2 << 13 << QVariant("80.5") << QVariant(80.4) << true;
    // A text cell is read as a number, so "000930" is 930, which is less than 1000.
    QTest::newRow("number less, text cell")
        << 2 << 13 << QVariant("1000") << QVariant("000930") << true;
    // The value is trimmed before parsing; a value that does not parse, and "inf" as well, counts
    // as 0, so 0.5 > "abc" passes and 5 < "inf" fails.
    QTest::newRow("number value with blanks") << 2 << 3 << QVariant(" 12 ") << QVariant(12) << true;
    QTest::newRow("number value no number counts 0")
        << 2 << 12 << QVariant("abc") << QVariant(0.5) << true;
    QTest::newRow("number empty cell counts 0") << 2 << 3 << QVariant("0") << QVariant() << true;
    QTest::newRow("number value inf counts 0")
        << 2 << 13 << QVariant("inf") << QVariant(5) << false;
    QTest::newRow("number with text operator") << 2 << 1 << QVariant("8") << QVariant(80) << false;

    QTest::newRow("date is") << 3 << 3 << QVariant("20240315") << QVariant("20240315") << true;
    QTest::newRow("date is not") << 3 << 4 << QVariant("20240315") << QVariant("20240315") << false;
    QTest::newRow("date on or before, same")
        << 3 << 14 << QVariant("20240315") << QVariant("20240315") << true;
    QTest::newRow("date on or before, later")
        << 3 << 14 << QVariant("20240315") << QVariant("20240316") << false;
    QTest::newRow("date on or after, later")
        << 3 << 15 << QVariant("20240315") << QVariant("20240316") << true;
    QTest::newRow("date on or after, earlier")
        << 3 << 15 << QVariant("20240315") << QVariant("20231231") << false;
    QTest::newRow("date with greater") << 3 << 12 << QVariant("1") << QVariant("2") << false;

    QTest::newRow("time after") << 4 << 7 << QVariant("083000") << QVariant("083001") << true;
    QTest::newRow("time after, equal")
        << 4 << 7 << QVariant("083000") << QVariant("083000") << false;
    QTest::newRow("time before") << 4 << 8 << QVariant("083000") << QVariant("002959") << true;
    QTest::newRow("time before, later")
        << 4 << 8 << QVariant("083000") << QVariant("120000") << false;
    QTest::newRow("time with is") << 4 << 3 << QVariant("1") << QVariant("1") << false;

    QTest::newRow("trip type is") << 5 << 3 << QVariant("2") << QVariant(2) << true;
    QTest::newRow("trip type is not") << 5 << 4 << QVariant("2") << QVariant(1) << true;
    QTest::newRow("trip type is not, same") << 5 << 4 << QVariant("2") << QVariant(2) << false;
    QTest::newRow("trip type contains") << 5 << 1 << QVariant("2") << QVariant(2) << false;
    QTest::newRow("gps is") << 6 << 3 << QVariant("110880000:85500000")
                            << QVariant("110880000:85500000") << true;
    QTest::newRow("gps is not, part of the cell")
        << 6 << 4 << QVariant("110880000") << QVariant("110880000:85500000") << true;
    QTest::newRow("gps is not, same")
        << 6 << 4 << QVariant("110880000:85500000") << QVariant("110880000:85500000") << false;

    // Zip text matching ignores case and blanks, so "1234ab" is "1234AB".
    QTest::newRow("zip contains") << 7 << 1 << QVariant("ab") << QVariant("1234 AB") << true;
    QTest::newRow("zip not contains") << 7 << 2 << QVariant("ab") << QVariant("1234 AB") << false;
    QTest::newRow("zip is") << 7 << 3 << QVariant("1234ab") << QVariant("1234AB") << true;
    QTest::newRow("zip is not") << 7 << 4 << QVariant("1234ab") << QVariant("1234AB") << false;
    // Zip "greater" and "less" compare only the leading digits: "1235 AB" gives 1235 > 1234,
    // "1234AB" gives 1234, which is not greater, and a value or cell without leading digits, such
    // as "AB" or "SW1A", counts as 0.
    QTest::newRow("zip > 1234: 1235 AB")
        << 7 << 12 << QVariant("1234") << QVariant("1235 AB") << true;
    QTest::newRow("zip > 1234: 9999") << 7 << 12 << QVariant("1234") << QVariant("9999") << true;
    QTest::newRow("zip > 1234: 1234AB")
        << 7 << 12 << QVariant("1234") << QVariant("1234AB") << false;
    QTest::newRow("zip > 1234: 0999XY")
        << 7 << 12 << QVariant("1234") << QVariant("0999XY") << false;
    QTest::newRow("zip < 1234: 0999XY")
        << 7 << 13 << QVariant("1234") << QVariant("0999XY") << true;
    QTest::newRow("zip < 1234: 1234AB")
        << 7 << 13 << QVariant("1234") << QVariant("1234AB") << false;
    QTest::newRow("zip > 1234AB uses its digits")
        << 7 << 12 << QVariant("1234AB") << QVariant("1235") << true;
    QTest::newRow("zip > AB compares with 0")
        << 7 << 12 << QVariant("AB") << QVariant("0001") << true;
    QTest::newRow("zip > AB, cell 0000") << 7 << 12 << QVariant("AB") << QVariant("0000") << false;
    QTest::newRow("zip > AB, letters cell")
        << 7 << 12 << QVariant("AB") << QVariant("SW1A") << false;
    QTest::newRow("zip starts with") << 7 << 5 << QVariant("12") << QVariant("1234") << false;

    QTest::newRow("type 0") << 0 << 3 << QVariant("a") << QVariant("a") << false;
    QTest::newRow("type 8") << 8 << 3 << QVariant("a") << QVariant("a") << false;
    QTest::newRow("operator 9") << 1 << 9 << QVariant("a") << QVariant("a") << false;
}

void TestKvProxyFilter::ruleOnCell()
{
    QFETCH(int, type);
    QFETCH(int, op);
    QFETCH(QVariant, value);
    QFETCH(QVariant, cell);
    QFETCH(bool, accepted);
    // Through a model and a proxy, on the remarks column (the rule reads by field name only).
    QStandardItemModel *model = tripModel({{{"id", 1}, {"remarks", cell}}}, this);
    // Row id 1 is set explicitly, so an accepted row shows as {1}.
    const QList<int> shown = shownIds(model, {new kvProxyFilterRule("remarks", op, value, type)});
    QCOMPARE(shown, accepted ? QList<int>{1} : QList<int>{});
    // Operator and type codes may come as decimal text (as loaded from a library).
    const kvProxyFilterRule fromText("remarks", QString::number(op), value, QString::number(type));
    // acceptsCell tests the same cell without a model, so both routes must agree.
    QCOMPARE(fromText.acceptsCell(cell), accepted);
}

void TestKvProxyFilter::ruleKeepsItsValues()
{
    // Arguments are field name, operator, value and type, in that order; the accessors return them
    // as QVariants.
    const kvProxyFilterRule rule(QStringLiteral("zipto"), 12, QStringLiteral("1234"), 7);
    QCOMPARE(rule.name(), QVariant(QStringLiteral("zipto")));
    QVERIFY(!rule.all());
    QCOMPARE(rule.filterOperator(), QVariant(12));
    QCOMPARE(rule.value(), QVariant(QStringLiteral("1234")));
    QCOMPARE(rule.operatorType(), QVariant(7));
}

// An "all" group with no children accepts every row and an "any" group with none accepts no row.
void TestKvProxyFilter::emptyGroups()
{
    QStandardItemModel *model = tripModel({{{"id", 1}}, {{"id", 2}}}, this);
    QCOMPARE(shownIds(model, {new kvProxyFilterGroup("all", true)}), (QList<int>{1, 2}));
    QCOMPARE(shownIds(model, {new kvProxyFilterGroup("any", false)}), QList<int>{});
}

void TestKvProxyFilter::groupsStopEarly()
{
    QStandardItemModel *model = tripModel({{{"id", 1}}}, this);
    int first = 0, second = 0, third = 0;
    auto *any = new kvProxyFilterGroup("any", false);
    any->addFilter(new CountingFilter(false, &first));
    any->addFilter(new CountingFilter(true, &second));
    any->addFilter(new CountingFilter(true, &third));
    QCOMPARE(shownIds(model, {any}), QList<int>{1});
    // The proxy may ask more than once per row, so only the counts relative to each other are
    // exact: the second child is asked as often as the first and the third never.
    QVERIFY(first > 0);
    QCOMPARE(second, first);
    QCOMPARE(third, 0);

    first = second = third = 0;
    auto *all = new kvProxyFilterGroup("all", true);
    all->addFilter(new CountingFilter(true, &first));
    all->addFilter(new CountingFilter(false, &second));
    all->addFilter(new CountingFilter(true, &third));
    QCOMPARE(shownIds(model, {all}), QList<int>{});
    QVERIFY(first > 0);
    QCOMPARE(second, first);
    QCOMPARE(third, 0);

    // The proxy itself asks its top-level filters in order and stops at the first that accepts.
    first = second = 0;
    QCOMPARE(shownIds(model, {new CountingFilter(true, &first), new CountingFilter(true, &second)}),
             QList<int>{1});
    QVERIFY(first > 0);
    QCOMPARE(second, 0);
}

// Deleting outer through a kvProxyFilter pointer must also destroy inner's child and outer's
// second child, which gives the two destructions counted, so the base destructor has to dispatch
// to the group's.
void TestKvProxyFilter::groupDeletesChildrenThroughBase()
{
    int asked = 0, destroyed = 0;
    auto *inner = new kvProxyFilterGroup("inner", true);
    inner->addFilter(new CountingFilter(true, &asked, &destroyed));
    kvProxyFilter *outer = new kvProxyFilterGroup("outer", false);
    static_cast<kvProxyFilterGroup *>(outer)->addFilter(inner);
    static_cast<kvProxyFilterGroup *>(outer)->addFilter(
        new CountingFilter(true, &asked, &destroyed));
    delete outer; // through the base: the groups' children go too
    QCOMPARE(destroyed, 2);

    // Replacing a proxy's filters deletes the old ones.
    destroyed = 0;
    FilterProxyModel proxy;
    proxy.setFilters({new CountingFilter(true, &asked, &destroyed)});
    proxy.setFilters({});
    QCOMPARE(destroyed, 1);
}

// Ids drive an "any" group of id "is" rules; rows come out in source order and once each, so {9,
// 4, 9} shows {4, 9}, and " 9" parses after trimming.
void TestKvProxyFilter::folderGroupSelectsItsTrips_data()
{
    QTest::addColumn<QVariantList>("ids");
    QTest::addColumn<QList<int>>("shown");
    QTest::newRow("two trips") << QVariantList{4, 9} << QList<int>{4, 9};
    QTest::newRow("repeated id") << QVariantList{9, 4, 9} << QList<int>{4, 9};
    QTest::newRow("id not in the model") << QVariantList{4, 99} << QList<int>{4};
    QTest::newRow("ids as text") << QVariantList{"4", " 9"} << QList<int>{4, 9};
    QTest::newRow("one id") << QVariantList{7} << QList<int>{7};
}

void TestKvProxyFilter::folderGroupSelectsItsTrips()
{
    QFETCH(QVariantList, ids);
    QFETCH(QList<int>, shown);
    QList<QHash<QString, QVariant>> rows;
    // Twelve rows with ids 1 to 12, so every listed id but 99 exists.
    for (int id = 1; id <= 12; ++id)
        rows.append({{"id", id}});
    QStandardItemModel *model = tripModel(rows, this);

    auto *group = new kvProxyFilterGroup("id", false);
    for (const QVariant &id : ids)
        group->addFilter(new kvProxyFilterRule("id", Is, id, Number));
    QCOMPARE(shownIds(model, {group}), shown);

    // The same rules behind a child that is no id rule: every rule is asked in turn.
    int asked = 0;
    auto *mixed = new kvProxyFilterGroup("id", false);
    for (const QVariant &id : ids)
        mixed->addFilter(new kvProxyFilterRule("id", Is, id, Number));
    mixed->addFilter(new CountingFilter(false, &asked));
    QCOMPARE(shownIds(model, {mixed}), shown);
    // The counting child is reached only for rows no id rule accepted, once each: with two shown
    // trips it is asked 10 times.
    QCOMPARE(asked, 12 - int(shown.size()));
}

void TestKvProxyFilter::folderGroupSeesLaterChildren()
{
    QStandardItemModel *model = tripModel({{{"id", 1}}, {{"id", 2}}, {{"id", 3}}}, this);
    auto *group = new kvProxyFilterGroup("id", false);
    group->addFilter(new kvProxyFilterRule("id", Is, 1, Number));
    group->addFilter(new kvProxyFilterRule("id", Is, 2, Number));
    FilterProxyModel proxy;
    proxy.setSourceModel(model);
    proxy.setFilters({group});
    QCOMPARE(proxy.rowCount(), 2);
    // A child added after setFilters takes effect only once refilter runs.
    group->addFilter(new kvProxyFilterRule("id", Is, 3, Number));
    proxy.refilter();
    QCOMPARE(proxy.rowCount(), 3);
    // A rule on another field ends the shortcut; the group still answers rule by rule.
    group->addFilter(new kvProxyFilterRule("remarks", Is, "c22", Text));
    model->setData(model->index(0, 22), "other");
    proxy.refilter();
    QCOMPARE(proxy.rowCount(), 3);
}

void TestKvProxyFilter::smartFolderFilters_data()
{
    // Match type 0 needs every rule to pass and 1 needs any.
    QTest::addColumn<int>("matchType");
    QTest::addColumn<QList<int>>("shown");
    QTest::newRow("all rules") << 0 << QList<int>{2};
    QTest::newRow("any rule") << 1 << QList<int>{1, 2, 3};
}

void TestKvProxyFilter::smartFolderFilters()
{
    QFETCH(int, matchType);
    QFETCH(QList<int>, shown);
    QStandardItemModel *model =
        tripModel({{{"id", 1}, {"remarks", "Work"}, {"distance", 12.5}},
                   {{"id", 2}, {"remarks", "work trip"}, {"distance", 80.5}},
                   {{"id", 3}, {"remarks", "home"}, {"distance", 120.0}},
                   {{"id", 4}, {"remarks", "home"}, {"distance", 80.0}}},
                  this);
    // Rule one is remarks contains (1) as text (1) "work"; rule two is distance greater (12) as
    // number (2) than 80, with the codes given as text. Traced: row 1 passes only the first, row 2
    // both, row 3 only the second with 120, and row 4 neither, since 80 is not greater than 80.
    // That gives {2} for all and {1, 2, 3} for any.
    const kvCollectionInfo info(
        5, "Long work",
        {kvSmartFilter("remarks", 1, 1, "work"), kvSmartFilter("distance", "12", "2", "80")},
        matchType);
    QCOMPARE(shownIds(model, info.proxyFilters()), shown);
}

void TestKvProxyFilter::smartFolderFilterTree()
{
    const QList<kvSmartFilter> rules{kvSmartFilter("remarks", 1, 1, "work"),
                                     kvSmartFilter("zipto", "12", "7", "1234AB")};
    for (int matchType : {0, 1}) {
        // The result is one group named "smartselection" whose all flag follows match type 0,
        // holding one rule per smart filter in the same order and with the same field, operator,
        // type and value.
        const QList<kvProxyFilter *> filters =
            kvCollectionInfo(3, "Smart", rules, matchType).proxyFilters();
        QCOMPARE(filters.size(), 1);
        auto *group = dynamic_cast<kvProxyFilterGroup *>(filters.first());
        QVERIFY(group);
        QCOMPARE(group->name().toString(), QStringLiteral("smartselection"));
        QCOMPARE(group->all(), matchType == 0);
        QCOMPARE(group->filters().size(), 2);
        for (int i = 0; i < 2; ++i) {
            auto *rule = dynamic_cast<kvProxyFilterRule *>(group->filters().at(i));
            QVERIFY(rule);
            QCOMPARE(rule->name().toString(), rules[i].column());
            QCOMPARE(rule->filterOperator(), rules[i].filterOperator());
            QCOMPARE(rule->operatorType(), rules[i].operatorType());
            QCOMPARE(rule->value(), QVariant(rules[i].value()));
        }
        // These filters never reach a proxy, so the test deletes them itself.
        qDeleteAll(filters);
    }
}

void TestKvProxyFilter::nothingToFilter()
{
    // No smart rules yield neither a proxy filter nor an SQL filter, rather than an empty group.
    QVERIFY(kvCollectionInfo(3, "Empty smart", {}, 1).proxyFilters().isEmpty());
    QVERIFY(kvCollectionInfo(3, "Empty smart", {}, 1).sqlFilter().isEmpty());
    // A default-constructed collection has id -1, kind 0, a null name and no filters.
    const kvCollectionInfo none;
    QCOMPARE(none.id(), -1);
    QCOMPARE(none.kind(), 0);
    QVERIFY(none.name().isNull());
    QVERIFY(none.proxyFilters().isEmpty());
    QVERIFY(none.sqlFilter().isEmpty());
}

KV_TEST_MAIN(TestKvProxyFilter)
#include "tst_kvproxyfilter.moc"
