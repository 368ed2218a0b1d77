/*
 * Tests the mileage log's item delegates the way a view drives them. Each test builds a small
 * temporary trip library inside Trips, which puts a kvMileagelogProxyModel over the library's
 * trips model. openEditor opens an editor on a proxy cell and fills it, as a view does. The test
 * then changes the editor, writes it back through setModelData on the proxy, and reads the stored
 * text or number from the source model. Tests that set the default locale rely on cleanup to put
 * US English back, so they do not depend on the order they run in.
 */
#include "support/kvtestmain.h"
#include "support/triplibrary.h"

#include "library/kvhelpers.h"
#include "library/kvrulecodes.h"
#include "library/kvtablemodel.h"
#include "views/kvcomboeditdelegate.h"
#include "views/kvdateeditdelegate.h"
#include "views/kvlineeditdelegate.h"
#include "views/kvlocalizedtimeeditdelegate.h"
#include "views/kvmileagelogproxymodel.h"
#include "views/kvtimeeditdelegate.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTimeEdit>
#include <memory>

namespace {

// Each value becomes one trip, with id and sortid both i + 1. For example, values {"20120303", ""}
// give trips 1 and 2, and the second has an empty field.
QList<QVariantMap> tripsWith(const QString &field, const QVariantList &values)
{
    QList<QVariantMap> trips;
    for (int i = 0; i < values.size(); ++i)
        trips << QVariantMap{{"id", i + 1}, {"sortid", i + 1}, {field, values.at(i)}};
    return trips;
}

// An editor of the delegate for one cell, filled as the view fills it.
template<typename Editor>
std::unique_ptr<Editor> openEditor(const QStyledItemDelegate &delegate, const QModelIndex &index)
{
    // The editor has no parent widget, so the unique_ptr returned below is its only owner.
    QWidget *widget = delegate.createEditor(nullptr, QStyleOptionViewItem(), index);
    // A widget of another type, or no widget at all, is deleted and gives nullptr. The caller's
    // QVERIFY then fails instead of using a wrong editor.
    auto *editor = qobject_cast<Editor *>(widget);
    if (!editor) {
        delete widget;
        return nullptr;
    }
    // Fills the editor from the cell, the step a view takes right after createEditor.
    delegate.setEditorData(editor, index);
    return std::unique_ptr<Editor>(editor);
}

// Members are destroyed in reverse order, so the proxy goes before the library it was given as its
// source.
struct Trips
{
    explicit Trips(const QList<QVariantMap> &rows)
        : library(rows)
    {
        proxy.setSourceModel(library.trips);
    }
    QModelIndex cell(int row, const QString &field) const
    {
        // The column is the field's position in mileageLogFieldNames(). An unknown name gives -1
        // and so an invalid index.
        return proxy.index(row, int(mileageLogFieldNames().indexOf(field)));
    }
    kvtest::TripLibrary library;
    kvMileagelogProxyModel proxy;
};

} // namespace

class TestItemDelegates : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Resets the default locale that dateWriteBack and localizedTime change. Otherwise later tests
    // would format dates and times in the last locale used.
    void cleanup() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void dateEditorStart_data();
    void dateEditorStart();
    void dateWriteBack_data();
    void dateWriteBack();
    void localizedTime_data();
    void localizedTime();
    void durationLeftUnchangedStoresNothing();
    void tripTypeCombo();
    void lineEditor();
    void nonTextCellsGetStandardEditors();
};

void TestItemDelegates::dateEditorStart_data()
{
    QTest::addColumn<QVariantList>("dates");
    QTest::addColumn<int>("row");
    QTest::addColumn<QDate>("start");
    QTest::newRow("own date") << QVariantList{"20120303", "20120505"} << 1 << QDate(2012, 5, 5);
    // Row 3 is empty, so the editor starts at the nearest date above it. That is row 1
    // (2012-03-03), because row 2 is empty too and row 4 lies below.
    QTest::newRow("nearest above")
        << QVariantList{"20110101", "20120303", "", "", "20130101"} << 3 << QDate(2012, 3, 3);
    // Row 0 has nothing above it, so the first date below it (row 2) is used.
    QTest::newRow("first row takes below")
        << QVariantList{"", "", "20120303"} << 0 << QDate(2012, 3, 3);
    QTest::newRow("no dates at all") << QVariantList{"", ""} << 1 << QDate::currentDate();
}

void TestItemDelegates::dateEditorStart()
{
    QFETCH(QVariantList, dates);
    QFETCH(int, row);
    QFETCH(QDate, start);
    Trips trips(tripsWith("date", dates));
    kvDateEditDelegate delegate;
    auto editor = openEditor<QDateEdit>(delegate, trips.cell(row, "date"));
    QVERIFY(editor);
    QCOMPARE(editor->date(), start);
    // The editor opens with a calendar popup and the delegate's own context menu policy.
    QVERIFY(editor->calendarPopup());
    QCOMPARE(editor->contextMenuPolicy(), Qt::CustomContextMenu);
}

void TestItemDelegates::dateWriteBack_data()
{
    QTest::addColumn<QString>("locale");
    for (const char *locale : {"en_US", "de_DE", "nl_NL", "es_ES"})
        QTest::newRow(locale) << QString(locale);
}

void TestItemDelegates::dateWriteBack()
{
    QFETCH(QString, locale);
    QLocale::setDefault(QLocale(locale));
    Trips trips(tripsWith("date", {"20120303"}));
    kvDateEditDelegate delegate;
    const QModelIndex cell = trips.cell(0, "date");
    auto editor = openEditor<QDateEdit>(delegate, cell);
    QVERIFY(editor);
    // The editor shows the date in the default locale's short format, but the value it reads is
    // the same in every locale.
    QCOMPARE(editor->displayFormat(), shortDateFormat(QLocale()));
    QCOMPARE(editor->date(), QDate(2012, 3, 3));
    editor->setDate(QDate(2013, 4, 5));
    delegate.setModelData(editor.get(), &trips.proxy, cell);
    // Source column 2 keeps the stored yyyyMMdd text, "20130405", whatever locale the editor used.
    QCOMPARE(trips.library.trips->index(0, 2).data().toString(), QString("20130405"));
}

void TestItemDelegates::localizedTime_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("shown");
    // US English shows 12-hour time with AM/PM; the other three locales show 24-hour time.
    QTest::newRow("en_US") << "en_US"
                           << "2:05:07 PM";
    QTest::newRow("de_DE") << "de_DE"
                           << "14:05:07";
    QTest::newRow("nl_NL") << "nl_NL"
                           << "14:05:07";
    QTest::newRow("es_ES") << "es_ES"
                           << "14:05:07";
}

void TestItemDelegates::localizedTime()
{
    QFETCH(QString, locale);
    QFETCH(QString, shown);
    QLocale::setDefault(QLocale(locale));
    // Times are stored as hhmmss text. The second trip has no start time, which gives an empty
    // cell to edit.
    Trips trips(tripsWith("starttime", {"140507", ""}));
    kvLocalizedTimeEditDelegate delegate;
    const QModelIndex cell = trips.cell(0, "starttime");
    // The proxy already shows the stored "140507" in the locale's format, before any editor opens.
    QCOMPARE(cell.data().toString(), shown);
    auto editor = openEditor<QTimeEdit>(delegate, cell);
    QVERIFY(editor);
    QCOMPARE(editor->displayFormat(), localTimeFormat());
    QCOMPARE(editor->time(), QTime(14, 5, 7));
    QCOMPARE(editor->text(), shown);

    // Opening and leaving stores nothing, neither here nor in an empty cell.
    QSignalSpy changed(trips.library.trips, &QAbstractItemModel::dataChanged);
    // Writing back an editor that was never changed, on a filled cell and on an empty one, must
    // emit no dataChanged and leave no pending change.
    delegate.setModelData(editor.get(), &trips.proxy, cell);
    auto emptyEditor = openEditor<QTimeEdit>(delegate, trips.cell(1, "starttime"));
    delegate.setModelData(emptyEditor.get(), &trips.proxy, trips.cell(1, "starttime"));
    QCOMPARE(changed.count(), 0);
    QVERIFY(!trips.library.trips->isDirty());

    editor->setTime(QTime(9, 8, 7));
    delegate.setModelData(editor.get(), &trips.proxy, cell);
    // After a real change, source column 5 holds six digits with leading zeros: 9:08:07 becomes
    // "090807".
    QCOMPARE(trips.library.trips->index(0, 5).data().toString(), QString("090807"));
}

void TestItemDelegates::durationLeftUnchangedStoresNothing()
{
    Trips trips(tripsWith("duration", {"", "001500"}));
    kvTimeEditDelegate delegate;
    auto empty = openEditor<QTimeEdit>(delegate, trips.cell(0, "duration"));
    QVERIFY(empty);
    // The duration editor uses a fixed hh:mm:ss format rather than the locale's.
    QCOMPARE(empty->displayFormat(), QString("hh:mm:ss"));
    delegate.setModelData(empty.get(), &trips.proxy, trips.cell(0, "duration"));
    // An empty duration left unchanged stays empty; the editor's default time is not stored.
    QVERIFY(!trips.library.trips->isDirty());

    auto filled = openEditor<QTimeEdit>(delegate, trips.cell(1, "duration"));
    QCOMPARE(filled->time(), QTime(0, 15, 0));
    filled->setTime(QTime(1, 2, 3));
    delegate.setModelData(filled.get(), &trips.proxy, trips.cell(1, "duration"));
    // Source column 7 receives 1:02:03 as "010203".
    QCOMPARE(trips.library.trips->index(1, 7).data().toString(), QString("010203"));
}

void TestItemDelegates::tripTypeCombo()
{
    // Stored type 2 is shown as "Business" at combo index 0, so combo positions are not the stored
    // numbers. Stored 9 matches no entry.
    Trips trips(tripsWith("type", {2, 9}));
    kvComboEditDelegate delegate;
    auto combo = openEditor<QComboBox>(delegate, trips.cell(0, "type"));
    QVERIFY(combo);
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->itemText(0), QString("Business"));
    QCOMPARE(combo->itemText(1), QString("Private"));
    QCOMPARE(combo->itemText(2), QString("Commute"));
    QCOMPARE(combo->currentText(), QString("Business"));
    combo->setCurrentIndex(2);
    delegate.setModelData(combo.get(), &trips.proxy, trips.cell(0, "type"));
    // Choosing index 2 ("Commute") stores the number 3 in source column 4.
    QCOMPARE(trips.library.trips->index(0, 4).data().toInt(), 3);

    auto unknown = openEditor<QComboBox>(delegate, trips.cell(1, "type"));
    // A stored type with no matching entry leaves the combo with no selection (-1).
    QCOMPARE(unknown->currentIndex(), -1);
}

void TestItemDelegates::lineEditor()
{
    Trips trips(tripsWith("remarks", {"Client visit"}));
    kvLineEditDelegate delegate;
    auto edit = openEditor<QLineEdit>(delegate, trips.cell(0, "remarks"));
    QVERIFY(edit);
    QCOMPARE(edit->text(), QString("Client visit"));
    QCOMPARE(edit->contextMenuPolicy(), Qt::CustomContextMenu);
    edit->setText("Supplier");
    delegate.setModelData(edit.get(), &trips.proxy, trips.cell(0, "remarks"));
    // Source column 22 is the remarks field.
    QCOMPARE(trips.library.trips->index(0, 22).data().toString(), QString("Supplier"));
}

void TestItemDelegates::nonTextCellsGetStandardEditors()
{
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), QVariant::fromValue(QPoint(1, 2)), Qt::DisplayRole);
    // A QPoint cannot be converted to text, so this cell is not a text cell for any of the
    // delegates.
    QVERIFY(!model.index(0, 0).data().canConvert<QString>());
    kvDateEditDelegate date;
    kvTimeEditDelegate time;
    kvLineEditDelegate line;
    for (const QStyledItemDelegate *delegate :
         std::initializer_list<const QStyledItemDelegate *>{&date, &time, &line}) {
        std::unique_ptr<QWidget> editor(
            delegate->createEditor(nullptr, QStyleOptionViewItem(), model.index(0, 0)));
        // Whatever editor comes back for a non-text cell, a date editor or line editor must not
        // carry the delegates' custom context menu policy.
        QVERIFY(!qobject_cast<QDateEdit *>(editor.get()) ||
                editor->contextMenuPolicy() != Qt::CustomContextMenu);
        QVERIFY(!qobject_cast<QLineEdit *>(editor.get()) ||
                editor->contextMenuPolicy() != Qt::CustomContextMenu);
    }
}

KV_TEST_MAIN(TestItemDelegates)
#include "tst_itemdelegates.moc"
