// Slots whose behaviour comes with the window's later features (library open and close,
// device panels, record views, folders, search, edit menu, dialogs). Until
// then they do nothing, so every connection and menu action of the frame can already be made.
#include "shell/korvanedesktop.h"

#include <QAction>

void KorvaneDesktop::addSmartFolder() {}
void KorvaneDesktop::editSmartFolder(int) {}
void KorvaneDesktop::refreshFolderView() {}
void KorvaneDesktop::folder_finishEdit() {}
void KorvaneDesktop::folder_insertEditor(QListWidgetItem *) {}
void KorvaneDesktop::folder_onEditTextChange(const QString &) {}
void KorvaneDesktop::addEmptyFolder() {}
void KorvaneDesktop::openAboutDialog() {}
void KorvaneDesktop::openPreferencesDialog() {}
void KorvaneDesktop::checkForDesktopUpdates() {}
void KorvaneDesktop::desktopUpdateDialogResult(int) {}
void KorvaneDesktop::device_Connected(int) {}
void KorvaneDesktop::device_DisConnected() {}
void KorvaneDesktop::device_initDone() {}
void KorvaneDesktop::device_ImportLogData() {}
void KorvaneDesktop::device_manualUpdate() {}
void KorvaneDesktop::removeFolderFromList(int) {}
void KorvaneDesktop::removeSmartFolderFromList(int) {}
void KorvaneDesktop::addSmartFolderToList(int) {}
void KorvaneDesktop::performFolderNameEdit() {}
void KorvaneDesktop::updateDeviceMenu() {}
void KorvaneDesktop::updateCollectionView(int) {}

// A click on a side-list entry: the entry becomes the one "Print..." and "Export..." are for,
// and a running folder-name edit on another entry ends.
void KorvaneDesktop::folder_removeEditor(QListWidgetItem *item)
{
    if (item != currentListItem) {
        currentListItem = item;
        printMenuAction->setEnabled(false);
        exportAction->setEnabled(false);
    }
    // Also for the entry clicked again: showing its page just disabled both.
    if (item)
        updatePrintMenu(item);
    if (editedFolderItem && folderNameEditor && item != editedFolderItem)
        folder_finishEdit();
}
