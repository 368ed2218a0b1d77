/*
 * Tests the smart-folder dialog against a real SQLite library file that is rebuilt before each
 * test function and opened as the default connection. Form finds the dialog's widgets by object
 * name and layout position, and setRule fills a rule row the way a user would. runWithOk installs
 * a dialog runner, so kvprompt::runDialog fills the dialog and clicks Ok without a modal loop. The
 * answerer installed in init records each prompt instead of showing it. Results are read from the
 * add and update signals, from the smartfilters rows and from the trips that the stored SQL filter
 * selects, which are compared with a plainly written condition.
 */
#include "library/devicecoordinates.h"
#include "library/kvcollections.h"
#include "library/kvhelpers.h"
#include "library/kvprompt.h"
#include "library/kvunits.h"
#include "support/kvtestmain.h"
#include "support/librarybuilder.h"
#include "support/openwatch.h"
#include "support/rendercheck.h"
#include "views/kvsmartselectiondialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHelpEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QToolTip>

namespace {

// Trips 0..11 (ids 100, 103, ... 133) with fields that differ from trip to trip.
const QStringList Variety = {
    "UPDATE records SET distance = 10 + (sortid - 1) * 5",
    "UPDATE records SET zipfrom = CASE WHEN sortid % 2 THEN '1011AB' ELSE '3500XY' END",
    "UPDATE records SET duration = printf('00%02d00', sortid * 5)",
    "UPDATE records SET remarks = '50% off' WHERE sortid = 3",
    "UPDATE records SET remarks = '50 cents' WHERE sortid = 4",
    "UPDATE records SET locationto = 'O''Brien' WHERE sortid = 5",
};

// Runs the condition as raw SQL pasted after WHERE and returns the matching record ids in
// ascending order, so two conditions that select the same trips give equal lists. If the query
// fails, a warning is logged and the loop yields nothing, so the result is empty.
QList<int> idsWhere(const QString &condition)
{
    QList<int> ids;
    QSqlQuery query(QSqlDatabase::database());
    if (!query.exec("SELECT id FROM records WHERE " + condition + " ORDER BY id"))
        qWarning("query failed: %s: %s", qPrintable(condition),
                 qPrintable(query.lastError().text()));
    while (query.next())
        ids << query.value(0).toInt();
    return ids;
}

// Reads the stored rows of one folder as five strings each: column, operator, operatortype, value
// and index, sorted by index. "column" and "index" are quoted because both are SQL keywords. Tests
// compare the result with the expected rule plus its index string.
QList<QStringList> storedRules(int id)
{
    QList<QStringList> rules;
    QSqlQuery query(QSqlDatabase::database());
    query.prepare("SELECT \"column\", operator, operatortype, value, \"index\" FROM smartfilters "
                  "WHERE id=? ORDER BY \"index\"");
    query.addBindValue(id);
    query.exec();
    while (query.next()) {
        QStringList rule;
        for (int i = 0; i < 5; ++i)
            rule << query.value(i).toString();
        rules << rule;
    }
    return rules;
}

// Returns the first column of the first row as an int, or -1 when there is no row, which includes
// a failed query.
int countOf(const QString &sql)
{
    QSqlQuery query(QSqlDatabase::database());
    query.exec(sql);
    return query.next() ? query.value(0).toInt() : -1;
}

// The parts of a dialog a user sees.
struct Form
{
    // Each pointer comes from findChild by object name and is null if the dialog has no child with
    // that name.
    explicit Form(kvSmartSelectionDialog *d)
        : dialog(d)
        , list(d->findChild<QListWidget *>("lw"))
        , name(d->findChild<QLineEdit *>("selectionName"))
        , match(d->findChild<QComboBox *>("comboBox"))
        , ok(d->findChild<QPushButton *>("pushButton_2"))
        , cancel(d->findChild<QPushButton *>("pushButton"))
    {}

    // A row's layout holds the field combo at position 0, the operator combo at position 1 and a
    // value container at position 2.
    QWidget *row(int i) const { return list->itemWidget(list->item(i)); }
    QComboBox *field(int i) const { return combo(i, 0); }
    QComboBox *op(int i) const { return combo(i, 1); }
    // The value editor is the only widget in the container's layout; a field change replaces it,
    // so callers must fetch it again after changing the field.
    QWidget *editor(int i) const
    {
        QWidget *container = row(i)->layout()->itemAt(2)->widget();
        return container->layout()->itemAt(0)->widget();
    }
    // Returns the first button in the row whose object name starts with the prefix, so any suffix
    // on the name is ignored; returns nullptr when none matches.
    QPushButton *button(int i, const char *prefix) const
    {
        for (auto *b : row(i)->findChildren<QPushButton *>()) {
            if (b->objectName().startsWith(prefix))
                return b;
        }
        return nullptr;
    }
    QPushButton *remove(int i) const { return button(i, "btnRemove"); }
    QPushButton *add(int i) const { return button(i, "btnAdd"); }
    // Uses isHidden rather than isVisible, so the check also works on a dialog that was never
    // shown, where isVisible is false for every child.
    bool visible(const char *name) const { return !dialog->findChild<QWidget *>(name)->isHidden(); }
    // With two or more rows the dialog shows the match line (label_2, comboBox, label_4) and hides
    // the single-rule label label_3.
    bool matchLineShown() const
    {
        return visible("label_2") && visible("comboBox") && visible("label_4") &&
               !visible("label_3");
    }
    // With one row only label_3 is shown, reading "Match the following rule:".
    bool singleLineShown() const
    {
        return !visible("label_2") && !visible("comboBox") && !visible("label_4") &&
               visible("label_3");
    }

    // Picks field and operator and fills the value editor as a user would.
    void setRule(int i, int fieldIndex, int opIndex, const QString &value) const
    {
        // The field goes first because a field change resets the operator and replaces the editor;
        // setting the operator or value before it would be lost.
        field(i)->setCurrentIndex(fieldIndex);
        op(i)->setCurrentIndex(opIndex);
        // Dates are parsed as yyyyMMdd, so "20240601" becomes 1 June 2024, and times as hhmmss, so
        // "073005" becomes 07:30:05. A combo takes the value as an index, and a line edit takes it
        // as typed.
        QWidget *e = editor(i);
        if (auto *date = qobject_cast<QDateEdit *>(e); date && !qobject_cast<QTimeEdit *>(e))
            date->setDate(QDate::fromString(value, "yyyyMMdd"));
        else if (auto *time = qobject_cast<QTimeEdit *>(e))
            time->setTime(QTime::fromString(value, "hhmmss"));
        else if (auto *combo = qobject_cast<QComboBox *>(e))
            combo->setCurrentIndex(value.toInt());
        else if (auto *line = qobject_cast<QLineEdit *>(e))
            line->setText(value);
    }

    kvSmartSelectionDialog *dialog;
    QListWidget *list;
    QLineEdit *name;
    QComboBox *match;
    QPushButton *ok;
    QPushButton *cancel;

private:
    // Returns null if the widget at that layout position is not a combo box.
    QComboBox *combo(int i, int position) const
    {
        return qobject_cast<QComboBox *>(row(i)->layout()->itemAt(position)->widget());
    }
};

// Builds the "latitude, longitude" text that the GPS editors accept. The stored form puts the
// second argument first: gpsText(85500000, 110880003) is stored as "110880003:85500000".
QString gpsText(quint32 latitude, quint32 longitude)
{
    return latitudeText(latitude) + ", " + longitudeText(longitude);
}

} // namespace

// Qt Test runs init before and cleanup after each private slot, and a slot's _data function feeds
// it one run per row.
class TestSmartSelectionDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void newDialog();
    void addAndRemoveRows();
    void fieldChangeResetsOperatorAndValue_data();
    void fieldChangeResetsOperatorAndValue();
    void operatorLists();
    void ruleOfEachTypeSelectsItsTrips_data();
    void ruleOfEachTypeSelectsItsTrips();
    void allOrAny_data();
    void allOrAny();
    void oneRuleStoresMatchAll();
    void refusedValues_data();
    void refusedValues();
    void blankNameKeepsOkDisabled();
    void duplicateNameIsRefused();
    void editingKeepsIdAndKind();
    void storedRuleEditorsShowTheirValues();
    void unknownRulesAreKept();
    void keptRuleShownAsText_data();
    void keptRuleShownAsText();
    void storeFailureIsTold_data();
    void storeFailureIsTold();
    void milesRoundTrip();
    void cancelWritesNothing();
    void rendersUnclipped();

private:
    // Runs the dialog through the dialog runner: fill() sets it up, then Ok is clicked.
    int runWithOk(kvSmartSelectionDialog *dialog, const std::function<void(const Form &)> &fill);
    // Prompts the dialog asked for, in order, collected by the answerer installed in init.
    QList<kvPromptRequest> m_prompts;
    // Holds the library file for the whole test object; init removes and rebuilds the file each
    // time.
    QTemporaryDir m_dir;
};

void TestSmartSelectionDialog::init()
{
    const QString path = m_dir.path() + "/library.kvdl";
    // Removing the old file makes each test start from the built library, not from what the
    // previous test stored.
    QFile::remove(path);
    QVERIFY(kvtest::buildLibrary(path, 8, {12, 0}));
    // Applies the Variety updates, so distance, postal code, duration and remarks differ between
    // trips.
    QVERIFY(kvtest::execOnFile(path, Variety));
    // The default connection is the one QSqlDatabase::database() returns, which the helpers and
    // loadSmartCollection calls here use.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE");
    db.setDatabaseName(path);
    QVERIFY(db.open());
    m_prompts.clear();
    // Every prompt is recorded and answered with 0, so no message box blocks the test and the test
    // can check what would have been shown.
    kvprompt::setAnswerer([this](const kvPromptRequest &request) {
        m_prompts << request;
        return 0;
    });
}

void TestSmartSelectionDialog::cleanup()
{
    // Clears both hooks, so no lambda that captures this test or a local outlives it; the runner
    // from runWithOk holds fill by reference.
    kvprompt::setAnswerer({});
    kvprompt::setDialogRunner({});
    // Drops the miles setting that milesRoundTrip writes, and reload makes kvUnits read the
    // default again.
    QSettings().remove("defaultMetric");
    kvUnits::reload();
    // Closes and removes the default connection, so the next init's addDatabase makes a fresh
    // connection to the rebuilt file.
    QSqlDatabase::database().close();
    QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
}

int TestSmartSelectionDialog::runWithOk(kvSmartSelectionDialog *dialog,
                                        const std::function<void(const Form &)> &fill)
{
    // The runner receives the dialog as a QDialog, lets fill set it up, clicks Ok and returns the
    // dialog's result. The tests show this result is Accepted after a save and Rejected when the
    // save is refused. fill is captured by reference and is valid only during runDialog.
    kvprompt::setDialogRunner([&fill](QDialog *d) {
        Form form(qobject_cast<kvSmartSelectionDialog *>(d));
        fill(form);
        form.ok->click();
        return d->result();
    });
    return kvprompt::runDialog(dialog);
}

void TestSmartSelectionDialog::newDialog()
{
    // A default-constructed dialog edits a new folder with one rule row.
    kvSmartSelectionDialog dialog;
    Form form(&dialog);
    QCOMPARE(dialog.windowTitle(), QString("New Smart MileageLog folder"));
    // The dialog has a fixed size, also checked on the rendered image in rendersUnclipped.
    QCOMPARE(dialog.size(), QSize(644, 361));
    QCOMPARE(form.list->count(), 1);
    QCOMPARE(form.field(0)->currentText(), QString("Date"));
    QCOMPARE(form.field(0)->count(), 20);
    QCOMPARE(form.op(0)->currentText(), QString("is"));
    QCOMPARE(qobject_cast<QDateEdit *>(form.editor(0))->date(), QDate::currentDate());
    QVERIFY(form.singleLineShown());
    QCOMPARE(dialog.findChild<QLabel *>("label_3")->text(), QString("Match the following rule:"));
    // A lone row can't be removed, and Ok stays disabled until a name is typed.
    QVERIFY(!form.remove(0)->isEnabled());
    QVERIFY(!form.ok->isEnabled());
    QVERIFY(form.ok->isDefault());
    // Field indexes 6 and 7 carry the distance unit in their labels; it reads km unless the
    // defaultMetric setting is Miles.
    QCOMPARE(form.field(0)->itemText(6), QString("Start (km)"));
    QCOMPARE(form.field(0)->itemText(7), QString("End (km)"));
}

void TestSmartSelectionDialog::addAndRemoveRows()
{
    kvSmartSelectionDialog dialog;
    Form form(&dialog);
    // Field 11 is "From city"; operator 0 with a partial value.
    form.setRule(0, 11, 0, "Amster");
    form.add(0)->click();
    QCOMPARE(form.list->count(), 2);
    // The new row comes below the clicked one, with the defaults; the first row is untouched.
    QCOMPARE(form.field(0)->currentText(), QString("From city"));
    QCOMPARE(form.field(1)->currentText(), QString("Date"));
    QVERIFY(form.matchLineShown());
    QCOMPARE(form.match->currentText(), QString("all"));
    QVERIFY(form.remove(0)->isEnabled());
    QVERIFY(form.remove(1)->isEnabled());

    // A second add on row 0 puts the new row at index 1 and pushes the earlier Date row to index
    // 2; field 14 is "To city".
    form.add(0)->click();
    form.setRule(1, 14, 2, "Rotterdam");
    QCOMPARE(form.list->count(), 3);
    QCOMPARE(form.field(1)->currentText(), QString("To city"));
    QCOMPARE(form.field(2)->currentText(), QString("Date"));

    // Removing row 0 moves "To city" to the top.
    form.remove(0)->click();
    QCOMPARE(form.list->count(), 2);
    QCOMPARE(form.field(0)->currentText(), QString("To city"));
    QVERIFY(form.matchLineShown());
    // Back to one row, the single-rule label returns and the remaining row keeps its value.
    form.remove(1)->click();
    QCOMPARE(form.list->count(), 1);
    QVERIFY(form.singleLineShown());
    QVERIFY(!form.remove(0)->isEnabled());
    QCOMPARE(qobject_cast<QLineEdit *>(form.editor(0))->text(), QString("Rotterdam"));
    // A disabled button can't be clicked, and a direct signal still leaves the last row.
    QMetaObject::invokeMethod(form.remove(0), "clicked");
    QCOMPARE(form.list->count(), 1);
}

void TestSmartSelectionDialog::fieldChangeResetsOperatorAndValue_data()
{
    // Each row gives a field index, the operators it must list, the editor's class name and the
    // text that editor shows right after the change.
    QTest::addColumn<int>("field");
    QTest::addColumn<QStringList>("operators");
    QTest::addColumn<QString>("editorClass");
    QTest::addColumn<QString>("value"); // what the editor shows

    // GPS fields take a text editor with only is and is not.
    QTest::newRow("to gps") << 19 << QStringList{"is", "is not"} << "QLineEdit"
                            << "";
    QTest::newRow("start time") << 3 << QStringList{"is after", "is before"} << "QTimeEdit"
                                << "00:00:00";
    QTest::newRow("duration") << 5 << QStringList{"is", "is not", "is greater than", "is less than"}
                              << "QTimeEdit"
                              << "00:00:00";
    QTest::newRow("trip type") << 2 << QStringList{"is", "is not"} << "QComboBox"
                               << "";
    QTest::newRow("notes") << 17 << QStringList{"contains", "does not contain", "is",
                                                "is not",   "starts with",      "ends with"}
                           << "QLineEdit"
                           << "";
    // Postal codes compare as text but also allow greater and less than.
    QTest::newRow("postal") << 12 << QStringList{"contains", "does not contain", "is",
                                                 "is not",   "is greater than",  "is less than"}
                            << "QLineEdit"
                            << "";
    // The date editor starts at today, in the library's short date format for the current locale.
    QTest::newRow("date") << 0 << QStringList{"is", "is not", "is on or after", "is on or before"}
                          << "QDateEdit"
                          << QDate::currentDate().toString(shortDateFormat(QLocale()));
}

void TestSmartSelectionDialog::fieldChangeResetsOperatorAndValue()
{
    QFETCH(int, field);
    QFETCH(QStringList, operators);
    QFETCH(QString, editorClass);
    QFETCH(QString, value);

    kvSmartSelectionDialog dialog;
    Form form(&dialog);
    // Leave the row on a different field with a non-default operator and value first.
    form.setRule(0, field == 17 ? 16 : 17, 3, "something");
    form.field(0)->setCurrentIndex(field);

    QStringList shown;
    for (int i = 0; i < form.op(0)->count(); ++i)
        shown << form.op(0)->itemText(i);
    QCOMPARE(shown, operators);
    QCOMPARE(form.op(0)->currentIndex(), 0);
    QWidget *editor = form.editor(0);
    // Checks the concrete editor class by name, so a QTimeEdit cannot pass as a QDateEdit.
    QCOMPARE(editor->metaObject()->className(), qPrintable(editorClass));
    // Every editor is 150 pixels wide.
    QCOMPARE(editor->width(), 150);
    // A fresh editor is empty for text, at index 0 for a combo and at the start value for dates
    // and times.
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        QCOMPARE(line->text(), value);
    else if (auto *combo = qobject_cast<QComboBox *>(editor))
        QCOMPARE(combo->currentIndex(), 0);
    else
        QCOMPARE(qobject_cast<QDateTimeEdit *>(editor)->text(), value);
    // The old editor is gone from the value container.
    QCOMPARE(editor->parentWidget()->layout()->count(), 1);
}

void TestSmartSelectionDialog::operatorLists()
{
    kvSmartSelectionDialog dialog;
    // createOperatorCombo takes an operator type: 3 is date, with the "on or after" and "on or
    // before" entries, 5 is trip type with two operators, and 9 gets no operators. The test
    // deletes the returned combos itself.
    QComboBox *date = dialog.createOperatorCombo(3);
    QCOMPARE(date->itemText(2), QString("is on or after"));
    QCOMPARE(date->itemText(3), QString("is on or before"));
    QComboBox *none = dialog.createOperatorCombo(9);
    QCOMPARE(none->count(), 0);
    QComboBox *types = dialog.createOperatorCombo(5);
    QCOMPARE(types->count(), 2);
    delete date;
    delete none;
    delete types;

    // The trip-type editor shows the stored type and yields its index.
    std::unique_ptr<QWidget> editor(dialog.createValueEditor("2", "type", 5));
    QCOMPARE(qobject_cast<QComboBox *>(editor.get())->currentText(), QString("Business"));
    std::unique_ptr<QWidget> blankEditor(dialog.createValueEditor("", "type", 5));
    QCOMPARE(qobject_cast<QComboBox *>(blankEditor.get())->currentIndex(), 0);
}

void TestSmartSelectionDialog::ruleOfEachTypeSelectsItsTrips_data()
{
    // Each row picks a field and operator by combo index, then types a value. The stored rule's
    // operator code differs from that index; for example, "starts with" is index 4 but is stored
    // as 5.
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("op");
    QTest::addColumn<QString>("value");    // typed or picked in the editor
    QTest::addColumn<QStringList>("rule"); // stored: column, operator, type, value
    QTest::addColumn<QString>("expected"); // the same trips, said plainly

    // "Starts with" matches by prefix, so "Street 1" also selects Street 10 and Street 11.
    QTest::newRow("text starts with")
        << 10 << 4 << "Street 1" << QStringList{"streetfrom", "5", "1", "Street 1"}
        << "streetfrom IN ('Street 1','Street 10','Street 11')";
    // The % must match itself: "50%" selects only the '50% off' trip (sortid 3), not '50 cents'
    // (sortid 4).
    QTest::newRow("text contains %")
        << 17 << 0 << "50%" << QStringList{"remarks", "1", "1", "50%"} << "sortid = 3";
    // The quote in O'Brien must reach SQL intact and select the trip Variety set at sortid 5.
    QTest::newRow("text is with quote")
        << 14 << 2 << "O'Brien" << QStringList{"locationto", "3", "1", "O'Brien"} << "sortid = 5";
    QTest::newRow("text ends with")
        << 13 << 5 << " 2" << QStringList{"streetto", "6", "1", " 2"} << "streetto = 'Quay 2'";
    QTest::newRow("trip number greater")
        << 1 << 2 << "3" << QStringList{"number", "12", "2", "3"} << "number IN (4,5)";
    // Distance is 10 + (sortid - 1) * 5, so sortids 1 to 4 give 10, 15, 20 and 25, which are below
    // 30; sortid 5 gives exactly 30 and is left out.
    QTest::newRow("distance less")
        << 8 << 3 << "30" << QStringList{"distance", "13", "2", "30"} << "sortid <= 4";
    QTest::newRow("end km is") << 7 << 0 << "1015.75" << QStringList{"endkm", "3", "2", "1015.75"}
                               << "sortid = 4";
    // Duration is sortid * 5 minutes, so sortid 6 gives "003000", which is not greater, and only
    // sortids above 6 match.
    QTest::newRow("duration greater")
        << 5 << 2 << "003000" << QStringList{"duration", "12", "2", "003000"} << "sortid > 6";
    QTest::newRow("date on or after")
        << 0 << 2 << "20240601" << QStringList{"date", "15", "3", "20240601"}
        << "substr(date,5,2) >= '06'";
    QTest::newRow("date is not") << 0 << 1 << "20240303"
                                 << QStringList{"date", "4", "3", "20240303"} << "sortid != 3";
    QTest::newRow("start time before")
        << 3 << 1 << "073005" << QStringList{"starttime", "8", "4", "073005"} << "sortid <= 5";
    QTest::newRow("end time after")
        << 4 << 0 << "081509" << QStringList{"endtime", "7", "4", "081509"} << "sortid > 10";
    // Trip type is stored as the index of the type combo.
    QTest::newRow("trip type business")
        << 2 << 0 << "2" << QStringList{"type", "3", "5", "2"} << "(sortid - 1) % 3 = 2";
    QTest::newRow("trip type not none")
        << 2 << 1 << "0" << QStringList{"type", "4", "5", "0"} << "(sortid - 1) % 3 != 0";
    // The typed GPS text is stored with the two numbers swapped and joined by a colon.
    QTest::newRow("from gps is") << 18 << 0 << gpsText(85500000, 110880003)
                                 << QStringList{"startgps", "3", "6", "110880003:85500000"}
                                 << "sortid = 4";
    QTest::newRow("to gps is not")
        << 19 << 1 << gpsText(85600000, 110880000)
        << QStringList{"stopgps", "4", "6", "110880000:85600000"} << "sortid != 1";
    // Odd sortids carry zipfrom '1011AB' from Variety, which is below 2000; even ones carry
    // '3500XY'.
    QTest::newRow("postal less") << 9 << 5 << "2000" << QStringList{"zipfrom", "13", "7", "2000"}
                                 << "sortid % 2 = 1";
    // The expected condition "1" means every trip.
    QTest::newRow("postal contains")
        << 12 << 0 << "11C" << QStringList{"zipto", "1", "7", "11C"} << "1";
}

void TestSmartSelectionDialog::ruleOfEachTypeSelectsItsTrips()
{
    QFETCH(int, field);
    QFETCH(int, op);
    QFETCH(QString, value);
    QFETCH(QStringList, rule);
    QFETCH(QString, expected);

    // The dialog is deleted before the checks, so the results come only from the spies and the
    // database, not from the dialog object.
    auto *dialog = new kvSmartSelectionDialog;
    QSignalSpy added(dialog, &kvSmartSelectionDialog::addedSmartSelection);
    QSignalSpy updated(dialog, &kvSmartSelectionDialog::updatedSmartSelection);
    // Existing folder names; "Rule" is not among them, so the name is accepted.
    dialog->setFolderNames({"Work", "Trips"});
    const int result = runWithOk(dialog, [&](const Form &form) {
        form.name->setText("Rule");
        form.setRule(0, field, op, value);
    });
    delete dialog;
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(added.count(), 1);
    QCOMPARE(updated.count(), 0);
    // A valid rule saves without any prompt.
    QVERIFY(m_prompts.isEmpty());
    // The new folder's id is the first argument of addedSmartSelection.
    const int id = added.first().first().toInt();
    QCOMPARE(storedRules(id), QList<QStringList>{rule + QStringList{"0"}});

    const kvCollectionInfo stored = loadSmartCollection(id, QSqlDatabase::database());
    QCOMPARE(stored.kind(), int(kvCollectionInfo::SmartFolder));
    QCOMPARE(stored.name(), QString("Rule"));
    const QList<int> want = idsWhere(expected);
    // A non-empty expectation keeps an empty filter result from passing trivially.
    QVERIFY(!want.isEmpty());
    QCOMPARE(idsWhere(stored.sqlFilter()), want);
}

void TestSmartSelectionDialog::allOrAny_data()
{
    // Match combo index 0 is "all" and 1 is "any", joining the rules with AND or OR.
    QTest::addColumn<int>("match");
    QTest::addColumn<QString>("expected");
    QTest::newRow("all") << 0 << "number > 3 AND distance < 40";
    QTest::newRow("any") << 1 << "number > 3 OR distance < 40";
}

void TestSmartSelectionDialog::allOrAny()
{
    QFETCH(int, match);
    QFETCH(QString, expected);

    kvSmartSelectionDialog dialog;
    QSignalSpy added(&dialog, &kvSmartSelectionDialog::addedSmartSelection);
    runWithOk(&dialog, [&](const Form &form) {
        form.name->setText("Two rules");
        form.setRule(0, 1, 2, "3");
        form.add(0)->click();
        form.setRule(1, 8, 3, "40");
        form.match->setCurrentIndex(match);
    });
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(added.count(), 1);
    const int id = added.first().first().toInt();
    // Rules are stored in row order, with index 0 and 1.
    QCOMPARE(storedRules(id), (QList<QStringList>{{"number", "12", "2", "3", "0"},
                                                  {"distance", "13", "2", "40", "1"}}));
    const kvCollectionInfo stored = loadSmartCollection(id, QSqlDatabase::database());
    QCOMPARE(stored.matchType(), match);
    QCOMPARE(idsWhere(stored.sqlFilter()), idsWhere(expected));
    // Makes sure the expected set is not every trip, so the comparison can tell "all" from "any".
    QVERIFY(idsWhere(expected) != idsWhere("1"));
}

void TestSmartSelectionDialog::oneRuleStoresMatchAll()
{
    kvSmartSelectionDialog dialog;
    QSignalSpy added(&dialog, &kvSmartSelectionDialog::addedSmartSelection);
    // "Any" is chosen while two rows exist, then one row is removed.
    runWithOk(&dialog, [](const Form &form) {
        form.name->setText("One");
        form.add(0)->click();
        form.match->setCurrentIndex(1);
        form.remove(1)->click();
        form.setRule(0, 11, 2, "Amsterdam");
    });
    QCOMPARE(added.count(), 1);
    // With a single rule left, the stored match type in the type column is 0, whatever the hidden
    // match combo still says.
    QCOMPARE(countOf(QString("SELECT type FROM smartcollections WHERE id=%1")
                         .arg(added.first().first().toInt())),
             0);
}

void TestSmartSelectionDialog::refusedValues_data()
{
    // The valid first row makes sure that only the bad value in the second row causes the refusal.
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("value");
    QTest::newRow("empty text") << 11 << "";
    // Invalid GPS texts: a single part, an extra part, words, an unknown hemisphere letter, parts
    // in the wrong order and a word in place of a number.
    QTest::newRow("gps without comma") << 18 << latitudeText(85500000);
    QTest::newRow("gps with two commas") << 18 << gpsText(85500000, 110880000) + ", x";
    QTest::newRow("gps words") << 18 << "here, there";
    QTest::newRow("gps wrong hemisphere") << 19 << latitudeText(85500000) + ", X 4 48.0000";
    QTest::newRow("gps swapped") << 19 << longitudeText(110880000) + ", " + latitudeText(85500000);
    QTest::newRow("gps stray word") << 18 << "N ab 30.0000, E 4 48.0000";
}

void TestSmartSelectionDialog::refusedValues()
{
    QFETCH(int, field);
    QFETCH(QString, value);

    kvSmartSelectionDialog dialog;
    QSignalSpy added(&dialog, &kvSmartSelectionDialog::addedSmartSelection);
    // Counted first, so the check shows that no collection row was added.
    const int before = countOf("SELECT COUNT(*) FROM smartcollections");
    runWithOk(&dialog, [&](const Form &form) {
        form.name->setText("Refused");
        form.setRule(0, 11, 0, "Amsterdam");
        form.add(0)->click();
        form.setRule(1, field, 0, value);
    });
    // The refusal is silent; no prompt is recorded.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(added.count(), 0);
    QVERIFY(m_prompts.isEmpty());
    QCOMPARE(countOf("SELECT COUNT(*) FROM smartcollections"), before);
    // The fresh library has no filter rows, so a count of 0 shows that none was written.
    QCOMPARE(countOf("SELECT COUNT(*) FROM smartfilters"), 0);
    // The rows stay as they were for the user to mend.
    Form form(&dialog);
    QCOMPARE(form.list->count(), 2);
    QCOMPARE(qobject_cast<QLineEdit *>(form.editor(1))->text(), value);
}

void TestSmartSelectionDialog::blankNameKeepsOkDisabled()
{
    kvSmartSelectionDialog dialog;
    Form form(&dialog);
    QSignalSpy added(&dialog, &kvSmartSelectionDialog::addedSmartSelection);
    form.name->setText("x");
    QVERIFY(form.ok->isEnabled());
    // A name of only spaces counts as blank.
    form.name->setText("   ");
    QVERIFY(!form.ok->isEnabled());
    // Calling the save slot directly with a blank name still stores nothing; the library starts
    // with one collection.
    dialog.saveSmartCollection();
    QCOMPARE(added.count(), 0);
    QCOMPARE(countOf("SELECT COUNT(*) FROM smartcollections"), 1);
    // Surrounding spaces are allowed when something else is there.
    form.name->setText(" a ");
    QVERIFY(form.ok->isEnabled());
}

void TestSmartSelectionDialog::duplicateNameIsRefused()
{
    kvSmartSelectionDialog dialog;
    QSignalSpy added(&dialog, &kvSmartSelectionDialog::addedSmartSelection);
    // Names are compared case-sensitively: "Work" is refused below while "work" is accepted.
    dialog.setFolderNames({"Trips", "Work"});
    runWithOk(&dialog, [](const Form &form) {
        form.name->setText("Work");
        form.setRule(0, 11, 0, "Amsterdam");
    });
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(added.count(), 0);
    // One information prompt that names the clashing folder.
    QCOMPARE(m_prompts.size(), 1);
    QCOMPARE(m_prompts.first().text,
             QString("There already is a folder with the name: \"Work\".\nPlease use a name "
                     "that doesn't exist yet."));
    QCOMPARE(m_prompts.first().icon, QMessageBox::Information);
    QCOMPARE(countOf("SELECT COUNT(*) FROM smartcollections"), 1);

    // Another name then goes through from the same dialog.
    Form form(&dialog);
    form.name->setText("work");
    form.ok->click();
    QCOMPARE(added.count(), 1);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestSmartSelectionDialog::editingKeepsIdAndKind()
{
    QSqlDatabase db = QSqlDatabase::database();
    // kvSmartFilter takes column, operator code, operator type and value, in the order storedRules
    // reads them.
    const QList<kvSmartFilter> rules = {kvSmartFilter("locationfrom", 1, 1, "Amster"),
                                        kvSmartFilter("number", 12, 2, "2")};
    // Id 0 marks a new collection; addSmartCollection returns the stored id.
    const int id = addSmartCollection(kvCollectionInfo(0, "Mine", rules, 1), db);
    QVERIFY(id > 0);
    const kvCollectionInfo folder = loadSmartCollection(id, db);

    kvSmartSelectionDialog dialog(folder);
    Form form(&dialog);
    QCOMPARE(dialog.windowTitle(), QString("Edit Smart MileageLog folder"));
    // The dialog keeps the folder's id, so saving updates that row instead of adding one.
    QCOMPARE(dialog.collection.id(), id);
    QCOMPARE(form.name->text(), QString("Mine"));
    QVERIFY(form.ok->isEnabled());
    QCOMPARE(form.list->count(), 2);
    QVERIFY(form.matchLineShown());
    // The stored match type 1 restores "any" in the match combo.
    QCOMPARE(form.match->currentIndex(), 1);
    QCOMPARE(form.field(0)->currentText(), QString("From city"));
    QCOMPARE(form.op(0)->currentText(), QString("contains"));
    QCOMPARE(qobject_cast<QLineEdit *>(form.editor(0))->text(), QString("Amster"));
    QCOMPARE(form.field(1)->currentText(), QString("Trip #"));
    QCOMPARE(form.op(1)->currentText(), QString("is greater than"));
    QVERIFY(form.remove(0)->isEnabled());

    QSignalSpy added(&dialog, &kvSmartSelectionDialog::addedSmartSelection);
    QSignalSpy updated(&dialog, &kvSmartSelectionDialog::updatedSmartSelection);
    // The folder's own name "Mine" is not in the list, so keeping it is no clash.
    dialog.setFolderNames({"Work"});
    form.ok->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(m_prompts.isEmpty());
    QCOMPARE(added.count(), 0);
    // Saving an edited folder emits only the update signal, with the same id.
    QCOMPARE(updated.count(), 1);
    QCOMPARE(updated.first().first().toInt(), id);
    // Still two collections: the one from the built library and this one.
    QCOMPARE(countOf("SELECT COUNT(*) FROM smartcollections"), 2);
    QCOMPARE(storedRules(id), (QList<QStringList>{{"locationfrom", "1", "1", "Amster", "0"},
                                                  {"number", "12", "2", "2", "1"}}));

    // A changed name and match type are written to the same row.
    kvSmartSelectionDialog again(loadSmartCollection(id, db));
    Form second(&again);
    second.name->setText("Renamed");
    second.match->setCurrentIndex(0);
    second.remove(0)->click();
    second.ok->click();
    const kvCollectionInfo stored = loadSmartCollection(id, db);
    QCOMPARE(stored.id(), id);
    QCOMPARE(stored.kind(), int(kvCollectionInfo::SmartFolder));
    QCOMPARE(stored.name(), QString("Renamed"));
    QCOMPARE(stored.matchType(), 0);
    // The remaining rule is re-indexed from 1 to 0.
    QCOMPARE(storedRules(id), (QList<QStringList>{{"number", "12", "2", "2", "0"}}));
    QCOMPARE(idsWhere(stored.sqlFilter()), idsWhere("number > 2"));
}

void TestSmartSelectionDialog::storedRuleEditorsShowTheirValues()
{
    // This folder is built in memory only and never stored.
    const QList<kvSmartFilter> rules = {
        kvSmartFilter("date", 14, 3, "20240315"),
        kvSmartFilter("starttime", 7, 4, "073012"),
        kvSmartFilter("duration", 13, 2, "013000"),
        kvSmartFilter("type", 4, 5, "3"),
        kvSmartFilter("stopgps", 3, 6, "110880005:85600000"),
        kvSmartFilter("zipto", 12, 7, "3011"),
        kvSmartFilter("startkm", 99, 2, "1000"), // unknown operator: the first one is shown
    };
    kvSmartSelectionDialog dialog(kvCollectionInfo(7, "Stored", rules, 0));
    Form form(&dialog);
    QCOMPARE(form.list->count(), rules.size());
    // Date operator code 14 shows "on or before", duration 13 shows "less than", type 4 shows "is
    // not" and zipto 12 shows "greater than".
    QCOMPARE(qobject_cast<QDateEdit *>(form.editor(0))->date(), QDate(2024, 3, 15));
    QCOMPARE(form.op(0)->currentText(), QString("is on or before"));
    QCOMPARE(qobject_cast<QTimeEdit *>(form.editor(1))->time(), QTime(7, 30, 12));
    QCOMPARE(qobject_cast<QTimeEdit *>(form.editor(2))->time(), QTime(1, 30));
    QCOMPARE(form.op(2)->currentText(), QString("is less than"));
    QCOMPARE(qobject_cast<QComboBox *>(form.editor(3))->currentText(), QString("Commute"));
    QCOMPARE(form.op(3)->currentText(), QString("is not"));
    // The stored "longitude:latitude" value is shown as the latitude-first text.
    QCOMPARE(qobject_cast<QLineEdit *>(form.editor(4))->text(), gpsText(85600000, 110880005));
    QCOMPARE(form.op(5)->currentText(), QString("is greater than"));
    QCOMPARE(form.field(6)->currentText(), QString("Start (km)"));
    QCOMPARE(form.op(6)->currentIndex(), 0);
    QCOMPARE(qobject_cast<QLineEdit *>(form.editor(6))->text(), QString("1000"));
    // Each row reads back as it was stored.
    for (int i = 0; i < rules.size() - 1; ++i) {
        const kvSmartFilter &rule = rules.at(i);
        QCOMPARE(dialog
                     .ruleValueText(form.row(i)->layout()->itemAt(2), rule.column(),
                                    rule.operatorType().toInt())
                     .toString(),
                 rule.value());
    }
}

void TestSmartSelectionDialog::unknownRulesAreKept()
{
    QSqlDatabase db = QSqlDatabase::database();
    // An unknown column, an unknown operator type 9 and a date column with a text type 1 are each
    // kept as a plain-text label; only locationfrom gets editors.
    const QList<kvSmartFilter> rules = {
        kvSmartFilter("altitude", 3, 2, "12"), kvSmartFilter("locationfrom", 3, 1, "Amsterdam"),
        kvSmartFilter("date", 3, 9, "x"), kvSmartFilter("date", 3, 1, "20240101")};
    const int id = addSmartCollection(kvCollectionInfo(0, "Odd", rules, 1), db);
    QVERIFY(id > 0);

    kvSmartSelectionDialog dialog(loadSmartCollection(id, db));
    Form form(&dialog);
    QCOMPARE(form.list->count(), 4);
    const auto labels = dialog.findChildren<QLabel *>("plainRule");
    QCOMPARE(labels.size(), 3);
    QVERIFY(labels.first()->text().contains("altitude"));
    // The one editable row is index 1.
    QCOMPARE(form.field(1)->currentText(), QString("From city"));

    QSignalSpy updated(&dialog, &kvSmartSelectionDialog::updatedSmartSelection);
    // The new row at index 2 is set to field 1 (Trip #) with operator 0, which is stored as
    // operator code 3.
    form.add(1)->click(); // a new date rule below "From city"
    form.setRule(2, 1, 0, "4");
    form.ok->click();
    QCOMPARE(updated.count(), 1);
    // Kept rules are written back verbatim in row order, and all five are re-indexed 0 to 4.
    QCOMPARE(storedRules(id), (QList<QStringList>{{"altitude", "3", "2", "12", "0"},
                                                  {"locationfrom", "3", "1", "Amsterdam", "1"},
                                                  {"number", "3", "2", "4", "2"},
                                                  {"date", "3", "9", "x", "3"},
                                                  {"date", "3", "1", "20240101", "4"}}));

    // Removing a kept rule drops it.
    kvSmartSelectionDialog again(loadSmartCollection(id, db));
    Form second(&again);
    // Row 0 holds the altitude label, and removing it leaves four rules.
    second.remove(0)->click();
    second.ok->click();
    QCOMPARE(storedRules(id).size(), 4);
    QCOMPARE(storedRules(id).first().first(), QString("locationfrom"));
}

void TestSmartSelectionDialog::keptRuleShownAsText_data()
{
    // %1 in a column or value is replaced with the watch's probe image before the rule is stored.
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("valueType");
    QTest::addColumn<QString>("value");
    QTest::newRow("unknown field") << "altitude %1" << 2 << "12";
    QTest::newRow("value of an unknown type") << "date" << 9 << "x %1";
}

void TestSmartSelectionDialog::keptRuleShownAsText()
{
    QFETCH(QString, column);
    QFETCH(int, valueType);
    QFETCH(QString, value);
    // The watch lists files it saw opened; the test expects none when the rule is shown.
    kvtest::OpenWatch watch;
    QVERIFY(watch.isValid());
    // A library from anyone holds a rule the editor keeps as stored, naming a local picture.
    column.replace("%1", watch.probeImage());
    value.replace("%1", watch.probeImage());
    QSqlDatabase db = QSqlDatabase::database();
    // The rows are inserted with raw SQL, not through addSmartCollection, so any column text and
    // value type can be stored.
    QVERIFY(kvtest::execOnFile(
        db.databaseName(),
        {"INSERT INTO smartcollections (id, name, type) VALUES (90, 'Odd', 0)",
         QStringLiteral("INSERT INTO smartfilters VALUES (90, '%1', 3, %2, '%3', 0)")
             .arg(column, QString::number(valueType), value)}));

    kvSmartSelectionDialog dialog(loadSmartCollection(90, db));
    // Shown and exposed, so the label is really laid out and painted.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *label = dialog.findChild<QLabel *>("plainRule");
    QVERIFY(label);
    const QString shown = label->text();
    QVERIFY(shown.contains(column) && shown.contains(value));
    // paintAsShown renders the dialog under a name that carries the data tag.
    kvtest::paintAsShown(&dialog, QStringLiteral("keptrule-%1").arg(QTest::currentDataTag()));
    QCOMPARE(watch.opened(), QStringList());
    // The user reads the characters, the tag among them.
    QCOMPARE(kvtest::shownText(label), shown);

    // Hovering shows the same characters in the tooltip.
    const QPoint centre = label->rect().center();
    // A synthetic ToolTip help event at the label's centre, with its global position, triggers the
    // label's tooltip; QTRY_VERIFY waits until it appears.
    QHelpEvent hover(QEvent::ToolTip, centre, label->mapToGlobal(centre));
    QCoreApplication::sendEvent(label, &hover);
    QTRY_VERIFY(QToolTip::isVisible());
    QWidget *tip = nullptr;
    // The tooltip is a top-level widget of Qt's private class QTipLabel, found by class name.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->inherits("QTipLabel") && w->isVisible())
            tip = w;
    }
    QVERIFY(tip);
    kvtest::paintAsShown(tip, QStringLiteral("keptrule-tooltip-%1").arg(QTest::currentDataTag()));
    QCOMPARE(watch.opened(), QStringList());
    QCOMPARE(kvtest::shownText(tip), shown);
    // Hiding the tip keeps it from carrying over into the next test.
    QToolTip::hideText();
}

void TestSmartSelectionDialog::storeFailureIsTold_data()
{
    QTest::addColumn<bool>("editing");
    QTest::newRow("new") << false;
    QTest::newRow("edited") << true;
}

void TestSmartSelectionDialog::storeFailureIsTold()
{
    QFETCH(bool, editing);
    QSqlDatabase db = QSqlDatabase::database();
    // An existing folder is edited in the "edited" row and left alone in the "new" row.
    const int id = addSmartCollection(
        kvCollectionInfo(0, "Before", {kvSmartFilter("number", 3, 2, "1")}, 0), db);
    QVERIFY(id > 0);
    QSqlQuery trigger(db);
    // The trigger aborts every insert into smartfilters, so storing rules fails for both new and
    // edited folders.
    QVERIFY(trigger.exec("CREATE TRIGGER refuse BEFORE INSERT ON smartfilters "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END"));

    kvSmartSelectionDialog *dialog = editing
                                         ? new kvSmartSelectionDialog(loadSmartCollection(id, db))
                                         : new kvSmartSelectionDialog;
    // The unique_ptr deletes the dialog at the end, even if a check fails early.
    std::unique_ptr<kvSmartSelectionDialog> owner(dialog);
    QSignalSpy added(dialog, &kvSmartSelectionDialog::addedSmartSelection);
    QSignalSpy updated(dialog, &kvSmartSelectionDialog::updatedSmartSelection);
    const int result = runWithOk(dialog, [](const Form &form) {
        form.name->setText("After");
        form.setRule(0, 11, 0, "Amsterdam");
    });
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(added.count(), 0);
    QCOMPARE(updated.count(), 0);
    QCOMPARE(m_prompts.size(), 1);
    // One warning prompt names the folder that could not be saved.
    QCOMPARE(m_prompts.first().icon, QMessageBox::Warning);
    QVERIFY(m_prompts.first().text.contains("\"After\" could not be saved"));
    // Nothing of the attempt is stored.
    QCOMPARE(countOf("SELECT COUNT(*) FROM smartcollections"), 2);
    // The edited folder keeps its old name and rule, so the failed rewrite left nothing changed.
    QCOMPARE(loadSmartCollection(id, db).name(), QString("Before"));
    QCOMPARE(storedRules(id), (QList<QStringList>{{"number", "3", "2", "1", "0"}}));

    // Once the library takes it again, the same dialog stores it.
    QVERIFY(trigger.exec("DROP TRIGGER refuse"));
    Form(dialog).ok->click();
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    // New folders emit added and edited ones emit updated, one of them once.
    QCOMPARE(added.count() + updated.count(), 1);
}

void TestSmartSelectionDialog::milesRoundTrip()
{
    // Switches the library to miles; reload makes kvUnits read the setting.
    QSettings().setValue("defaultMetric", "Miles");
    kvUnits::reload();
    QVERIFY(kvUnits::miles());

    kvSmartSelectionDialog dialog;
    QSignalSpy added(&dialog, &kvSmartSelectionDialog::addedSmartSelection);
    runWithOk(&dialog, [](const Form &form) {
        QCOMPARE(form.field(0)->itemText(6), QString("Start (mi)"));
        QCOMPARE(form.field(0)->itemText(7), QString("End (mi)"));
        form.name->setText("Miles");
        // Field 8 is distance and field 6 is start; operator 2 is greater than and operator 3 is
        // less than.
        form.setRule(0, 8, 2, "20"); // distance greater than 20 mi
        form.add(0)->click();
        form.setRule(1, 6, 3, "628"); // start less than 628 mi
        form.add(1)->click();
        form.setRule(2, 1, 2, "1"); // a trip number stays as typed
    });
    QCOMPARE(added.count(), 1);
    const int id = added.first().first().toInt();
    const QList<QStringList> rules = storedRules(id);
    QCOMPARE(rules.size(), 3);
    // Distances are stored in km: 20 mi times 1.609344 gives 32.18688, and 628 mi gives
    // 1010.668032, as in the condition below. A trip number is not a distance and is stored as
    // typed.
    QCOMPARE(rules.at(0).at(3).toDouble(), 20 * kvUnits::kmPerMile);
    QCOMPARE(rules.at(1).at(3).toDouble(), 628 * kvUnits::kmPerMile);
    QCOMPARE(rules.at(2).at(3), QString("1"));
    const kvCollectionInfo stored = loadSmartCollection(id, QSqlDatabase::database());
    QCOMPARE(idsWhere(stored.sqlFilter()),
             idsWhere("distance > 32.18688 AND startkm < 1010.668032 AND number > 1"));
    QCOMPARE(idsWhere(stored.sqlFilter()).size(), 4);

    // Shown again in miles; saved unchanged, the stored km stay exactly as they were.
    QSqlQuery exact(QSqlDatabase::database());
    // The start rule is set straight to '20' km, a value that is not a whole number of miles.
    QVERIFY(exact.exec(
        QString("UPDATE smartfilters SET value='20' WHERE id=%1 AND \"index\"=1").arg(id)));
    kvSmartSelectionDialog edit(loadSmartCollection(id, QSqlDatabase::database()));
    Form form(&edit);
    // The distance rule's 32.18688 km is shown as 20 mi, and the 20 km start is shown as 20 /
    // 1.609344 to 12 significant digits.
    QCOMPARE(qobject_cast<QLineEdit *>(form.editor(0))->text(), QString("20"));
    QCOMPARE(qobject_cast<QLineEdit *>(form.editor(1))->text(),
             QString::number(20 / kvUnits::kmPerMile, 'g', 12));
    QCOMPARE(qobject_cast<QLineEdit *>(form.editor(2))->text(), QString("1"));
    // Saving without edits keeps "20" exactly instead of converting the shown miles back into a
    // rounded km value.
    form.ok->click();
    QCOMPARE(storedRules(id).at(1).at(3), QString("20"));
    QCOMPARE(storedRules(id).at(0), rules.at(0));
}

void TestSmartSelectionDialog::cancelWritesNothing()
{
    kvSmartSelectionDialog dialog;
    QSignalSpy added(&dialog, &kvSmartSelectionDialog::addedSmartSelection);
    // This runner fills the form and clicks Cancel instead of Ok.
    kvprompt::setDialogRunner([](QDialog *d) {
        Form form(qobject_cast<kvSmartSelectionDialog *>(d));
        form.name->setText("Never");
        form.setRule(0, 11, 0, "Amsterdam");
        form.cancel->click();
        return d->result();
    });
    QCOMPARE(kvprompt::runDialog(&dialog), int(QDialog::Rejected));
    QCOMPARE(added.count(), 0);
    // Still only the library's one collection.
    QCOMPARE(countOf("SELECT COUNT(*) FROM smartcollections"), 1);
}

void TestSmartSelectionDialog::rendersUnclipped()
{
    // A text rule, a GPS rule and a kept unknown rule give the widest rows.
    const QList<kvSmartFilter> rules = {kvSmartFilter("locationfrom", 1, 1, "Amsterdam"),
                                        kvSmartFilter("stopgps", 3, 6, "110880005:85600000"),
                                        kvSmartFilter("altitude", 3, 2, "12")};
    kvSmartSelectionDialog dialog(kvCollectionInfo(3, "Commute to work", rules, 1));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    Form form(&dialog);
    // Every row fits the list without a horizontal scroll bar.
    for (int i = 0; i < form.list->count(); ++i) {
        QWidget *row = form.row(i);
        // Each row's widgets must end inside the list's viewport; the row number is the failure
        // message.
        QVERIFY2(row->childrenRect().right() < form.list->viewport()->width(),
                 qPrintable(QString::number(i)));
    }
    const QImage image = dialog.grab().toImage();
    // The grabbed image has the dialog's fixed size.
    QCOMPARE(image.size(), QSize(644, 361));
    // Screenshots of this dialog and of a new one are saved only when KV_SCREENSHOT_DIR is set.
    const QString shots = qEnvironmentVariable("KV_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        QVERIFY(image.save(QDir(shots).filePath("smartselectiondialog.png")));
        kvSmartSelectionDialog fresh;
        fresh.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fresh));
        QVERIFY(fresh.grab().save(QDir(shots).filePath("smartselectiondialog-new.png")));
    }
}

// The .moc include below supplies the meta-object code for the Q_OBJECT test class declared in
// this file.
KV_TEST_MAIN(TestSmartSelectionDialog)
#include "tst_kvsmartselectiondialog.moc"
