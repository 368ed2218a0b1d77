// The Edit menu of the real window: each action on each focused target (search field, inline
// folder-name editor, text and date cell editors, whole log, alert view), the enabled states,
// the editors' context menu, also while an import ends or a unit arrives under it; "Get Info" of
// a trip view; importing a log file from disk, and refusing files no unit could have written.
#include "devicepanels/device_base.h"
#include "library/kvdatabase.h"
#include "library/kvimportrecords.h"
#include "library/kvprompt.h"
#include "library/kvtablemodel.h"
#include "shell/korvanedesktop.h"
#include "shell/kvcollectionwidget.h"
#include "support/fakevolumesource.h"
#include "support/fifotrap.h"
#include "support/filledlibrary.h"
#include "support/folderentry.h"
#include "support/kvtestmain.h"
#include "support/logrecordbuilder.h"
#include "support/triplogbuilder.h"
#include "support/windowsetup.h"
#include "support/zrtkeyfiles.h"
#include "views/focusawarelineedit.h"
#include "views/kvalertbookview.h"
#include "views/kvmileagelogproxymodel.h"
#include "views/kvmileagelogview.h"

#include <QAction>
#include <QClipboard>
#include <QDateEdit>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QStackedLayout>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Opens the window's protected members to the test: using-declarations make the actions, views,
// models, folder widgets and editors reachable, and trigger() calls an Edit slot by name.
class Window : public KorvaneDesktop
{
public:
    // The setup with the simulated volume source, as used where no library is opened and no drive
    // is mounted.
    Window()
        : KorvaneDesktop(nullptr, kvtest::simulatedWindowSetup())
    {}
    // Lets openWindow() take the setup's volume source pointer before the setup is moved into the
    // window.
    explicit Window(KorvaneDesktopSetup setup)
        : KorvaneDesktop(nullptr, std::move(setup))
    {}
    // Null until a unit's panel is current; contextMenuOutlivesCellEditor polls it to learn that
    // the window has dealt with a mounted key.
    Device_Base *panel() const { return currentDevicePanel; }
    using KorvaneDesktop::activeCellEditor;
    using KorvaneDesktop::alertBookEntry;
    using KorvaneDesktop::alertBookModel;
    using KorvaneDesktop::alertBookView;
    using KorvaneDesktop::copyAction;
    using KorvaneDesktop::cutAction;
    using KorvaneDesktop::deleteAction;
    using KorvaneDesktop::editedFolderItem;
    using KorvaneDesktop::folderList;
    using KorvaneDesktop::folderNameEditor;
    using KorvaneDesktop::folderViews;
    using KorvaneDesktop::mileageLogEntry;
    using KorvaneDesktop::mileageLogModel;
    using KorvaneDesktop::mileageLogView;
    using KorvaneDesktop::pasteAction;
    using KorvaneDesktop::pasteEnabled;
    using KorvaneDesktop::searchField;
    using KorvaneDesktop::selectAllAction;
    using KorvaneDesktop::selectNoneAction;
    using KorvaneDesktop::undoAction;

    // The slots themselves: what an action does must not hang on an enabled state computed
    // elsewhere.
    void trigger(const QString &action)
    {
        // Each name maps to one treeEdit_ slot, called even when its action is disabled. An
        // unknown name fails the running test through QFAIL; the data rows use only these seven
        // names.
        if (action == QLatin1String("cut"))
            treeEdit_cutAction();
        else if (action == QLatin1String("copy"))
            treeEdit_copyAction();
        else if (action == QLatin1String("paste"))
            treeEdit_pasteAction();
        else if (action == QLatin1String("delete"))
            treeEdit_deleteAction();
        else if (action == QLatin1String("selectAll"))
            treeEdit_selectAll();
        else if (action == QLatin1String("selectNone"))
            treeEdit_deselectAll();
        else if (action == QLatin1String("undo"))
            treeEdit_undoAction();
        else
            QFAIL("unknown action");
    }
};

// While alive, receives every kvprompt message and file dialog in place of the user. It records
// message texts, answers 0, counts file dialogs and hands out queued paths. Its destructor empties
// both answerers, so the prompts a test sees end with the object.
struct Prompts
{
    // Every message text, in the order shown; tests expect either none or exactly one.
    QStringList texts;
    // Counts every file dialog, including those answered with an empty path.
    int fileDialogs = 0;
    // Paths queued by a test, handed out one per matching import dialog.
    QStringList files;
    Prompts()
    {
        // Every message gets 0. After a delete prompt answered this way every record remains,
        // which viewTargets reads as Cancel.
        kvprompt::setAnswerer([this](const kvPromptRequest &request) {
            texts << request.text;
            return 0;
        });
        kvprompt::setFileDialogAnswerer([this](const kvFileDialogRequest &request) {
            ++fileDialogs;
            // Only the mileage-log import dialog, with exactly this caption and filter, gets a
            // path. Any other dialog gets an empty string, and so does this one when the queue is
            // empty.
            if (request.caption != QLatin1String("Import mileagelog file") ||
                request.filter != QLatin1String("binary files (*.bin)"))
                return QString();
            // takeFirst(), so a second dialog in the same test cannot reuse a path that was
            // already handed out.
            return files.isEmpty() ? QString() : files.takeFirst();
        });
    }
    ~Prompts()
    {
        // Empty answerers, so no later test reaches a lambda that captured this object.
        kvprompt::setAnswerer({});
        kvprompt::setFileDialogAnswerer({});
    }
};

// Gives a record both its id and its sortid from one number: row(2, {...}) yields id 2 and sortid
// 2.
QVariantMap row(int id, QVariantMap fields)
{
    fields.insert("id", id);
    fields.insert("sortid", id);
    return fields;
}

// Three trips, 2 to 4 March 2026. Row 1 is Zeist and row 2 is Ede, which getInfoFromTripView
// relies on. Tests compare row counts against this size.
const QList<QVariantMap> trips = {
    row(1, {{"date", "20260302"}, {"locationfrom", "Utrecht"}, {"remarks", "first"}}),
    row(2, {{"date", "20260303"}, {"locationfrom", "Zeist"}, {"remarks", "second"}}),
    row(3, {{"date", "20260304"}, {"locationfrom", "Ede"}, {"remarks", "third"}}),
};
// Two alerts, so select all in the alert view selects 2 rows.
const QList<QVariantMap> alerts = {row(1, {{"location", "Delft"}}), row(2, {{"location", "Ede"}})};

// The log model column whose cell editor is a QDateEdit (see openDateEditor()).
constexpr int DateColumn = 2;
// The log model column whose cell editor is a QLineEdit; contextMenuOutlivesCellEditor reads it
// back to find the typed text.
constexpr int LocationFromColumn = 13;

// With selection (3, 5) the selected text is "lo wo": characters 3 to 7 of "hello world".
const QString Typed = QStringLiteral("hello world");

// Counts the rows the view reports as selected. viewTargets compares this count after each action.
int selectedRowCount(const kvDataView *view)
{
    return view->selectedRows().size();
}

} // namespace

// Drives the real window's Edit actions, context menus and file import. Each test opens its own
// window on a fresh library.
class TestWindowEdit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void textTargets_data();
    void textTargets();
    void dateEditorGetsNoTextActions_data();
    void dateEditorGetsNoTextActions();
    void viewTargets_data();
    void viewTargets();
    void selectAllThenDeleteLeavesNothingToUndo();
    void enabledStates();
    void pasteWaitsForCutOrCopy();
    void contextMenuKeepsRenameRunning();
    void contextMenuOutlivesCellEditor_data();
    void contextMenuOutlivesCellEditor();
    void getInfoFromTripView();
    void importFile_data();
    void importFile();
    void importWithoutLibraryTellsUser();
    void importRefusedTellsUser();
    void importFileNoUnitWrote_data();
    void importFileNoUnitWrote();

private:
    // Builds a new library file and window, opens the library and waits until the window is
    // active. Returns null on any failure, so every caller starts with QVERIFY.
    std::unique_ptr<Window> openWindow();
    // Gives the target the focus with "hello world" typed and "lo wo" selected; returns the
    // line edit to watch.
    QLineEdit *prepareTextTarget(Window &window, const QString &target);
    // Opens the date cell of row 0 and focuses it; returns null if that editor is not a QDateEdit
    // or never takes focus.
    QDateEdit *openDateEditor(Window &window);

    // One temporary folder for the whole run; each window gets its own library in it (edit1.kvdl,
    // edit2.kvdl, ...).
    QTemporaryDir m_dir;
    // Counts the libraries made; importFile also uses it to name its log file after the current
    // library, e.g. log3.bin beside edit3.kvdl.
    int m_file = 0;
    // Reset by every openWindow() call; used to mount drive "e" in contextMenuOutlivesCellEditor.
    kvtest::FakeVolumeSource *m_volumes = nullptr; // of the window openWindow() made last
};

// Each test starts from empty settings with the first-startup flag set, and "CLIP" on the
// clipboard. The expected clipboard and paste results in textTargets_data depend on that text.
void TestWindowEdit::init()
{
    // Uses the default QSettings location; clear() drops whatever an earlier test stored.
    QSettings settings;
    settings.clear();
    settings.setValue(QStringLiteral("korvanedevice_firststartup"), true);
    QGuiApplication::clipboard()->setText(QStringLiteral("CLIP"));
    // No dialog runner, so only getInfoFromTripView replaces dialog execution.
    kvprompt::setDialogRunner({});
}

void TestWindowEdit::cleanup()
{
    // getInfoFromTripView's runner captures that test's locals by reference; it must not outlive
    // the test.
    kvprompt::setDialogRunner({});
}

std::unique_ptr<Window> TestWindowEdit::openWindow()
{
    // Pre-increment: the first library is edit1.kvdl.
    const QString path = m_dir.filePath(QStringLiteral("edit%1.kvdl").arg(++m_file));
    // Fills the library with the trips and alerts above and one folder, "Work", holding record 1.
    // That is why select all in the folder view selects 1 row.
    if (!kvtest::buildFilledLibrary(path, trips, alerts, {{QStringLiteral("Work"), {1}}}))
        return nullptr;
    KorvaneDesktopSetup setup = kvtest::simulatedWindowSetup();
    // simulatedWindowSetup() supplies a FakeVolumeSource; the pointer is kept before the setup is
    // moved into the window.
    m_volumes = static_cast<kvtest::FakeVolumeSource *>(setup.volumeSource);
    auto window = std::make_unique<Window>(std::move(setup));
    if (!window->libraryOpen(path))
        return nullptr;
    window->show();
    window->activateWindow();
    // Focus checks later need an active window; without activation, hasFocus() would stay false
    // and the helpers would return null.
    if (!QTest::qWaitForWindowActive(window.get()))
        return nullptr;
    return window;
}

// Sets up one of three targets: the search field, the folder-name editor, or the text cell editor
// of row 0.
QLineEdit *TestWindowEdit::prepareTextTarget(Window &window, const QString &target)
{
    // Each target starts with the focus in the log view, whatever the previous step left focused.
    window.mileageLogView->setFocus(Qt::OtherFocusReason);
    QLineEdit *editor = nullptr;
    if (target == QLatin1String("search")) {
        editor = window.searchField;
    } else if (target == QLatin1String("name editor")) {
        // The rename the folder list starts, or one set up by hand where the list has none.
        QListWidgetItem *entry = kvtest::folderEntry(window.folderList, window.folderViews.first());
        // folder_insertEditor() may start the rename itself. When it leaves folderNameEditor null,
        // the branch below builds the same kind of editor by hand, over the item and with the
        // window's context menu.
        window.folder_insertEditor(entry);
        if (!window.folderNameEditor) {
            window.editedFolderItem = entry;
            window.folderNameEditor = new focusawareLineEdit(window.folderList->viewport());
            window.folderNameEditor->setGeometry(window.folderList->visualItemRect(entry));
            window.folderNameEditor->setContextMenuPolicy(Qt::CustomContextMenu);
            // Routes the editor's context menu to the window's own menu, which
            // contextMenuKeepsRenameRunning inspects.
            connect(window.folderNameEditor, &QWidget::customContextMenuRequested, &window,
                    &KorvaneDesktop::showWidgetContextMenu);
            window.folderNameEditor->show();
        }
        editor = window.folderNameEditor;
    } else {
        // edit() opens row 0's text cell. The window records the open editor in activeCellEditor;
        // anything other than a QLineEdit yields null.
        const QModelIndex index = window.mileageLogView->model()->index(0, LocationFromColumn);
        window.mileageLogView->setCurrentIndex(index);
        window.mileageLogView->edit(index);
        editor = qobject_cast<QLineEdit *>(window.activeCellEditor);
    }
    if (!editor)
        return nullptr;
    editor->setFocus(Qt::OtherFocusReason);
    // A target that never takes the focus yields null instead of a test that acts on the wrong
    // widget.
    if (!QTest::qWaitFor([editor] { return editor->hasFocus(); }))
        return nullptr;
    // Clearing first makes the text exactly Typed whatever the target held before. The undo row
    // expects the typing to be undone back to an empty field.
    editor->setText(QString());
    QTest::keyClicks(editor, Typed);
    editor->setSelection(3, 5);
    return editor;
}

QDateEdit *TestWindowEdit::openDateEditor(Window &window)
{
    // Row 0's date cell; its editor holds the trip's date, so the text is never empty.
    const QModelIndex index = window.mileageLogView->model()->index(0, DateColumn);
    window.mileageLogView->setCurrentIndex(index);
    window.mileageLogView->edit(index);
    auto *editor = qobject_cast<QDateEdit *>(window.activeCellEditor);
    if (!editor)
        return nullptr;
    editor->setFocus(Qt::OtherFocusReason);
    if (!QTest::qWaitFor([editor] { return editor->hasFocus(); }))
        return nullptr;
    return editor;
}

// Three targets times seven actions gives 21 rows, named like "search cut" or "cell editor undo".
void TestWindowEdit::textTargets_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("clipboard");
    struct Effect
    {
        const char *action;
        const char *text;
        const char *selected;
        const char *clipboard;
    };
    // From "hello world" with "lo wo" selected and "CLIP" on the clipboard.
    const Effect effects[] = {
        {"cut", "helrld", "", "lo wo"},
        {"copy", "hello world", "lo wo", "lo wo"},
        {"paste", "helCLIPrld", "", "CLIP"},
        {"delete", "helrld", "", "CLIP"},
        {"selectAll", "hello world", "hello world", "CLIP"},
        {"selectNone", "hello world", "", "CLIP"},
        {"undo", "", "", "CLIP"},
    };
    // Every target must show the same effect for each action.
    for (const char *target : {"search", "name editor", "cell editor"}) {
        for (const Effect &e : effects)
            QTest::addRow("%s %s", target, e.action)
                << target << e.action << e.text << e.selected << e.clipboard;
    }
}

// Applies one Edit slot to a focused text target and checks its text, selection, clipboard and
// focus.
void TestWindowEdit::textTargets()
{
    QFETCH(QString, target);
    QFETCH(QString, action);
    QFETCH(QString, text);
    QFETCH(QString, selected);
    QFETCH(QString, clipboard);
    Prompts prompts;
    auto window = openWindow();
    QVERIFY(window);
    // Clicking the log's entry in the side list shows the log page before the target is prepared.
    QTest::mouseClick(
        window->mileageLogEntry->listWidget()->viewport(), Qt::LeftButton, {},
        window->mileageLogEntry->listWidget()->visualItemRect(window->mileageLogEntry).center());
    QLineEdit *editor = prepareTextTarget(*window, target);
    QVERIFY(editor);
    QCOMPARE(editor->selectedText(), "lo wo");

    // Calls the slot directly, so the result does not depend on the action's enabled state.
    window->trigger(action);
    QCOMPARE(editor->text(), text);
    QCOMPARE(editor->selectedText(), selected);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    // The focus stays in the edited widget after every action.
    QVERIFY(editor->hasFocus());
    // Text actions never bring up a message, not even delete.
    QCOMPARE(prompts.texts, QStringList());
    // A text delete must not reach the records: the log still holds all three trips.
    QCOMPARE(window->mileageLogModel->rowCount(), trips.size());
    // In the name editor the delete empties the folder item's text as well, not only the editor's.
    if (target == QLatin1String("name editor") && action == QLatin1String("delete"))
        QCOMPARE(window->editedFolderItem->text(), "");
    QVERIFY(window->libraryClose());
}

void TestWindowEdit::dateEditorGetsNoTextActions_data()
{
    QTest::addColumn<QString>("action");
    for (const char *action : {"cut", "copy", "paste", "delete", "undo"})
        QTest::newRow(action) << action;
}

void TestWindowEdit::dateEditorGetsNoTextActions()
{
    QFETCH(QString, action);
    Prompts prompts;
    auto window = openWindow();
    QVERIFY(window);
    QDateEdit *editor = openDateEditor(*window);
    QVERIFY(editor);
    // The text part of the date editor. Selecting all of it gives a text action something it could
    // act on.
    auto *line = editor->findChild<QLineEdit *>();
    QVERIFY(line);
    line->selectAll();
    const QString before = line->text();
    QVERIFY(!before.isEmpty());

    window->trigger(action);
    // Text unchanged and the clipboard still "CLIP": the action did nothing to the date editor.
    QCOMPARE(line->text(), before);
    QCOMPARE(QGuiApplication::clipboard()->text(), "CLIP");
    // Delete in a date editor neither deletes records nor asks to delete a folder.
    QCOMPARE(prompts.texts, QStringList());
    // Recomputed after the action; cut, copy and paste all stay off for a date editor.
    window->treeEdit_updateActions();
    QVERIFY(!window->cutAction->isEnabled());
    QVERIFY(!window->copyAction->isEnabled());
    QVERIFY(!window->pasteAction->isEnabled());
    QVERIFY(window->libraryClose());
}

// Row 0 of the target view is selected first. Each row gives the prompt expected, or none, and the
// selected row count afterwards.
void TestWindowEdit::viewTargets_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<int>("selectedRows");
    const QString ask =
        QStringLiteral("Are you sure you want to permanently delete the selected record(s)?");
    // Row 0 is selected before the action.
    QTest::newRow("whole log delete") << "whole log"
                                      << "delete" << ask << 1;
    QTest::newRow("whole log select all") << "whole log"
                                          << "selectAll"
                                          << "" << 3;
    QTest::newRow("whole log select none") << "whole log"
                                           << "selectNone"
                                           << "" << 0;
    // Cut and paste on the whole log neither ask nor touch the selection or the clipboard.
    QTest::newRow("whole log cut") << "whole log"
                                   << "cut"
                                   << "" << 1;
    QTest::newRow("whole log paste") << "whole log"
                                     << "paste"
                                     << "" << 1;
    const QString askFolder =
        QStringLiteral("Are you sure you want to permanently delete the selected folder?");
    // A folder, whether its view or the folder list has the focus, asks about deleting the folder,
    // not its records.
    QTest::newRow("folder view delete") << "folder view" << "delete" << askFolder << 1;
    QTest::newRow("folder list delete") << "folder list" << "delete" << askFolder << 1;
    QTest::newRow("folder view select all") << "folder view" << "selectAll" << "" << 1;
    QTest::newRow("alert view delete") << "alert view"
                                       << "delete" << ask << 1;
    QTest::newRow("alert view select all") << "alert view"
                                           << "selectAll"
                                           << "" << 2;
    QTest::newRow("alert view select none") << "alert view"
                                            << "selectNone"
                                            << "" << 0;
}

// Shows the target's page, selects row 0, focuses the view or the folder list, then runs one
// action.
void TestWindowEdit::viewTargets()
{
    QFETCH(QString, target);
    QFETCH(QString, action);
    QFETCH(QString, prompt);
    QFETCH(int, selectedRows);
    Prompts prompts;
    auto window = openWindow();
    QVERIFY(window);
    const bool log = target == QLatin1String("whole log");
    const bool folder = target.startsWith(QLatin1String("folder"));
    // The side-list entry for the target: the first folder, the whole log or the alert book.
    // Clicking it switches the page stack.
    QListWidgetItem *entry = folder ? kvtest::folderEntry(window->folderList, window->folderViews.first())
                             : log ? window->mileageLogEntry : window->alertBookEntry;
    QTest::mouseClick(entry->listWidget()->viewport(), Qt::LeftButton, {},
                      entry->listWidget()->visualItemRect(entry).center());
    // "folder list" shows the same folder view as "folder view"; only the widget given the focus
    // differs.
    kvDataView *view = folder ? static_cast<kvDataView *>(window->folderViews.first())
                       : log ? static_cast<kvDataView *>(window->mileageLogView)
                           : static_cast<kvDataView *>(window->alertBookView);
    QCOMPARE(window->pageStack()->currentWidget(), view);
    view->selectRow(0);
    QWidget *focus = target == QLatin1String("folder list") ? static_cast<QWidget *>(window->folderList) : view;
    focus->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(focus->hasFocus());

    window->trigger(action);
    // Either no message or exactly the one expected.
    QCOMPARE(prompts.texts, prompt.isEmpty() ? QStringList() : QStringList{prompt});
    QCOMPARE(selectedRowCount(view), selectedRows);
    QCOMPARE(QGuiApplication::clipboard()->text(), "CLIP");
    // Cancelled: every record is still there.
    QCOMPARE(window->mileageLogModel->rowCount(), trips.size());
    QCOMPARE(window->alertBookModel->rowCount(), alerts.size());
    QVERIFY(window->libraryClose());
}

// Select all followed by delete clears the search field without leaving an undo step. After the
// update both undo and delete are disabled.
void TestWindowEdit::selectAllThenDeleteLeavesNothingToUndo()
{
    auto window = openWindow();
    QVERIFY(window);
    QLineEdit *field = prepareTextTarget(*window, QStringLiteral("search"));
    QVERIFY(field);
    window->treeEdit_selectAll();
    window->treeEdit_deleteAction();
    QCOMPARE(field->text(), "");
    QVERIFY(!field->isUndoAvailable());
    window->treeEdit_updateActions();
    QVERIFY(!window->undoAction->isEnabled());
    QVERIFY(!window->deleteAction->isEnabled());
    QVERIFY(window->libraryClose());
}

// Checks the enabled state of each action against the selection in the focused editor.
void TestWindowEdit::enabledStates()
{
    auto window = openWindow();
    QVERIFY(window);
    // The search field with "lo wo" selected: all six actions are on.
    QLineEdit *field = prepareTextTarget(*window, QStringLiteral("search"));
    QVERIFY(field);
    window->treeEdit_updateActions();
    for (QAction *action : {window->cutAction, window->copyAction, window->deleteAction,
                            window->selectNoneAction, window->selectAllAction, window->undoAction})
        QVERIFY2(action->isEnabled(), qPrintable(action->text()));

    // With no selection only select all stays on, since text remains to select.
    field->deselect();
    window->treeEdit_updateActions();
    for (QAction *action :
         {window->cutAction, window->copyAction, window->deleteAction, window->selectNoneAction})
        QVERIFY2(!action->isEnabled(), qPrintable(action->text()));
    QVERIFY(window->selectAllAction->isEnabled());

    // A text cell editor with a selection, then without focus on any editor.
    QLineEdit *cell = prepareTextTarget(*window, QStringLiteral("cell editor"));
    QVERIFY(cell);
    window->treeEdit_updateActions();
    QVERIFY(window->cutAction->isEnabled());
    QVERIFY(window->selectAllAction->isEnabled());
    // Even with text typed into the cell editor, undo is reported disabled.
    QVERIFY(!window->undoAction->isEnabled());
    QVERIFY(window->libraryClose());
}

// Paste stays off until the window's own cut or copy. Text put on the clipboard from elsewhere
// ("CLIP" from init()) is not enough.
void TestWindowEdit::pasteWaitsForCutOrCopy()
{
    auto window = openWindow();
    QVERIFY(window);
    QLineEdit *field = prepareTextTarget(*window, QStringLiteral("search"));
    QVERIFY(field);
    window->treeEdit_updateActions();
    QVERIFY(!window->pasteAction->isEnabled());
    // Text on the clipboard from elsewhere is not reason enough.
    window->treeEdit_pasteAction();
    window->treeEdit_updateActions();
    QVERIFY(!window->pasteAction->isEnabled());
    window->treeEdit_copyAction();
    // Copy enables paste at once, without an updateActions() call.
    QVERIFY(window->pasteAction->isEnabled());
    field->deselect();
    window->treeEdit_updateActions();
    // Enabled paste survives losing the selection; pasteEnabled holds the flag.
    QVERIFY(window->pasteAction->isEnabled());
    QVERIFY(window->pasteEnabled);
    QVERIFY(window->libraryClose());
}

// Opens the window's context menu on a folder-name editor in the middle of a rename, reads its
// items and closes it.
void TestWindowEdit::contextMenuKeepsRenameRunning()
{
    auto window = openWindow();
    QVERIFY(window);
    QLineEdit *editor = prepareTextTarget(*window, QStringLiteral("name editor"));
    QVERIFY(editor);
    auto *nameEditor = window->folderNameEditor;
    // The menu must not count as the editor losing the focus, which could end the rename.
    QSignalSpy lost(nameEditor, &focusawareLineEdit::focusLost);

    QStringList shown;
    bool closed = false;
    // The menu runs its own loop: look at it once it is up, then close it.
    auto *poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || closed)
            return;
        for (QAction *action : menu->actions())
            shown << action->text();
        closed = true;
        menu->close();
    });
    poll->start(10);
    // Returns only after the menu's loop ends, which happens when the timer closes it.
    emit nameEditor->customContextMenuRequested(QPoint(5, 5));
    poll->stop();
    delete poll;

    QVERIFY(closed);
    // Five items: Cut, Copy, Paste, Select All and Select None. There is no Delete or Undo in the
    // editor's menu.
    QCOMPARE(shown, (QStringList{"&Cut", "&Copy", "&Paste", "Select All", "Select None"}));
    QCOMPARE(lost.size(), 0);
    QVERIFY(!nameEditor->focusEventsBlocked());
    // The editor is the window's focus child again (whether the window is still the active
    // one after a popup is up to the platform).
    QCOMPARE(window->focusWidget(), nameEditor);
    // The rename goes on with the typed text untouched.
    QCOMPARE(nameEditor->text(), Typed);
    QVERIFY(window->libraryClose());
}

// A trip's cell editor with its context menu open (the menu's own loop runs) when an import
// ends or a unit arrives: the window closes the editor under the menu, keeping what was typed,
// and the menu neither goes with it nor touches it when it closes.
void TestWindowEdit::contextMenuOutlivesCellEditor_data()
{
    // One row where an import finishes, one where a key is mounted while the menu is up.
    QTest::addColumn<bool>("unit");
    QTest::newRow("an import ends") << false;
    QTest::newRow("a unit is announced") << true;
}

void TestWindowEdit::contextMenuOutlivesCellEditor()
{
    QFETCH(bool, unit);
    // The key's panel checks for no update on connection.
    kvtest::settingsOfReturningUser();
    Prompts prompts;
    auto window = openWindow();
    QVERIFY(window);
    QLineEdit *line = prepareTextTarget(*window, QStringLiteral("cell editor"));
    QVERIFY(line);
    // A QPointer turns null when the window deletes the editor under the menu, so the checks below
    // can tell it went.
    const QPointer<QLineEdit> editor = line;
    if (unit) {
        // Writes the key's system file to drive "e" now; the drive is mounted later, from inside
        // the menu's loop.
        QVERIFY(kvtest::writeZrtSystemFile(m_volumes->drive(QStringLiteral("e")),
                                           kvtest::zrtKeySystemFile()));
        // The library is the key's: the window keeps it open and asks nothing.
        setSetting(QString::fromLatin1(kvdb::KeyMatchedId), QStringLiteral("1.2.3.4.5.6.7.8"),
                   QSqlDatabase::database());
    }
    // One trip-summary record, parsed here so the import can start later without reading a file;
    // the count is checked before the menu opens.
    kvtest::MilRecordFields mil;
    mil.type = kvtest::TripSummaryType;
    mil.dateWord = kvtest::dateWord(2026, 3, 8);
    mil.timeWord = kvtest::timeWord(9, 15, 0);
    mil.latitude = 85260000;
    mil.longitude = 111060000;
    mil.duration = 1800;
    const QList<LogRecord> imported =
        parseMileageLogFile(kvtest::milFile({kvtest::milRecord(mil)}));
    QCOMPARE(imported.size(), 1);
    QSignalSpy finished(window->importer(), &kvImportRecords::importFinished);

    QPointer<QMenu> menu;
    bool started = false;
    bool closing = false;
    QTimer poll;
    // The first tick with a menu up starts the event, only once. Later ticks wait until the window
    // has reacted: a panel for the unit, a finished signal for the import.
    connect(&poll, &QTimer::timeout, this, [&] {
        if (!started) {
            menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            started = true;
            if (unit) {
                m_volumes->mount(QStringLiteral("e"));
            } else {
                window->importer()->setRecords(imported);
                window->importer()->startImport();
            }
            return;
        }
        if (closing || !menu || !(unit ? window->panel() != nullptr : !finished.isEmpty()))
            return;
        // The user closes the menu once the window has dealt with the event, after whatever
        // it left queued (the editor's deletion among it).
        closing = true;
        QMetaObject::invokeMethod(
            menu, [&] { menu->close(); }, Qt::QueuedConnection);
    });
    poll.start(10);
    // Blocks in the menu's loop until the queued close runs.
    emit editor->customContextMenuRequested(QPoint(5, 5));
    poll.stop();

    QVERIFY(started);
    QVERIFY(closing);
    // No popup is left once the emit returns.
    QVERIFY(!QApplication::activePopupWidget());
    // The editor went while the menu was open; its text counted as typed.
    QVERIFY(!editor);
    QVERIFY(window->mileageLogView);
    const QAbstractItemModel *shown = window->mileageLogView->model();
    QStringList places;
    // The typed text in any row's location shows the editor's text was committed before the editor
    // was deleted.
    for (int row = 0; row < shown->rowCount(); ++row)
        places << shown->index(row, LocationFromColumn).data().toString();
    QVERIFY2(places.contains(Typed), qPrintable(places.join(", ")));
    if (unit) {
        // The key's panel is set up within 20 seconds and becomes the current page.
        QTRY_VERIFY_WITH_TIMEOUT(window->panel() && window->panel()->isInitialized(), 20000);
        QCOMPARE(window->pageStack()->currentWidget(), window->panel());
    } else {
        QVERIFY(window->importer()->importSucceeded());
        // The imported trip is added next to the three already there.
        QCOMPARE(window->mileageLogModel->rowCount(), trips.size() + 1);
    }
    QVERIFY(window->libraryClose());
}

// The runner stands in for the dialog: it reads the record indicator, clicks Next, reads the next
// record's location, then clicks OK. Row 1 selected gives "Record 2 of 3"; Next moves to row 2,
// "Ede".
void TestWindowEdit::getInfoFromTripView()
{
    auto window = openWindow();
    QVERIFY(window);
    QString indicator;
    QString location;
    kvprompt::setDialogRunner([&](QDialog *dialog) {
        indicator = dialog->findChild<QLabel *>("wRecordIndicator")->text();
        dialog->findChild<QPushButton *>("wNext")->click();
        location = dialog->findChild<QLabel *>("wLabelLocationFrom")->text();
        dialog->findChild<QPushButton *>("wOk")->click();
        return dialog->result();
    });
    window->mileageLogView->selectRow(1);
    window->mileageLogView->openGetInfo();
    QCOMPARE(indicator, "Record 2 of 3");
    QCOMPARE(location, "Ede");
    // The view's selection followed the dialog.
    QCOMPARE(window->mileageLogView->selectedRows(), QList<int>{2});
    QVERIFY(window->libraryClose());
}

// Three file contents: a MIL file with one trip summary, a dump with one trip summary, and two
// bytes. The two-byte file still imports, with no new trips.
void TestWindowEdit::importFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("newTrips");
    const quint32 lat = 85260000;
    const quint32 lon = 111060000;
    kvtest::MilRecordFields mil;
    mil.type = kvtest::TripSummaryType;
    mil.dateWord = kvtest::dateWord(2026, 3, 5);
    mil.timeWord = kvtest::timeWord(9, 15, 0);
    mil.latitude = lat;
    mil.longitude = lon;
    mil.odometer = 1234;
    mil.duration = 1800;
    mil.tripTypeCode = 1;
    QTest::newRow("MIL file") << kvtest::milFile({kvtest::milRecord(mil)}) << 1;
    const QDateTime start(QDate(2026, 3, 6), QTime(8, 0));
    QTest::newRow("dump") << kvtest::dumpPages({kvtest::dumpRecord(kvtest::tripSummary(
                                                   start, start.addSecs(1800), 200, lat, lon))},
                                               false)
                          << 1;
    QTest::newRow("two bytes") << QByteArray("MI") << 0;
}

void TestWindowEdit::importFile()
{
    QFETCH(QByteArray, content);
    QFETCH(int, newTrips);
    Prompts prompts;
    auto window = openWindow();
    QVERIFY(window);
    // Named after the current library's number, so each row writes its own file.
    const QString file = m_dir.filePath(QStringLiteral("log%1.bin").arg(m_file));
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(content), content.size());
    }
    // The import's file dialog receives this path.
    prompts.files << file;
    QSignalSpy finished(window->importer(), &kvImportRecords::importFinished);
    // Not connected to any menu: invoked by name.
    QVERIFY(QMetaObject::invokeMethod(window.get(), "importMileageLogFile"));
    // Waits up to 20 seconds for the import to finish.
    QVERIFY(finished.wait(20000));
    QVERIFY(window->importer()->importSucceeded());
    QCOMPARE(prompts.texts, QStringList());
    // Both the model and the view's own model show the new trips.
    QCOMPARE(window->mileageLogModel->rowCount(), trips.size() + newTrips);
    QCOMPARE(window->mileageLogView->model()->rowCount(), trips.size() + newTrips);
    QVERIFY(window->libraryClose());
}

// With no library open, the import stops at a message: no file dialog, no import started.
void TestWindowEdit::importWithoutLibraryTellsUser()
{
    Prompts prompts;
    Window window;
    QSignalSpy started(window.importer(), &kvImportRecords::importStart);
    window.importMileageLogFile();
    QCOMPARE(prompts.texts,
             QStringList{"Open or create a database before importing a mileage log file."});
    QCOMPARE(prompts.fileDialogs, 0);
    QVERIFY(!window.importer()->isRunning());
    QCOMPARE(started.size(), 0);
}

// An import the importer refuses to start brings up a message and leaves no records behind for the
// next start.
void TestWindowEdit::importRefusedTellsUser()
{
    Prompts prompts;
    auto window = openWindow();
    QVERIFY(window);
    const QString file = m_dir.filePath(QStringLiteral("refused.bin"));
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        kvtest::MilRecordFields mil;
        mil.dateWord = kvtest::dateWord(2026, 3, 5);
        mil.timeWord = kvtest::timeWord(9, 15, 0);
        mil.latitude = 85260000;
        mil.longitude = 111060000;
        mil.duration = 1800;
        QVERIFY(out.write(kvtest::milFile({kvtest::milRecord(mil)})) > 0);
    }
    prompts.files << file;
    // Without its trip model the import refuses to start.
    window->importer()->setMileageLogModel(nullptr);
    window->importMileageLogFile();
    // The message asks the user to wait for a running import, though here the refusal comes from
    // the missing model.
    QCOMPARE(prompts.texts, QStringList{"The mileage log file could not be imported now. Please "
                                        "wait until the running import has finished and try "
                                        "again."});
    QVERIFY(!window->importer()->isRunning());

    // The refused records are not left behind: the next start (a device import, say) does
    // not bring them in.
    window->importer()->setMileageLogModel(window->mileageLogModel);
    QSignalSpy finished(window->importer(), &kvImportRecords::importFinished);
    QVERIFY(window->importer()->startImport());
    QVERIFY(finished.wait(20000));
    QCOMPARE(window->mileageLogModel->rowCount(), trips.size());
    QVERIFY(window->libraryClose());
}

// What no unit can have written is not read: a FIFO (the window would wait for a writer), a
// device, a file larger than the largest log a unit holds. Like an unreadable file, it ends the
// import without a word.
void TestWindowEdit::importFileNoUnitWrote_data()
{
    // Four kinds of picked file: a FIFO, links to a FIFO and to a device, and a MIL file one byte
    // over kvMaxLogFileSize.
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("link to a FIFO") << "link to fifo";
    QTest::newRow("link to a device") << "link to device";
    QTest::newRow("one byte larger than the largest log") << "too large";
}

void TestWindowEdit::importFileNoUnitWrote()
{
    QFETCH(QString, kind);
    Prompts prompts;
    auto window = openWindow();
    QVERIFY(window);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("log.bin"));
    // The picked file itself, or what it links to.
    kvtest::FifoTrap fifo(kind == QLatin1String("fifo") ? file
                                                        : folder.filePath(QStringLiteral("fifo")));
    QVERIFY(fifo.isValid());
    if (kind == QLatin1String("link to fifo")) {
        QVERIFY(QFile::link(fifo.path(), file));
    } else if (kind == QLatin1String("link to device")) {
        // A link to /dev/null, a character device.
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), file));
    } else if (kind == QLatin1String("too large")) {
        // A "MIL" file, its records a hole: costs no disk.
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // milFile({}) writes 64 bytes; resize() then extends the file to kvMaxLogFileSize + 1.
        QCOMPARE(out.write(kvtest::milFile({})), qint64(64));
        QVERIFY(out.resize(kvMaxLogFileSize + 1));
    }
    prompts.files << file;
    QSignalSpy started(window->importer(), &kvImportRecords::importStart);
    QVERIFY(QMetaObject::invokeMethod(window.get(), "importMileageLogFile"));
    // The window never waited on the FIFO for a writer.
    QVERIFY(!fifo.readerWasBlocked());
    // Exactly one file dialog, and no message about the file.
    QCOMPARE(prompts.fileDialogs, 1);
    QCOMPARE(prompts.texts, QStringList());
    // An import would have started at once.
    QVERIFY(!window->importer()->isRunning());
    QCOMPARE(started.size(), 0);
    QCOMPARE(window->mileageLogModel->rowCount(), trips.size());
    QVERIFY(window->libraryClose());
}

// Test entry point for this class; the generated moc file follows.
KV_TEST_MAIN(TestWindowEdit)
#include "tst_window_edit.moc"
