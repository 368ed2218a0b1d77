// Slots whose behaviour comes with the window's later features (library open and close,
// device panels, record views, folders, search, edit menu, print and export, dialogs). Until
// then they do nothing, so every connection and menu action of the frame can already be made.
#include "shell/korvanedesktop.h"

void KorvaneDesktop::addSmartFolder() {}
void KorvaneDesktop::editSmartFolder(int) {}
void KorvaneDesktop::performSearch() {}
void KorvaneDesktop::showWidgetContextMenu(const QPoint &) {}
void KorvaneDesktop::refreshFolderView() {}
void KorvaneDesktop::folder_finishEdit() {}
void KorvaneDesktop::folder_insertEditor(QListWidgetItem *) {}
void KorvaneDesktop::folder_removeEditor(QListWidgetItem *) {}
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
void KorvaneDesktop::printAction() {}
void KorvaneDesktop::doPrint() {}
void KorvaneDesktop::exportToCsv() {}
void KorvaneDesktop::writeCsvToFile() {}
void KorvaneDesktop::updateSearchField() {}
void KorvaneDesktop::updateSearchFieldF() {}
void KorvaneDesktop::updatePrintMenu(QListWidgetItem *) {}
void KorvaneDesktop::updatePrintMenu() {}
void KorvaneDesktop::importMileageLogFile() {}
void KorvaneDesktop::treeEdit_undoAction() {}
void KorvaneDesktop::treeEdit_deleteAction() {}
void KorvaneDesktop::treeEdit_cutAction() {}
void KorvaneDesktop::treeEdit_copyAction() {}
void KorvaneDesktop::treeEdit_pasteAction() {}
void KorvaneDesktop::treeEdit_selectAll() {}
void KorvaneDesktop::treeEdit_deselectAll() {}
void KorvaneDesktop::treeEdit_updateActions() {}
void KorvaneDesktop::updateCollectionView(int) {}
