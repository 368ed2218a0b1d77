// The window's menu bar: File, Edit, Records, device menu, Help.
#include "shell/korvanedesktop.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

// Builds the whole menu bar. Every action is parented to the window, so the window owns and
// deletes it, and the member pointers stay valid for the window's lifetime.
void KorvaneDesktop::createMenus()
{
    // Creates an action, wires its triggered signal to the given member slot, adds it to the menu,
    // and sets its initial enabled state. With a null menu, the action exists and keeps its
    // shortcut but sits in no menu.
    auto addAction = [this](QMenu *menu, const QString &text, void (KorvaneDesktop::*slot)(),
                            bool enabled) {
        auto *action = new QAction(text, this);
        connect(action, &QAction::triggered, this, slot);
        if (menu)
            menu->addAction(action);
        action->setEnabled(enabled);
        return action;
    };

    fileMenu = menuBar()->addMenu(tr("File"));
    newFolderAction =
        addAction(fileMenu, tr("New MileageLog folder"), &KorvaneDesktop::addEmptyFolder, false);
    newSmartFolderAction = addAction(fileMenu, tr("New Smart MileageLog folder..."),
                                     &KorvaneDesktop::addSmartFolder, false);
    fileMenu->addSeparator();
    // Built without the helper, so its enabled state is set separately below.
    newLibraryAction = new QAction(tr("Create new database..."), this);
    connect(newLibraryAction, &QAction::triggered, this, &KorvaneDesktop::action_NewLibrary);
    fileMenu->addAction(newLibraryAction);
    openLibraryAction = addAction(fileMenu, tr("Open existing database..."),
                                  &KorvaneDesktop::action_OpenLibrary, true);
    closeLibraryAction = new QAction(tr("Close current database"), this);
    connect(closeLibraryAction, &QAction::triggered, this, &KorvaneDesktop::action_CloseLibrary);
    fileMenu->addAction(closeLibraryAction);
    newLibraryAction->setEnabled(true);
    openLibraryAction->setEnabled(true);
    // Reflects only whether a library is open at the moment the menus are built. Later opening or
    // closing must update this action itself.
    closeLibraryAction->setEnabled(libraryInfo.isOpen());
    fileMenu->addSeparator();
    preferencesAction =
        addAction(fileMenu, tr("Preferences"), &KorvaneDesktop::openPreferencesDialog, true);
    fileMenu->addSeparator();
    exportAction = addAction(fileMenu, tr("Export..."), &KorvaneDesktop::exportToCsv, true);
    printMenuAction = addAction(fileMenu, tr("Print..."), &KorvaneDesktop::printAction, true);
    fileMenu->addSeparator();
    quitAction = addAction(fileMenu, tr("Quit"), &KorvaneDesktop::quitApplication, true);
    // The shortcut text goes through tr, so a translation can change the key combination.
    quitAction->setShortcut(QKeySequence(tr("Ctrl+Q")));

    editMenu = menuBar()->addMenu(tr("Edit"));
    // All Edit actions start disabled. The standard key sequences give each platform's own
    // bindings, and setShortcuts can attach several keys to one action.
    cutAction = addAction(editMenu, tr("&Cut"), &KorvaneDesktop::treeEdit_cutAction, false);
    cutAction->setShortcuts(QKeySequence::Cut);
    copyAction = addAction(editMenu, tr("&Copy"), &KorvaneDesktop::treeEdit_copyAction, false);
    copyAction->setShortcuts(QKeySequence::Copy);
    pasteAction = addAction(editMenu, tr("&Paste"), &KorvaneDesktop::treeEdit_pasteAction, false);
    pasteAction->setShortcuts(QKeySequence::Paste);
    deleteAction = addAction(editMenu, tr("Delete"), &KorvaneDesktop::treeEdit_deleteAction, false);
    // A literal sequence, not translated, unlike the Quit and Select None shortcuts.
    deleteAction->setShortcut(QKeySequence(QStringLiteral("Backspace")));
    selectAllAction =
        addAction(editMenu, tr("Select All"), &KorvaneDesktop::treeEdit_selectAll, false);
    selectAllAction->setShortcuts(QKeySequence::SelectAll);
    selectNoneAction =
        addAction(editMenu, tr("Select None"), &KorvaneDesktop::treeEdit_deselectAll, false);
    selectNoneAction->setShortcut(QKeySequence(tr("Shift+Ctrl+A")));
    // Kept up to date with the others, but in no menu: neither the user nor its shortcut
    // reaches it.
    undoAction = addAction(nullptr, tr("&Undo"), &KorvaneDesktop::treeEdit_undoAction, false);
    undoAction->setShortcuts(QKeySequence::Undo);

    recordsMenu = menuBar()->addMenu(tr("Records"));
    // Starts disabled. Its contents are rebuilt by updateRecordsMenu each time it is about to
    // open.
    recordsMenu->setEnabled(false);
    connect(recordsMenu, &QMenu::aboutToShow, this, &KorvaneDesktop::updateRecordsMenu);
    selectAllAction->setEnabled(false);
    selectNoneAction->setEnabled(false);

    deviceMenu = menuBar()->addMenu(tr("Korvane device"));
    // Starts disabled, and updateDeviceMenu runs just before each opening, so its entries match
    // the device state at that moment.
    deviceMenu->setEnabled(false);
    connect(deviceMenu, &QMenu::aboutToShow, this, &KorvaneDesktop::updateDeviceMenu);

    helpMenu = menuBar()->addMenu(tr("Help"));
    // The Help entries are enabled from the start, whether or not a library or device is present.
    aboutAction = addAction(helpMenu, tr("About"), &KorvaneDesktop::openAboutDialog, true);
    checkUpdateAction = addAction(helpMenu, tr("Check for Korvane Desktop update"),
                                  &KorvaneDesktop::checkForDesktopUpdates, true);
}
