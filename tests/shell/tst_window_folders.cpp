// Folders in the main window over temporary libraries: automatic names, the rule editor of
// smart folders, removal, trips dropped on a folder, the context menus and renaming a folder
// in place.
#include "library/devicecoordinates.h"
#include "library/kvcollections.h"
#include "library/kvdatabase.h"
#include "library/kvimportrecords.h"
#include "library/kvprompt.h"
#include "library/kvunits.h"
#include "shell/korvanedesktop.h"
#include "shell/kvcollectionwidget.h"
#include "shell/kvcollectionwidgetselection.h"
#include "support/filledlibrary.h"
#include "support/folderentry.h"
#include "support/importhold.h"
#include "support/kvtestmain.h"
#include "support/librarybuilder.h"
#include "support/lockingprogram.h"
#include "support/tripedits.h"
#include "support/windowsetup.h"
#include "support/windowtexts.h"
#include "views/focusawarelineedit.h"
#include "views/kvcollectionlabel.h"
#include "views/kvmileagelogproxymodel.h"
#include "views/kvmileagelogview.h"
#include "views/kvsmartselectiondialog.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDrag>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStackedLayout>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Subclass of the main window whose using-declarations make the protected members below public, so
// the checks can reach the folder list, the pages, the actions and the inline name editor
// directly.
class Window : public KorvaneDesktop
{
public:
    // Built without a parent and with kvtest::simulatedWindowSetup() as its second argument. Each
    // test function builds its own window, so no state carries over between functions through it.
    Window()
        : KorvaneDesktop(nullptr, kvtest::simulatedWindowSetup())
    {}
    using KorvaneDesktop::currentListItem;
    using KorvaneDesktop::cutAction;
    using KorvaneDesktop::editedFolderItem;
    using KorvaneDesktop::folderCaption;
    using KorvaneDesktop::folderList;
    using KorvaneDesktop::folderNameEditor;
    using KorvaneDesktop::folderViews;
    using KorvaneDesktop::footerText;
    using KorvaneDesktop::libraryInfo;
    using KorvaneDesktop::libraryList;
    using KorvaneDesktop::mileageLogEntry;
    using KorvaneDesktop::mileageLogView;
    using KorvaneDesktop::newFolderAction;
    using KorvaneDesktop::newSmartFolderAction;
    using KorvaneDesktop::pasteAction;
    using KorvaneDesktop::searchField;
    using KorvaneDesktop::selectedListItem;

    // Looks up the folder list's entry with this name through kvtest::folderEntry. viewOf treats a
    // null result as "no such entry".
    QListWidgetItem *entry(const QString &name) const
    {
        return kvtest::folderEntry(folderList, name);
    }
    // Names in the order the folder list shows them, which the checks compare with insertion
    // order: plain folders first, then smart folders.
    QStringList entryNames() const { return kvtest::folderEntryNames(folderList); }
    // The static_cast relies on every entry of folderList being a kvCollectionWidgetItem. A
    // missing entry gives nullptr rather than a crash, so QVERIFY(window.viewOf(...)) can check
    // whether a folder exists.
    kvMileagelogView *viewOf(const QString &name) const
    {
        auto *item = static_cast<kvCollectionWidgetItem *>(entry(name));
        return item ? item->view() : nullptr;
    }
    // The page-stack widget on top. Checks compare it with a folder's view or with mileageLogView
    // to tell which page the window shows.
    QWidget *shownPage() const { return pageStack()->currentWidget(); }
    // Sends a real left click to the centre of the entry's rectangle on the list's viewport, so
    // the list's own mouse handling runs rather than a plain setCurrentItem. The item must belong
    // to a list, and that list must be shown for the rectangle to be hit.
    void click(QListWidgetItem *item)
    {
        QListWidget *list = item->listWidget();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(item).center());
    }
};

// Trip ids shown by a view, ascending.
// The folder's trips as its page shows them, or as print and export read them while it is not
// shown (which brings them up to date first).
QList<int> shownIds(const kvMileagelogView *view)
{
    // Column 0 under EditRole holds the trip id. Reading through the proxy model gives only the
    // rows the view lets through.
    QList<int> ids;
    const QAbstractItemModel *model = view->proxyModel();
    for (int r = 0; r < model->rowCount(); ++r)
        ids << model->index(r, 0).data(Qt::EditRole).toInt();
    // Sorted so the result can be compared directly with idsWhere, which orders by id, whatever
    // sort the view uses.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The condition is pasted into the SQL text as given: either a literal from the checks or a smart
// folder's stored sqlFilter. This lets a folder's view be compared with what its own filter
// selects.
QList<int> idsWhere(const QString &condition)
{
    QList<int> ids;
    QSqlQuery query(QSqlDatabase::database());
    // If the statement fails, the warning names the condition and the loop below finds no rows, so
    // the caller gets an empty list.
    if (!query.exec(QStringLiteral("SELECT id FROM records WHERE ") + condition +
                    QStringLiteral(" ORDER BY id")))
        qWarning("query failed: %s", qPrintable(condition));
    while (query.next())
        ids << query.value(0).toInt();
    return ids;
}

// Each stored membership as "folder:notes of its trip", the notes empty for an imported trip
// and "<no trip>" for a membership that names no trip.
QStringList storedMembers(const QString &path)
{
    // Reads the file itself through kvtest::rowsOnFile, so it is called only after libraryClose
    // and sees only what reached the disk. The LEFT JOIN keeps a membership whose id matches no
    // row in records and reports it as "<no trip>".
    return kvtest::rowsOnFile(
        path, QStringLiteral("SELECT c.name, CASE WHEN r.id IS NULL THEN '<no trip>' ELSE "
                             "r.remarks END FROM collections_records m JOIN collections c ON "
                             "c.id = m.collectionid LEFT JOIN records r ON r.id = m.id "
                             "ORDER BY m.id"));
}

// The table name is inserted with arg(). Ordering by id yields creation order, so a new folder
// shows up last in the expected lists.
QStringList storedNames(const QString &table)
{
    QStringList names;
    QSqlQuery query(QStringLiteral("SELECT name FROM %1 ORDER BY id").arg(table),
                    QSqlDatabase::database());
    while (query.next())
        names << query.value(0).toString();
    return names;
}

// Twelve trips (ids 100, 103, ... 133) whose values differ per trip.
const QStringList Variety = {
    QStringLiteral("UPDATE records SET distance = 10 + sortid * 5"),
    QStringLiteral("UPDATE records SET zipfrom = CASE WHEN sortid % 2 THEN '1011AB' ELSE "
                   "'3500XY' END"),
    QStringLiteral("UPDATE records SET remarks = 'Remark ' || sortid"),
    QStringLiteral("DELETE FROM smartcollections"),
};

// The rule editor's widgets as a user reaches them.
struct RuleForm
{
    // Finds the editor's widgets by object name. Every helper below dereferences these pointers,
    // so the dialog must contain all four widgets.
    explicit RuleForm(QDialog *d)
        : dialog(d)
        , list(d->findChild<QListWidget *>(QStringLiteral("lw")))
        , name(d->findChild<QLineEdit *>(QStringLiteral("selectionName")))
        , match(d->findChild<QComboBox *>(QStringLiteral("comboBox")))
        , ok(d->findChild<QPushButton *>(QStringLiteral("pushButton_2")))
    {}
    // The widget placed into list row i with setItemWidget. It holds one rule: field box, operator
    // box and a value container, in that layout order.
    QWidget *row(int i) const { return list->itemWidget(list->item(i)); }
    // Position 0 is the field box and 1 the operator box. A widget at that position that is not a
    // QComboBox yields nullptr.
    QComboBox *combo(int i, int position) const
    {
        return qobject_cast<QComboBox *>(row(i)->layout()->itemAt(position)->widget());
    }
    // Clicks each button in row `after` whose object name starts with btnAdd. setRule(i) after
    // addRow(i - 1) relies on the new row landing right after it, at index i.
    void addRow(int after) const
    {
        for (auto *button : row(after)->findChildren<QPushButton *>()) {
            if (button->objectName().startsWith(QLatin1String("btnAdd")))
                button->click();
        }
    }
    // Field and operator by their shown texts; the value as a user would enter it.
    void setRule(int i, const QString &field, const QString &op, const QString &value) const
    {
        // findText returns -1 for an unknown text, and setCurrentIndex(-1) clears the box. The
        // QVERIFY2 catches that, but a failure returns only from setRule, not from the calling
        // test.
        combo(i, 0)->setCurrentIndex(combo(i, 0)->findText(field));
        QVERIFY2(combo(i, 0)->currentText() == field, qPrintable(field));
        combo(i, 1)->setCurrentIndex(combo(i, 1)->findText(op));
        QVERIFY2(combo(i, 1)->currentText() == op, qPrintable(op));
        // The value editor sits first in the container at position 2. Its type follows the chosen
        // field and operator, which is why both are set before it is looked up.
        QWidget *container = row(i)->layout()->itemAt(2)->widget();
        QWidget *editor = container->layout()->itemAt(0)->widget();
        // Each editor reads the value in its own form. Time is hhmmss, so "073005" becomes
        // 07:30:05. Date is yyyyMMdd. A combo box takes the value as an index, so "2" picks its
        // third item. A line edit takes the text. Any other editor leaves the value unused.
        if (auto *time = qobject_cast<QTimeEdit *>(editor))
            time->setTime(QTime::fromString(value, QStringLiteral("hhmmss")));
        else if (auto *date = qobject_cast<QDateEdit *>(editor))
            date->setDate(QDate::fromString(value, QStringLiteral("yyyyMMdd")));
        else if (auto *box = qobject_cast<QComboBox *>(editor))
            box->setCurrentIndex(value.toInt());
        else if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->setText(value);
    }
    // The dialog owns these widgets, so a RuleForm is valid only while the runner is handling that
    // dialog.
    QDialog *dialog;
    QListWidget *list;
    QLineEdit *name;
    QComboBox *match;
    QPushButton *ok;
};

// One rule row as setRule takes it: the shown field text, the shown operator text, and the value
// in the editor's own form.
struct Rule
{
    QString field;
    QString op;
    QString value;
};

} // namespace

// Lets QList<Rule> be a QFETCH column type. initTestCase also registers it with qRegisterMetaType.
Q_DECLARE_METATYPE(QList<Rule>)

class TestWindowFolders : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs these private slots in declaration order. Each X_data slot feeds the rows of X,
    // and init and cleanup wrap every test function.
    void initTestCase();
    void init();
    void cleanup();

    void automaticNames_data();
    void automaticNames();
    void addingKeepsShownPage();
    void foldersListedAndSized();

    void smartFolderFromRules_data();
    void smartFolderFromRules();
    void smartFolderStoreFailure();
    void smartFolderNameTaken_data();
    void smartFolderNameTaken();
    void editingSmartFolderKeepsIt();
    void smartFolderInMiles();

    void removeShownFolder_data();
    void removeShownFolder();
    void contextMenuShowsPage();
    void refusedStoreIsTold_data();
    void refusedStoreIsTold();

    void dropShowsTripsAtOnce_data();
    void dropShowsTripsAtOnce();
    void noDropFrameOnLibraryEntries();
    void tripTakenOutOfShownFolder();
    void newTripDroppedBeforeSaving_data();
    void newTripDroppedBeforeSaving();
    void newTripNotDraggedWhileImporting();

    void renameEnds_data();
    void renameEnds();
    void renameRefused_data();
    void renameRefused();
    void renameSmartFolderKeepsRules();
    void renameEditorWidth();
    void renameFromContextMenu();

    void changeWhileAReaderHoldsTheFile_data();
    void changeWhileAReaderHoldsTheFile();

private:
    // A library with the Variety trips, plain folders and smart folders by name; opened.
    bool openLibrary(Window &window, const QStringList &folders,
                     const QStringList &smartFolders = {});
    // Installs the dialog runner used for the next rule-editor dialog the window opens. `fill`
    // sets the widgets before Ok is pressed.
    void runRuleEditor(const std::function<void(const RuleForm &)> &fill);
    // An empty library with the folder "Work"; the file dialog answers with a one-trip log.
    QString emptyLibraryWithWorkFolder();

    // Holds every library and log file of the run. Because it lives as long as the object, m_file
    // keeps the numbered file names unique across test functions.
    QTemporaryDir m_dir;
    int m_file = 0;
    // Every prompt the answerer was asked, in order. init empties it, so counts and first()/last()
    // refer to the current test only.
    QList<kvPromptRequest> m_asked;
    // How many dialogs the installed runner has handled. Checks use it to prove the rule editor
    // really opened.
    int m_dialogs = 0;
};

void TestWindowFolders::initTestCase()
{
    // openLibrary and emptyLibraryWithWorkFolder put their files into m_dir, so nothing can run
    // without it.
    QVERIFY(m_dir.isValid());
    qRegisterMetaType<QList<Rule>>();
}

void TestWindowFolders::init()
{
    // Clearing the settings first means a value one test sets, such as defaultMetric in
    // smartFolderInMiles, does not reach the next test.
    QSettings settings;
    settings.clear();
    settings.setValue(QStringLiteral("korvanedevice_firststartup"), true);
    // Reloaded after the clear, so the unit setting the window reads matches the cleared settings.
    kvUnits::reload();
    m_asked.clear();
    m_dialogs = 0;
    // The default answer is button 0. removeShownFolder relies on that being the cancel of its
    // confirmation; tests that must confirm install an answerer returning 1.
    kvprompt::setAnswerer([this](const kvPromptRequest &request) {
        m_asked << request;
        return 0;
    });
}

void TestWindowFolders::cleanup()
{
    // All three hooks are reset. The runner in changeWhileAReaderHoldsTheFile captures locals by
    // reference, and without this reset a later dialog would call into a finished function's
    // frame.
    kvprompt::setAnswerer({});
    kvprompt::setDialogRunner({});
    kvprompt::setFileDialogAnswerer({});
}

bool TestWindowFolders::openLibrary(Window &window, const QStringList &folders,
                                    const QStringList &smartFolders)
{
    // Pre-increment gives lib1.kvdl, lib2.kvdl and so on. foldersListedAndSized opens two
    // libraries in one window, and each gets its own file.
    const QString path = m_dir.filePath(QStringLiteral("lib%1.kvdl").arg(++m_file));
    // Each step's failure turns into false, which the callers check with QVERIFY. The pair {12, 0}
    // is passed to kvtest::buildLibrary as it stands.
    if (!kvtest::buildLibrary(path, kvdb::SchemaVersion, {12, 0}) ||
        !kvtest::execOnFile(path, Variety))
        return false;
    // Names are pasted into the SQL between single quotes, so they must not contain a quote. Smart
    // folders get only a name and type 0, with no rules. Plain folders are inserted before smart
    // folders, giving the id order the lists are compared against.
    QStringList statements;
    for (const QString &name : folders)
        statements << QStringLiteral("INSERT INTO collections (name) VALUES ('%1')").arg(name);
    for (const QString &name : smartFolders)
        statements << QStringLiteral("INSERT INTO smartcollections (name, type) VALUES ('%1', 0)")
                          .arg(name);
    // With no folders the statement list is empty and execOnFile is not called at all.
    if (!statements.isEmpty() && !kvtest::execOnFile(path, statements))
        return false;
    return window.libraryOpen(path);
}

QString TestWindowFolders::emptyLibraryWithWorkFolder()
{
    // The library and its log share the counter value, so lib3.kvdl goes with log3.bin.
    const QString path = m_dir.filePath(QStringLiteral("lib%1.kvdl").arg(++m_file));
    const QString logFile =
        kvtest::writeOneTripKeyLog(m_dir.filePath(QStringLiteral("log%1.bin").arg(m_file)));
    // An empty string tells the caller that the library or the log could not be written. The
    // callers check for it with QVERIFY(!path.isEmpty()).
    if (!kvtest::buildFilledLibrary(path, {}, {}, {{QStringLiteral("Work"), {}}}) ||
        logFile.isEmpty())
        return QString();
    // Every file dialog now answers with the log's path, so importMileageLogFile opens that file
    // with no user involved. cleanup removes this answerer.
    kvprompt::setFileDialogAnswerer([logFile](const kvFileDialogRequest &) { return logFile; });
    return path;
}

void TestWindowFolders::runRuleEditor(const std::function<void(const RuleForm &)> &fill)
{
    // Replaces any earlier runner. Each dialog the window runs is counted, filled by `fill`,
    // confirmed with Ok, and its result returned as exec() would return it.
    kvprompt::setDialogRunner([this, fill](QDialog *dialog) {
        ++m_dialogs;
        const RuleForm form(dialog);
        fill(form);
        form.ok->click();
        // A refused Ok leaves the dialog open: the user gives up.
        if (dialog->result() != QDialog::Accepted)
            dialog->reject();
        // Accepted only when Ok passed the editor's own checks. Otherwise this returns Rejected,
        // as if the user had cancelled.
        return dialog->result();
    });
}

// Each row gives the folders already present and the name the next automatic folder must get. For
// example, 4, none and 2 give "Unnamed folder 5", one past the highest number. A free bare name
// wins even when numbered ones exist.
void TestWindowFolders::automaticNames_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("smartFolders");
    QTest::addColumn<QString>("name");
    QTest::newRow("first") << QStringList{} << QStringList{} << "Unnamed folder";
    QTest::newRow("plain name taken")
        << QStringList{"Unnamed folder"} << QStringList{} << "Unnamed folder 1";
    QTest::newRow("after the highest number")
        << QStringList{"Unnamed folder 4", "Unnamed folder", "Unnamed folder 2"} << QStringList{}
        << "Unnamed folder 5";
    QTest::newRow("only a numbered one")
        << QStringList{"Unnamed folder 2"} << QStringList{} << "Unnamed folder";
    QTest::newRow("taken by a smart folder")
        << QStringList{} << QStringList{"Unnamed folder"} << "Unnamed folder 1";
    // The extra texts "copy" and "s" are not numbers, so the highest number is still 0 and the
    // next is 1.
    QTest::newRow("other texts after the name count as 0")
        << QStringList{"Unnamed folder", "Unnamed folder copy", "Unnamed folders"} << QStringList{}
        << "Unnamed folder 1";
    QTest::newRow("case matters") << QStringList{"unnamed folder"} << QStringList{}
                                  << "Unnamed folder";
    // The 11-digit number is skipped, so the highest readable number is 1 and the next is 2.
    QTest::newRow("number too large to read")
        << QStringList{"Unnamed folder", "Unnamed folder 99999999999", "Unnamed folder 1"}
        << QStringList{} << "Unnamed folder 2";
    // The next number is past what the name's counter held.
    QTest::newRow("number at the counter's top")
        << QStringList{"Unnamed folder", "Unnamed folder 2147483647"} << QStringList{}
        << "Unnamed folder 2147483648";
    // 2147483648 is already taken and 2147483647 is below it, so the next free name is one past
    // the highest, 2147483649.
    QTest::newRow("past the counter's top, the next name taken")
        << QStringList{"Unnamed folder", "Unnamed folder 2147483648", "Unnamed folder 2147483647"}
        << QStringList{} << "Unnamed folder 2147483649";
}

// One trigger of newFolderAction per row. The check is that the name is both stored and listed,
// and that the new folder is a plain one.
void TestWindowFolders::automaticNames()
{
    QFETCH(QStringList, folders);
    QFETCH(QStringList, smartFolders);
    QFETCH(QString, name);
    Window window;
    QVERIFY(openLibrary(window, folders, smartFolders));
    window.newFolderAction->trigger();

    // storedNames reads by id, so the new row must come after the folders openLibrary inserted.
    QCOMPARE(storedNames(QStringLiteral("collections")), folders + QStringList{name});
    // Listed with the other plain folders, before the smart folders.
    QCOMPARE(window.entryNames(), folders + QStringList{name} + smartFolders);
    QVERIFY(window.viewOf(name));
    // Kind 1 for a plain folder, against the kind 2 that smart folders report later in this file.
    QCOMPARE(window.viewOf(name)->collection().kind(), 1);
    QVERIFY(window.libraryClose());
}

// A new folder must not take over the page or selection that the user clicked.
void TestWindowFolders::addingKeepsShownPage()
{
    Window window;
    QVERIFY(openLibrary(window, {QStringLiteral("Work")}));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.click(window.entry(QStringLiteral("Work")));
    QCOMPARE(window.shownPage(), window.viewOf(QStringLiteral("Work")));

    window.newFolderAction->trigger();
    QCOMPARE(window.entryNames(), (QStringList{"Work", "Unnamed folder"}));
    // Still the same page and entry; the new folder is neither selected nor being renamed.
    QCOMPARE(window.shownPage(), window.viewOf(QStringLiteral("Work")));
    QCOMPARE(window.folderList->currentItem(), window.entry(QStringLiteral("Work")));
    QCOMPARE(window.currentListItem, window.entry(QStringLiteral("Work")));
    QCOMPARE(window.selectedListItem, window.entry(QStringLiteral("Work")));
    QCOMPARE(window.folderNameEditor, nullptr);
    QVERIFY(window.folderList->isVisible());
    // Two entries at 23 pixels each plus 20 give 66. foldersListedAndSized checks three entries
    // the same way.
    QCOMPARE(window.folderList->height(), 2 * 23 + 20);
    QVERIFY(window.libraryClose());
}

// The window is shown before the library opens, so visibility reflects what opening and closing do
// to the list and its caption.
void TestWindowFolders::foldersListedAndSized()
{
    Window window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(openLibrary(window, {QStringLiteral("B"), QStringLiteral("A")}, {QStringLiteral("S")}));
    // "B" before "A": entries follow insertion order, not alphabetical order, and the smart folder
    // "S" comes last.
    QCOMPARE(window.entryNames(), (QStringList{"B", "A", "S"}));
    // Three entries at 23 pixels plus 20 give 89.
    QCOMPARE(window.folderList->height(), 89);
    QVERIFY(window.folderList->isVisible());
    QVERIFY(window.folderCaption->isVisible());
    QVERIFY(window.libraryClose());
    // Closing empties the list and hides it, and the same window then opens a second library.
    QCOMPARE(window.folderList->count(), 0);
    QVERIFY(!window.folderList->isVisible());

    // A library without folders shows neither list nor caption.
    QVERIFY(openLibrary(window, {}));
    QCOMPARE(window.folderList->count(), 0);
    QVERIFY(!window.folderList->isVisible());
    QVERIFY(!window.folderCaption->isVisible());
    QVERIFY(window.libraryClose());
}

// Each row is the rules, in order, plus the index of the match box. The "all of two" and "any of
// two" rows use 0 and 1. Each rule is a shown field, an operator and a value in setRule's form.
void TestWindowFolders::smartFolderFromRules_data()
{
    QTest::addColumn<QList<Rule>>("rules");
    QTest::addColumn<int>("match");
    QTest::newRow("text") << QList<Rule>{{"Notes", "contains", "Remark 1"}} << 0;
    QTest::newRow("number") << QList<Rule>{{"Distance", "is greater than", "40"}} << 0;
    QTest::newRow("date") << QList<Rule>{{"Date", "is on or after", "20240601"}} << 0;
    QTest::newRow("time") << QList<Rule>{{"Start time", "is after", "073005"}} << 0;
    // The value "2" is an index into the trip-type box, not a text.
    QTest::newRow("trip type") << QList<Rule>{{"Trip type", "is", "2"}} << 0;
    QTest::newRow("postal code") << QList<Rule>{{"From postal", "is", "3500XY"}} << 0;
    // Trip 3 starts at latitude 85500000, longitude 110880003.
    QTest::newRow("gps position") << QList<Rule>{{"From GPS location", "is not",
                                                  latitudeText(85500000) + QStringLiteral(", ") +
                                                      longitudeText(110880003)}}
                                  << 0;
    QTest::newRow("all of two") << QList<Rule>{{"Distance", "is less than", "50"},
                                               {"From postal", "is", "1011AB"}}
                                << 0;
    // The same two rules with match 1 select three trips in renameSmartFolderKeepsRules.
    QTest::newRow("any of two") << QList<Rule>{{"Distance", "is less than", "25"},
                                               {"Notes", "is", "Remark 12"}}
                                << 1;
}

// The expected trips come from the stored filter run against the records, so the view is checked
// against what was stored rather than a hand count.
void TestWindowFolders::smartFolderFromRules()
{
    QFETCH(QList<Rule>, rules);
    QFETCH(int, match);
    Window window;
    QVERIFY(openLibrary(window, {QStringLiteral("Work")}));
    // The first rule row exists when the editor opens. Each further rule adds a row after the
    // previous one before filling it.
    runRuleEditor([&](const RuleForm &form) {
        form.name->setText(QStringLiteral("Picked"));
        for (int i = 0; i < rules.size(); ++i) {
            if (i > 0)
                form.addRow(i - 1);
            form.setRule(i, rules.at(i).field, rules.at(i).op, rules.at(i).value);
        }
        form.match->setCurrentIndex(match);
    });
    // The action opens the editor through the installed runner. One dialog and no prompt mean Ok
    // was accepted on the first try.
    window.newSmartFolderAction->trigger();
    QCOMPARE(m_dialogs, 1);
    QVERIFY(m_asked.isEmpty());

    QCOMPARE(window.entryNames(), (QStringList{"Work", "Picked"}));
    kvMileagelogView *view = window.viewOf(QStringLiteral("Picked"));
    QVERIFY(view);
    // Read back from the database on the default connection by the new view's collection id, so
    // the checks cover what was stored, not just what the view holds.
    const kvCollectionInfo stored =
        loadSmartCollection(view->collection().id(), QSqlDatabase::database());
    QCOMPARE(stored.kind(), 2);
    QCOMPARE(stored.rules().size(), rules.size());
    const QList<int> expected = idsWhere(stored.sqlFilter());
    // A rule that picks all trips or none would show nothing here.
    QVERIFY2(!expected.isEmpty() && expected.size() < 12, qPrintable(stored.sqlFilter()));
    QCOMPARE(shownIds(view), expected);
    // The new folder is selected and shown.
    QCOMPARE(window.shownPage(), view);
    QCOMPARE(window.folderList->currentItem(), window.entry(QStringLiteral("Picked")));
    QVERIFY(window.libraryClose());
}

// An insert into smartcollections that aborts must be reported, and must leave neither an entry, a
// view nor a stored row behind.
void TestWindowFolders::smartFolderStoreFailure()
{
    Window window;
    QVERIFY(openLibrary(window, {QStringLiteral("Work")}));
    {
        // A TEMP trigger on the default connection aborts every insert into smartcollections. The
        // query is scoped so it is gone before the window writes.
        QSqlQuery trigger(QSqlDatabase::database());
        QVERIFY(trigger.exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON "
                                            "smartcollections BEGIN SELECT RAISE(ABORT, 'no'); "
                                            "END")));
    }
    runRuleEditor([](const RuleForm &form) {
        form.name->setText(QStringLiteral("Picked"));
        form.setRule(0, QStringLiteral("Notes"), QStringLiteral("contains"),
                     QStringLiteral("Remark"));
    });
    window.newSmartFolderAction->trigger();
    // The editor ran once and its Ok led to exactly one prompt, the "could not be saved" message.
    QCOMPARE(m_dialogs, 1);
    QCOMPARE(m_asked.size(), 1);
    QVERIFY(m_asked.first().text.contains(QLatin1String("could not be saved")));
    QCOMPARE(window.entryNames(), QStringList{"Work"});
    // Only Work's view remains, so no view was created for the failed folder.
    QCOMPARE(window.folderViews.size(), 1);
    QVERIFY(storedNames(QStringLiteral("smartcollections")).isEmpty());
    QVERIFY(window.libraryClose());
}

void TestWindowFolders::smartFolderNameTaken_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a folder's") << "Work";
    QTest::newRow("a smart folder's") << "Smart";
}

// Both a plain folder's name and a smart folder's name block a new smart folder, and the refusal
// leaves both lists and the file unchanged.
void TestWindowFolders::smartFolderNameTaken()
{
    QFETCH(QString, name);
    Window window;
    QVERIFY(openLibrary(window, {QStringLiteral("Work")}, {QStringLiteral("Smart")}));
    runRuleEditor([&](const RuleForm &form) {
        form.name->setText(name);
        form.setRule(0, QStringLiteral("Notes"), QStringLiteral("contains"),
                     QStringLiteral("Remark"));
    });
    window.newSmartFolderAction->trigger();
    // The refused Ok yields one prompt. runRuleEditor then rejects the dialog, so no folder is
    // made.
    QCOMPARE(m_asked.size(), 1);
    QVERIFY(m_asked.first().text.startsWith(
        QStringLiteral("There already is a folder with the name: \"%1\".").arg(name)));
    QCOMPARE(window.entryNames(), (QStringList{"Work", "Smart"}));
    QCOMPARE(storedNames(QStringLiteral("smartcollections")), QStringList{"Smart"});

    // Editing "Smart" refuses the plain folder's name too.
    runRuleEditor([](const RuleForm &form) { form.name->setText(QStringLiteral("Work")); });
    // editCollection works on the list's current item, so "Smart" is made current first.
    window.folderList->setCurrentItem(window.entry(QStringLiteral("Smart")));
    window.folderList->editCollection();
    // A second dialog and a second prompt: editing also checks the name against the plain folders.
    QCOMPARE(m_dialogs, 2);
    QCOMPARE(m_asked.size(), 2);
    QCOMPARE(window.entryNames(), (QStringList{"Work", "Smart"}));
    QCOMPARE(storedNames(QStringLiteral("smartcollections")), QStringList{"Smart"});
    QVERIFY(window.libraryClose());
}

// Changing a smart folder's rules keeps the same view, id and stored row, and brings its page up.
void TestWindowFolders::editingSmartFolderKeepsIt()
{
    Window window;
    QVERIFY(openLibrary(window, {QStringLiteral("Work")}));
    runRuleEditor([](const RuleForm &form) {
        form.name->setText(QStringLiteral("Long"));
        form.setRule(0, QStringLiteral("Distance"), QStringLiteral("is greater than"),
                     QStringLiteral("60"));
    });
    window.newSmartFolderAction->trigger();
    kvMileagelogView *view = window.viewOf(QStringLiteral("Long"));
    QVERIFY(view);
    const int id = view->collection().id();
    QCOMPARE(shownIds(view), idsWhere(QStringLiteral("distance > 60")));
    // Switching to the whole log first shows that editing the folder brings its own page back.
    window.click(window.mileageLogEntry);
    QCOMPARE(window.shownPage(), window.mileageLogView);

    // Through the entry's "Edit filters": the name is the folder's own, so it may stay.
    runRuleEditor([](const RuleForm &form) {
        // The editor opens with the folder's current name filled in. Leaving it unchanged must not
        // count as a taken name.
        QCOMPARE(form.name->text(), QStringLiteral("Long"));
        form.setRule(0, QStringLiteral("Distance"), QStringLiteral("is greater than"),
                     QStringLiteral("30"));
    });
    QListWidgetItem *entry = window.entry(QStringLiteral("Long"));
    window.folderList->setCurrentItem(entry);
    window.folderList->editCollection();
    QCOMPARE(m_dialogs, 2);
    QVERIFY(m_asked.isEmpty());

    // Still Work's view and Long's view, and the same object for Long, now selecting distance >
    // 30.
    QCOMPARE(window.folderViews.size(), 2);
    QCOMPARE(window.viewOf(QStringLiteral("Long")), view);
    QCOMPARE(view->collection().id(), id);
    QCOMPARE(view->collection().kind(), 2);
    QCOMPARE(shownIds(view), idsWhere(QStringLiteral("distance > 30")));
    QCOMPARE(window.shownPage(), view);
    QCOMPARE(window.folderList->currentItem(), window.entry(QStringLiteral("Long")));
    QCOMPARE(storedNames(QStringLiteral("smartcollections")), QStringList{"Long"});
    QVERIFY(window.libraryClose());
}

void TestWindowFolders::smartFolderInMiles()
{
    // Set before the window is built and reloaded, so the rule's value of 25 is read in miles.
    // init clears the setting for the next test.
    QSettings().setValue(QStringLiteral("defaultMetric"), QStringLiteral("Miles"));
    kvUnits::reload();
    Window window;
    QVERIFY(openLibrary(window, {}));
    runRuleEditor([](const RuleForm &form) {
        form.name->setText(QStringLiteral("Far"));
        form.setRule(0, QStringLiteral("Distance"), QStringLiteral("is greater than"),
                     QStringLiteral("25"));
    });
    window.newSmartFolderAction->trigger();
    kvMileagelogView *view = window.viewOf(QStringLiteral("Far"));
    QVERIFY(view);
    // 25 miles are 40.2 km: the trips of 45 km and more.
    QCOMPARE(shownIds(view), idsWhere(QStringLiteral("distance > 40.3")));
    // The assertion fixes the count at six, the trips at 45 km and above.
    QCOMPARE(shownIds(view).size(), 6);
    QVERIFY(window.libraryClose());
}

void TestWindowFolders::removeShownFolder_data()
{
    QTest::addColumn<bool>("smart");
    QTest::newRow("folder") << false;
    QTest::newRow("smart folder") << true;
}

// Removing the folder whose page is shown must drop its entry, its view and its row, and fall back
// to the whole log.
void TestWindowFolders::removeShownFolder()
{
    QFETCH(bool, smart);
    Window window;
    QVERIFY(openLibrary(window, {QStringLiteral("Work"), QStringLiteral("Home")},
                        {QStringLiteral("Smart")}));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString name = smart ? QStringLiteral("Smart") : QStringLiteral("Home");
    window.click(window.entry(name));
    QCOMPARE(window.shownPage(), window.viewOf(name));

    // Cancelled first: nothing goes.
    window.folderList->removeCollection();
    QCOMPARE(m_asked.size(), 1);
    QCOMPARE(window.entryNames(), (QStringList{"Work", "Home", "Smart"}));

    // Now answer 1 to confirm the removal.
    kvprompt::setAnswerer([this](const kvPromptRequest &request) {
        m_asked << request;
        return 1;
    });
    // A QPointer, so the check below can see that the view was deleted.
    QPointer<kvMileagelogView> view = window.viewOf(name);
    window.folderList->removeCollection();
    QCOMPARE(m_asked.size(), 2);
    QCOMPARE(view, nullptr);
    QCOMPARE(window.folderViews.size(), 2);
    QStringList left{"Work", "Home", "Smart"};
    left.removeOne(name);
    QCOMPARE(window.entryNames(), left);
    // The window falls back to the whole log's page and entry, with no folder selected and the
    // footer counting all 12 trips.
    QCOMPARE(window.shownPage(), window.mileageLogView);
    QCOMPARE(window.libraryList->currentItem(), window.mileageLogEntry);
    QCOMPARE(window.folderList->currentItem(), nullptr);
    QVERIFY(window.footerText->text().startsWith(QLatin1String("Number of trips: 12")));
    QVERIFY(!storedNames(smart ? QStringLiteral("smartcollections") : QStringLiteral("collections"))
                 .contains(name));
    QVERIFY(window.libraryClose());
}

// Opening a context menu on an entry also shows that folder's page and makes it current. The
// menu's actions follow the folder's kind and whether it holds trips.
void TestWindowFolders::contextMenuShowsPage()
{
    Window window;
    QVERIFY(openLibrary(window, {QStringLiteral("Work")}, {QStringLiteral("Smart")}));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // contextMenuAt gives the caller ownership of the menu, which the unique_ptr deletes.
    auto menuAt = [&](const QString &name) {
        return window.folderList->contextMenuAt(
            window.folderList->visualItemRect(window.entry(name)).center());
    };
    // An action text that is not found also yields false, the same as a disabled action.
    auto enabled = [](const QMenu *menu, const QString &text) {
        for (const QAction *action : menu->actions()) {
            if (action->text() == text)
                return action->isEnabled();
        }
        return false;
    };
    // "Work" holds no trips yet: nothing to print or export.
    std::unique_ptr<QMenu> menu = menuAt(QStringLiteral("Work"));
    QVERIFY(menu);
    QCOMPARE(window.shownPage(), window.viewOf(QStringLiteral("Work")));
    QCOMPARE(window.currentListItem, window.entry(QStringLiteral("Work")));
    QVERIFY(!enabled(menu.get(), QStringLiteral("Print")));
    QVERIFY(!enabled(menu.get(), QStringLiteral("Export as CSV")));
    QVERIFY(enabled(menu.get(), QStringLiteral("Edit name")));

    menu = menuAt(QStringLiteral("Smart"));
    QVERIFY(menu);
    QCOMPARE(window.shownPage(), window.viewOf(QStringLiteral("Smart")));
    QVERIFY(enabled(menu.get(), QStringLiteral("Edit filters")));
    QVERIFY(enabled(menu.get(), QStringLiteral("Print")));
    QVERIFY(enabled(menu.get(), QStringLiteral("Export as CSV")));
    QVERIFY(window.libraryClose());
}

// Each row gives an action, the clause of the trigger that refuses its write, and the message the
// prompt must start with.
void TestWindowFolders::refusedStoreIsTold_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("message");
    QTest::newRow("add") << "add"
                         << "BEFORE INSERT ON collections"
                         << "The folder \"Unnamed folder\" could not be created.";
    QTest::newRow("remove") << "remove"
                            << "BEFORE DELETE ON collections"
                            << "The folder \"Work\" could not be deleted.";
    QTest::newRow("rename") << "rename"
                            << "BEFORE UPDATE ON collections"
                            << "The folder \"Work\" could not be renamed.";
}

// Whichever write the trigger refuses, the user is told once, the list and the file still agree,
// and the shown page does not change.
void TestWindowFolders::refusedStoreIsTold()
{
    QFETCH(QString, action);
    QFETCH(QString, trigger);
    QFETCH(QString, message);
    Window window;
    QVERIFY(openLibrary(window, {QStringLiteral("Work")}));
    {
        QSqlQuery query(QSqlDatabase::database());
        // The clause is spliced into a TEMP trigger on the default connection, which aborts that
        // kind of write to collections.
        QVERIFY(query.exec(QStringLiteral("CREATE TEMP TRIGGER refuse %1 BEGIN "
                                          "SELECT RAISE(ABORT, 'no'); END")
                               .arg(trigger)));
    }
    // Counts page switches from here on. The check at the end expects none.
    QSignalSpy pages(window.pageStack(), &QStackedLayout::currentChanged);
    if (action == QLatin1String("add")) {
        window.newFolderAction->trigger();
    } else if (action == QLatin1String("remove")) {
        // Removes by collection id directly, with no confirmation prompt, so the single prompt
        // counted below is the failure message.
        window.removeFolderFromList(window.viewOf(QStringLiteral("Work"))->collection().id());
    } else {
        // Opens the inline editor on the entry directly. Return then tries the rename.
        window.folder_insertEditor(window.entry(QStringLiteral("Work")));
        window.folderNameEditor->setText(QStringLiteral("Office"));
        QTest::keyClick(window.folderNameEditor, Qt::Key_Return);
        // No edit is left open that could only fail again.
        QCOMPARE(window.folderNameEditor, nullptr);
    }
    QCOMPARE(m_asked.size(), 1);
    QVERIFY2(m_asked.first().text.startsWith(message), qPrintable(m_asked.first().text));
    // The list and the library still agree.
    QCOMPARE(window.entryNames(), QStringList{"Work"});
    QCOMPARE(storedNames(QStringLiteral("collections")), QStringList{"Work"});
    QCOMPARE(window.folderViews.size(), 1);
    QCOMPARE(window.viewOf(QStringLiteral("Work"))->collection().name(), QStringLiteral("Work"));
    QCOMPARE(pages.size(), 0);
    QVERIFY(window.libraryClose());
}

// Whether Work's page is on screen when trips are dropped on it.
void TestWindowFolders::dropShowsTripsAtOnce_data()
{
    QTest::addColumn<bool>("shown");
    QTest::newRow("folder not shown") << false;
    QTest::newRow("folder shown") << true;
}

// Dropping ids on a folder updates its view at once, whether or not it is shown, and a repeated
// drop adds no second membership.
void TestWindowFolders::dropShowsTripsAtOnce()
{
    QFETCH(bool, shown);
    Window window;
    QVERIFY(openLibrary(window, {QStringLiteral("Work")}));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    kvMileagelogView *view = window.viewOf(QStringLiteral("Work"));
    QVERIFY(view);
    QCOMPARE(shownIds(view), QList<int>{});
    if (shown) {
        window.click(window.entry(QStringLiteral("Work")));
        QCOMPARE(window.footerText->text(), QStringLiteral("No records"));
    }

    QMimeData data;
    // The drag data lists trip ids, each followed by a colon. Here that is trips 103 and 112.
    data.setData(QString::fromLatin1(kvMileagelogView::DragMimeType), "103:112:");
    // The drop is delivered straight to the folder by its collection id, without a mouse drag.
    QVERIFY(window.folderList->dropRecords(&data, view->collection().id()));
    QCOMPARE(shownIds(view), (QList<int>{103, 112}));
    // Two stored memberships, matching the two ids shown.
    QCOMPARE(recordIdsOfCollection(view->collection().id(), QSqlDatabase::database()).size(), 2);
    if (shown) {
        QCOMPARE(window.shownPage(), view);
        // The footer of a shown folder follows the drop, counting 2 trips.
        QVERIFY(window.footerText->text().startsWith(QLatin1String("Number of trips: 2 ")));
    }
    // Again: no second row.
    QVERIFY(window.folderList->dropRecords(&data, view->collection().id()));
    QCOMPARE(shownIds(view), (QList<int>{103, 112}));
    QCOMPARE(recordIdsOfCollection(view->collection().id(), QSqlDatabase::database()).size(), 2);
    QVERIFY(window.libraryClose());
}

// Dragging trips from the whole log shows a drop frame only over a folder, never over the library
// or device entries.
void TestWindowFolders::noDropFrameOnLibraryEntries()
{
    Window window;
    QVERIFY(openLibrary(window, {QStringLiteral("Work")}));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    kvCollectionWidget *libraryList = window.libraryList;
    const QPoint overLog = libraryList->visualItemRect(window.mileageLogEntry).center();
    // dragOver returns whether the list would take the drop, and the frame's visibility follows
    // that.
    QVERIFY(!libraryList->dragOver(overLog, window.mileageLogView));
    QVERIFY(!libraryList->dropFrame()->isVisible());
    // The device list's entry is hidden without a device; it takes no drop either.
    auto *deviceList = window.findChild<kvCollectionWidget *>(QStringLiteral("col_device"));
    QVERIFY(!deviceList->dragOver(QPoint(5, 5), window.mileageLogView));
    QVERIFY(!deviceList->dropFrame()->isVisible());
    // The folder list takes it from the whole log's view.
    const QPoint overWork =
        window.folderList->visualItemRect(window.entry(QStringLiteral("Work"))).center();
    QVERIFY(window.folderList->dragOver(overWork, window.mileageLogView));
    QVERIFY(window.folderList->dropFrame()->isVisible());
    QVERIFY(window.libraryClose());
}

// Removing a trip from a shown folder keeps that folder's page and updates its footer.
void TestWindowFolders::tripTakenOutOfShownFolder()
{
    Window window;
    QVERIFY(openLibrary(window, {QStringLiteral("Work"), QStringLiteral("Home")}));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    kvMileagelogView *view = window.viewOf(QStringLiteral("Work"));
    QMimeData data;
    data.setData(QString::fromLatin1(kvMileagelogView::DragMimeType), "103:112:");
    // Puts trips 103 and 112 into Work before its page is opened.
    QVERIFY(window.folderList->dropRecords(&data, view->collection().id()));
    window.click(window.entry(QStringLiteral("Work")));
    QVERIFY(window.footerText->text().startsWith(QLatin1String("Number of trips: 2 ")));

    // Answer 1 to confirm the removal prompt.
    kvprompt::setAnswerer([this](const kvPromptRequest &request) {
        m_asked << request;
        return 1;
    });
    // Row 0 holds 103, since 112 is what remains afterwards.
    view->selectRow(0);
    view->removeRecords();
    QCOMPARE(m_asked.size(), 1);
    // Still the same folder page, with the footer of what it shows now.
    QCOMPARE(shownIds(view), QList<int>{112});
    QCOMPARE(window.shownPage(), view);
    QCOMPARE(window.folderList->currentItem(), window.entry(QStringLiteral("Work")));
    QVERIFY2(window.footerText->text().startsWith(QLatin1String("Number of trips: 1 ")),
             qPrintable(window.footerText->text()));
    QVERIFY(window.folderList->isVisible());
    QVERIFY(window.libraryClose());
}

void TestWindowFolders::newTripDroppedBeforeSaving_data()
{
    // True when a TEMP trigger makes every insert into records fail.
    QTest::addColumn<bool>("saveRefused"); // the library takes no new trip from the window
    QTest::newRow("the new trip stored") << false;
    QTest::newRow("the new trip never stored") << true;
}

// In an empty library a trip is added, its notes typed, and the row dropped on "Work" before it
// was saved; then a log is imported, whose trip the library gives the first free id. The folder
// holds the user's trip, or nothing when that trip never reached the library (it was left with
// "Close without saving"): never the imported one.
void TestWindowFolders::newTripDroppedBeforeSaving()
{
    // The notes column index used both to type into the log and to read a folder's view back.
    QFETCH(bool, saveRefused);
    constexpr int NotesColumn = 22;
    const QString path = emptyLibraryWithWorkFolder();
    QVERIFY(!path.isEmpty());
    const QString closeAnyhow = QStringLiteral("Close without saving");
    // Picks the button labelled "Close without saving" when a prompt offers it, and button 0
    // otherwise. Closing with an unsaved trip can therefore go ahead.
    kvprompt::setAnswerer([this, closeAnyhow](const kvPromptRequest &request) {
        m_asked << request;
        for (int i = 0; i < request.buttons.size(); ++i) {
            if (request.buttons.at(i).text == closeAnyhow)
                return i;
        }
        return 0;
    });

    Window window;
    QVERIFY(window.libraryOpen(path));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    kvMileagelogView *log = window.mileageLogView;
    // Adds one unsaved row to the empty log. Its id comes from column 0 of that row.
    log->addRecord();
    QCOMPARE(log->model()->rowCount(), 1);
    const int newId = log->model()->index(0, 0).data().toInt();
    QVERIFY(kvtest::type(log, newId, NotesColumn, QStringLiteral("my own trip")));
    if (saveRefused) {
        // Makes saving the new trip fail when the drop tries to store it.
        QVERIFY(QSqlQuery(QSqlDatabase::database())
                    .exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON records "
                                         "BEGIN SELECT RAISE(ABORT, 'no'); END")));
    }

    // Dragged from the whole log onto "Work".
    log->selectRow(0);
    const QPoint overWork =
        window.folderList->visualItemRect(window.entry(QStringLiteral("Work"))).center();
    // Going over Work first, as a real drag would, before the drop itself.
    QVERIFY(window.folderList->dragOver(overWork, log));
    QMimeData data;
    data.setData(QString::fromLatin1(kvMileagelogView::DragMimeType), log->dragText());
    const int workId = window.viewOf(QStringLiteral("Work"))->collection().id();
    // The drop succeeds only when the trip could be stored.
    QCOMPARE(window.folderList->dropRecords(&data, workId), !saveRefused);
    if (saveRefused) {
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked.first().text,
                 QStringLiteral("Your changes to the database could not be saved."));
        // The trip and its notes still wait in the window; the folder has nothing.
        QCOMPARE(kvtest::shown(log, newId, NotesColumn), QStringLiteral("my own trip"));
        QCOMPARE(shownIds(window.viewOf(QStringLiteral("Work"))), QList<int>{});
        QVERIFY(window.libraryClose());
        // Closing asks about the unsaved trip. Button 1, "Close without saving", is picked, and
        // the library is then opened again without the trip.
        QCOMPARE(m_asked.size(), 2);
        QCOMPARE(m_asked.last().buttons.value(1).text, closeAnyhow);
        QVERIFY(window.libraryOpen(path));
    } else {
        QCOMPARE(m_asked.size(), 0);
        // The stored trip keeps the id it had while unsaved and shows its notes in Work.
        QCOMPARE(shownIds(window.viewOf(QStringLiteral("Work"))), QList<int>{newId});
        QCOMPARE(kvtest::shown(window.viewOf(QStringLiteral("Work")), newId, NotesColumn),
                 QStringLiteral("my own trip"));
    }

    // Waits up to 20 s for the import that the file dialog answerer feeds with the one-trip log.
    QSignalSpy finished(window.importer(), &kvImportRecords::importFinished);
    window.importMileageLogFile();
    QVERIFY(finished.wait(20000));
    QVERIFY(window.importer()->importSucceeded());
    // One imported trip, plus the user's trip when it was stored.
    QCOMPARE(window.mileageLogView->model()->rowCount(), saveRefused ? 1 : 2);
    const kvMileagelogView *work = window.viewOf(QStringLiteral("Work"));
    const QList<int> members = shownIds(work);
    if (saveRefused) {
        QCOMPARE(members, QList<int>{});
    } else {
        QCOMPARE(members.size(), 1);
        // Found by its notes, not by id, and checked to be the user's trip, not the imported one.
        QCOMPARE(kvtest::shown(work, members.first(), NotesColumn), QStringLiteral("my own trip"));
    }
    QVERIFY(window.libraryClose());
    // Read from the file after closing. Work holds "my own trip", or nothing at all.
    QCOMPARE(storedMembers(path),
             saveRefused ? QStringList() : QStringList{QStringLiteral("Work:my own trip")});
}

// While an import runs, a trip not yet stored has no id of its own: the import may give its id to
// a trip of its own, and the reload at its end gives the new trip another. So neither a drag of
// it starts nor a drop of it lands meanwhile (the user is told); once the import ended, the same
// drop puts the user's trip in the folder.
void TestWindowFolders::newTripNotDraggedWhileImporting()
{
    // The same notes column as in newTripDroppedBeforeSaving.
    constexpr int NotesColumn = 22;
    // The prompt that both the refused drag and the refused drop must show.
    const QString busy = QStringLiteral("Records cannot be added or deleted now. Please wait until "
                                        "the running import has finished and try again.");
    const QString path = emptyLibraryWithWorkFolder();
    QVERIFY(!path.isEmpty());

    Window window;
    QVERIFY(window.libraryOpen(path));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    kvMileagelogView *log = window.mileageLogView;
    log->addRecord();
    const int newId = log->model()->index(0, 0).data().toInt();
    QVERIFY(kvtest::type(log, newId, NotesColumn, QStringLiteral("my own trip")));
    log->selectRow(0);
    const int workId = window.viewOf(QStringLiteral("Work"))->collection().id();

    // Holds the importer at a point where it is still running. waitUntilHeld confirms that point
    // was reached, and release lets it finish.
    kvtest::ImportHold hold(window.importer());
    QSignalSpy finished(window.importer(), &kvImportRecords::importFinished);
    window.importMileageLogFile();
    QVERIFY(hold.waitUntilHeld(20000));

    // No drag object while the import runs, and one busy prompt.
    std::unique_ptr<QDrag> drag(log->createDrag());
    QVERIFY(!drag);
    QCOMPARE(m_asked.size(), 1);
    QCOMPARE(m_asked.last().text, busy);
    QMimeData data;
    data.setData(QString::fromLatin1(kvMileagelogView::DragMimeType), log->dragText());
    // The same refusal and the same text when the drop is delivered directly.
    QVERIFY(!window.folderList->dropRecords(&data, workId));
    QCOMPARE(m_asked.size(), 2);
    QCOMPARE(m_asked.last().text, busy);

    hold.release();
    QVERIFY(finished.wait(20000));
    QVERIFY(window.importer()->importSucceeded());
    // The imported trip plus the user's trip.
    QCOMPARE(log->model()->rowCount(), 2);
    // The new trip, found again by its notes: the reload may have given it another id.
    int row = 0;
    // Only the first two rows are searched, since the log has exactly two. The id read before the
    // import cannot be used to find the trip.
    while (row < 2 && log->model()->index(row, NotesColumn).data().toString() != "my own trip")
        ++row;
    QVERIFY(row < 2);
    log->selectRow(row);
    drag.reset(log->createDrag());
    QVERIFY(drag);
    drag.reset(); // a child of the view, which the close deletes
    data.setData(QString::fromLatin1(kvMileagelogView::DragMimeType), log->dragText());
    // With the import finished, the drop goes through without any new prompt.
    QVERIFY(window.folderList->dropRecords(&data, workId));
    QCOMPARE(m_asked.size(), 2);
    QVERIFY(window.libraryClose());
    QCOMPARE(storedMembers(path), QStringList{QStringLiteral("Work:my own trip")});
}

// How the inline rename is ended: Return, focus moving elsewhere, a click on the whole log, or a
// click on another folder.
void TestWindowFolders::renameEnds_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Return") << "return";
    QTest::newRow("focus loss") << "focus";
    QTest::newRow("click on MileageLog") << "mileagelog";
    QTest::newRow("click on another folder") << "folder";
}

// Each way of leaving the editor stores the typed name, keeps the folder's id and view, and
// removes the editor.
void TestWindowFolders::renameEnds()
{
    QFETCH(QString, how);
    Window window;
    QVERIFY(openLibrary(window, {QStringLiteral("Work"), QStringLiteral("Home")}));
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QListWidgetItem *work = window.entry(QStringLiteral("Work"));
    const int id = window.viewOf(QStringLiteral("Work"))->collection().id();
    // A double click: the first click's press and release, then the second press.
    const QPoint at = window.folderList->visualItemRect(work).center();
    // A full click, then a press: the second click of a double click, followed by the double-click
    // event and its release.
    QTest::mouseClick(window.folderList->viewport(), Qt::LeftButton, {}, at);
    QTest::mousePress(window.folderList->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(window.folderList->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(window.folderList->viewport(), Qt::LeftButton, {}, at);
    QLineEdit *editor = window.folderNameEditor;
    QVERIFY(editor);
    QCOMPARE(editor->objectName(), QStringLiteral("inlineEdit"));
    QCOMPARE(editor->text(), QStringLiteral("Work"));
    // The whole name starts selected, so the typed text replaces it rather than adding to it.
    QCOMPARE(editor->selectedText(), QStringLiteral("Work"));
    QCOMPARE(window.editedFolderItem, work);
    QTRY_VERIFY(editor->hasFocus());

    // Typing over the selection leaves exactly "Trips 2025".
    QTest::keyClicks(editor, QStringLiteral("Trips 2025"));
    QCOMPARE(editor->text(), QStringLiteral("Trips 2025"));
    if (how == QLatin1String("return"))
        QTest::keyClick(editor, Qt::Key_Return);
    else if (how == QLatin1String("focus"))
        window.searchField->setFocus();
    else if (how == QLatin1String("mileagelog"))
        window.click(window.mileageLogEntry);
    else
        window.click(window.entry(QStringLiteral("Home")));

    // QTRY because ending on focus loss or a click can close the editor only once events are
    // processed.
    QTRY_COMPARE(window.folderNameEditor, nullptr);
    QCOMPARE(window.editedFolderItem, nullptr);
    QVERIFY(m_asked.isEmpty());
    QCOMPARE(window.entryNames(), (QStringList{"Trips 2025", "Home"}));
    QCOMPARE(window.viewOf(QStringLiteral("Trips 2025"))->collection().id(), id);
    QCOMPARE(window.viewOf(QStringLiteral("Trips 2025"))->collection().name(),
             QStringLiteral("Trips 2025"));
    QCOMPARE(storedNames(QStringLiteral("collections")), (QStringList{"Trips 2025", "Home"}));
    // With the editor gone, paste and cut are off again.
    QVERIFY(!window.pasteAction->isEnabled());
    QVERIFY(!window.cutAction->isEnabled());
    // QTRY because the editor widget is removed from the list only after events run.
    QTRY_COMPARE(window.folderList->findChild<QLineEdit *>(QStringLiteral("inlineEdit")), nullptr);
    QVERIFY(window.libraryClose());
}

// Each row is a refused name and the exact prompt it must bring up.
void TestWindowFolders::renameRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    const QString taken = QStringLiteral("There already is a folder with the name: \"%1\".\n"
                                         "Please use a name that doesn't exist yet.");
    QTest::newRow("name of a folder") << "Home" << taken.arg(QLatin1String("Home"));
    QTest::newRow("name of a smart folder") << "Smart" << taken.arg(QLatin1String("Smart"));
    // Three spaces get the same message as an empty name.
    QTest::newRow("empty") << ""
                           << "Please enter a name for the folder.";
    QTest::newRow("blanks") << "   "
                            << "Please enter a name for the folder.";
}

// A refused name leaves the editor open with what was typed and stores nothing. A free name
// afterwards ends the edit normally.
void TestWindowFolders::renameRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    Window window;
    QVERIFY(openLibrary(window, {QStringLiteral("Work"), QStringLiteral("Home")},
                        {QStringLiteral("Smart")}));
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QListWidgetItem *work = window.entry(QStringLiteral("Work"));
    window.folder_insertEditor(work);
    QLineEdit *editor = window.folderNameEditor;
    QVERIFY(editor);
    editor->setText(name);
    QTest::keyClick(editor, Qt::Key_Return);

    // One prompt with the exact text, and the information icon.
    QCOMPARE(m_asked.size(), 1);
    QCOMPARE(m_asked.first().text, message);
    QCOMPARE(m_asked.first().icon, QMessageBox::Information);
    // The edit goes on, nothing is stored.
    QCOMPARE(window.folderNameEditor, editor);
    QVERIFY(editor->isVisible());
    QCOMPARE(editor->text(), name);
    QCOMPARE(storedNames(QStringLiteral("collections")), (QStringList{"Work", "Home"}));
    QCOMPARE(storedNames(QStringLiteral("smartcollections")), QStringList{"Smart"});
    QCOMPARE(window.viewOf(QStringLiteral("Home"))->collection().name(), QStringLiteral("Home"));

    // A free name then ends the edit.
    editor->setText(QStringLiteral("Office"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The accepted rename adds no prompt of its own, so the count stays at one.
    QCOMPARE(m_asked.size(), 1);
    QCOMPARE(window.folderNameEditor, nullptr);
    QCOMPARE(storedNames(QStringLiteral("collections")), (QStringList{"Office", "Home"}));
    QVERIFY(window.libraryClose());
}

// Renaming a smart folder through the inline editor changes only its name. Match type, filter,
// view and trips stay as they were.
void TestWindowFolders::renameSmartFolderKeepsRules()
{
    Window window;
    QVERIFY(openLibrary(window, {}));
    runRuleEditor([](const RuleForm &form) {
        form.name->setText(QStringLiteral("Mixed"));
        form.setRule(0, QStringLiteral("Distance"), QStringLiteral("is less than"),
                     QStringLiteral("25"));
        form.addRow(0);
        form.setRule(1, QStringLiteral("Notes"), QStringLiteral("is"), QStringLiteral("Remark 12"));
        // Match index 1, "any" rule: distance below 25 or notes "Remark 12". This gives three
        // trips.
        form.match->setCurrentIndex(1);
    });
    window.newSmartFolderAction->trigger();
    kvMileagelogView *view = window.viewOf(QStringLiteral("Mixed"));
    QVERIFY(view);
    // Loaded before the rename so the filter text can be compared afterwards.
    const kvCollectionInfo before =
        loadSmartCollection(view->collection().id(), QSqlDatabase::database());
    const QList<int> ids = shownIds(view);
    QCOMPARE(ids.size(), 3);

    window.folder_insertEditor(window.entry(QStringLiteral("Mixed")));
    QVERIFY(window.folderNameEditor);
    window.folderNameEditor->setText(QStringLiteral("Short or last"));
    QTest::keyClick(window.folderNameEditor, Qt::Key_Return);
    QCOMPARE(window.folderNameEditor, nullptr);

    const kvCollectionInfo after = loadSmartCollection(before.id(), QSqlDatabase::database());
    QCOMPARE(after.name(), QStringLiteral("Short or last"));
    QCOMPARE(after.matchType(), 1);
    QCOMPARE(after.sqlFilter(), before.sqlFilter());
    QCOMPARE(window.viewOf(QStringLiteral("Short or last")), view);
    QCOMPARE(shownIds(view), ids);
    QVERIFY(window.libraryClose());
}

// The inline editor sits 51 px into the entry and 2 px down, 18 px high. Its width follows the
// text plus 10 px, up to the list's width less 52.
void TestWindowFolders::renameEditorWidth()
{
    Window window;
    QVERIFY(openLibrary(window, {QStringLiteral("Work")}));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QListWidgetItem *work = window.entry(QStringLiteral("Work"));
    window.folder_insertEditor(work);
    QLineEdit *editor = window.folderNameEditor;
    QVERIFY(editor);
    const QRect entry = window.folderList->visualItemRect(work);
    QCOMPARE(editor->geometry().left(), entry.left() + 51);
    QCOMPARE(editor->geometry().top(), entry.top() + 2);
    QCOMPARE(editor->height(), 18);

    // A 12-pixel font of this family is used to measure the expected width of the text.
    QFont font(QStringLiteral("Lucida Grande"));
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    QCOMPARE(editor->width(), metrics.horizontalAdvance(QStringLiteral("Work")) + 10);
    // The entry's own name does not show behind or beside the editor.
    QCOMPARE(work->text(), QString());
    QTest::keyClicks(editor, QStringLiteral("Wo"));
    QCOMPARE(editor->width(), metrics.horizontalAdvance(QStringLiteral("Wo")) + 10);
    const QString longName(80, QLatin1Char('W'));
    editor->setText(longName);
    // Eighty W's are wider than the list allows, so the width is capped. 52 is the 51 px left
    // offset plus 1.
    QCOMPARE(editor->width(), window.folderList->width() - 52);
    QCOMPARE(editor->geometry().left(), entry.left() + 51);
    QTest::keyClick(editor, Qt::Key_Return);
    // The capped width limits only the display. The whole 80-character name is stored.
    QCOMPARE(window.entryNames(), QStringList{longName});
    QVERIFY(window.libraryClose());
}

// The "Edit name" action of an entry's context menu opens the inline editor on that entry.
void TestWindowFolders::renameFromContextMenu()
{
    Window window;
    QVERIFY(openLibrary(window, {QStringLiteral("Work"), QStringLiteral("Home")}));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const std::unique_ptr<QMenu> menu = window.folderList->contextMenuAt(
        window.folderList->visualItemRect(window.entry(QStringLiteral("Home"))).center());
    QVERIFY(menu);
    for (QAction *action : menu->actions()) {
        if (action->text() == QLatin1String("Edit name"))
            action->trigger();
    }
    QVERIFY(window.folderNameEditor);
    // Home is the second entry, row 1.
    QCOMPARE(window.editedFolderItem, window.folderList->item(1));
    QCOMPARE(window.folderNameEditor->text(), QStringLiteral("Home"));
    QVERIFY(window.libraryClose());
}

void TestWindowFolders::changeWhileAReaderHoldsTheFile_data()
{
    // What the window tries to change while another program holds a read lock on the file.
    QTest::addColumn<QString>("change");
    // Names on file after the close, plain folders then smart folders, as stored() reads them.
    QTest::addColumn<QStringList>("storedAfter"); // folders, then smart folders, on file
    QTest::newRow("new folder") << "new folder" << QStringList{"Work", "Unnamed folder", "Smart"};
    QTest::newRow("folder name") << "rename" << QStringList{"Office", "Smart"};
    QTest::newRow("folder deleted") << "delete" << QStringList{"Smart"};
    QTest::newRow("new smart folder") << "smart folder" << QStringList{"Work", "Smart", "Picked"};
}

// Another program reads the library for 3 s: every write of the window waits for it at its
// commit. The window says the library is in use (not that it is damaged), keeps what the user
// typed (the name in its editor, the rule editor open) and stores it once the reader is gone.
void TestWindowFolders::changeWhileAReaderHoldsTheFile()
{
    QFETCH(QString, change);
    QFETCH(QStringList, storedAfter);
    Window window;
    QVERIFY(openLibrary(window, {QStringLiteral("Work")}, {QStringLiteral("Smart")}));
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The file path of the open library, which the locking program and stored() use.
    const QString path = window.libraryInfo.path();
    // Reads the file directly, so it sees only what the window has committed, and not its
    // uncommitted writes.
    const auto stored = [&path] {
        return kvtest::rowsOnFile(path,
                                  QStringLiteral("SELECT name FROM collections ORDER BY id")) +
               kvtest::rowsOnFile(path,
                                  QStringLiteral("SELECT name FROM smartcollections ORDER BY id"));
    };
    const QStringList storedBefore = stored();
    // The texts of all prompts so far, which the checks compare as a whole.
    const auto told = [this] {
        QStringList texts;
        for (const kvPromptRequest &request : std::as_const(m_asked))
            texts << request.text;
        return texts;
    };

    kvtest::LockingProgram reader(path);
    // The reader takes its lock before any attempt. The attempt made while it holds the lock must
    // fail.
    QVERIFY(reader.take(kvtest::LockingProgram::Lock::Read));
    // The timer fires only while events are processed, as they are inside the QTRY waits below.
    QTimer::singleShot(3000, &window, [&reader] { reader.letGo(); });

    if (change == QLatin1String("smart folder")) {
        // Captures by reference: told, stored, reader and the locals. cleanup clears this runner
        // before those go out of scope.
        kvprompt::setDialogRunner([&](QDialog *dialog) {
            ++m_dialogs;
            const RuleForm form(dialog);
            form.name->setText(QStringLiteral("Picked"));
            form.setRule(0, QStringLiteral("Notes"), QStringLiteral("contains"),
                         QStringLiteral("Remark"));
            // The first Ok falls while the reader still holds the file.
            form.ok->click();
            // Wrapped in a lambda because a failing QCOMPARE returns from the enclosing function.
            // Here that is only the lambda, so the runner still returns a dialog result.
            [&] {
                QCOMPARE(told(), QStringList{kvtest::LibraryBusy});
                // Still open, with what the user entered.
                QCOMPARE(dialog->result(), int(QDialog::Rejected));
                QCOMPARE(form.name->text(), QStringLiteral("Picked"));
                QCOMPARE(stored(), storedBefore);
                // Waits up to 10 s for the reader to let go, processing events so the 3 s timer
                // fires.
                QTRY_VERIFY_WITH_TIMEOUT(!reader.holds(), 10000);
            }();
            // The second Ok, after the reader has gone, stores the folder.
            form.ok->click();
            if (dialog->result() != QDialog::Accepted)
                dialog->reject();
            return dialog->result();
        });
        window.newSmartFolderAction->trigger();
        // Both Oks fell within one dialog: the refusal did not close the editor.
        QCOMPARE(m_dialogs, 1);
    } else {
        // `attempt` makes the change, and `kept` checks what the window still holds after the
        // refusal.
        std::function<void()> attempt;
        std::function<void()> kept;
        if (change == QLatin1String("new folder")) {
            attempt = [&] { window.newFolderAction->trigger(); };
            kept = [&] { QCOMPARE(window.entryNames(), (QStringList{"Work", "Smart"})); };
        } else if (change == QLatin1String("delete")) {
            const int work = window.viewOf(QStringLiteral("Work"))->collection().id();
            // The id is captured by value because `work` is local to this branch, while `attempt`
            // runs after the branch has ended.
            attempt = [&window, work] { window.removeFolderFromList(work); };
            kept = [&] { QCOMPARE(window.entryNames(), (QStringList{"Work", "Smart"})); };
        } else {
            window.folder_insertEditor(window.entry(QStringLiteral("Work")));
            // A QPointer, so `kept` sees it if the editor was deleted. It is captured by value for
            // the same reason as `work`.
            QPointer<QLineEdit> editor = window.folderNameEditor;
            QVERIFY(editor);
            editor->setText(QStringLiteral("Office"));
            attempt = [editor] { QTest::keyClick(editor, Qt::Key_Return); };
            kept = [&window, editor] {
                QVERIFY(editor && editor->isVisible());
                QCOMPARE(window.folderNameEditor, editor.data());
                QCOMPARE(editor->text(), QStringLiteral("Office"));
            };
        }
        attempt();
        // Exactly one busy message for the refused change, and nothing new on file.
        QCOMPARE(told(), QStringList{kvtest::LibraryBusy});
        kept();
        QCOMPARE(stored(), storedBefore);
        QTRY_VERIFY_WITH_TIMEOUT(!reader.holds(), 10000);
        // The typed name waits in its editor until the library closes; the others are clicked
        // again.
        if (change != QLatin1String("rename"))
            attempt();
    }
    // Closing stores any rename still waiting in its editor. The reader is gone by now, so the
    // close succeeds.
    QVERIFY(window.libraryClose());
    // The retry and the close added no further prompt.
    QCOMPARE(told(), QStringList{kvtest::LibraryBusy});
    QCOMPARE(stored(), storedAfter);
}

// Supplies main for this test class through the project's own macro.
KV_TEST_MAIN(TestWindowFolders)
#include "tst_window_folders.moc"
