// Slots whose behaviour comes with the window's later features (library open and close,
// record views, folders, search, edit menu, dialogs). Until
// then they do nothing, so every connection and menu action of the frame can already be made.
#include "shell/korvanedesktop.h"

#include <QAction>

void KorvaneDesktop::performSearch() {}
void KorvaneDesktop::updateSearchField() {}
void KorvaneDesktop::updateSearchFieldF() {}
void KorvaneDesktop::importMileageLogFile() {}
void KorvaneDesktop::treeEdit_undoAction() {}
void KorvaneDesktop::treeEdit_deleteAction() {}
void KorvaneDesktop::treeEdit_cutAction() {}
void KorvaneDesktop::treeEdit_copyAction() {}
void KorvaneDesktop::treeEdit_pasteAction() {}
void KorvaneDesktop::treeEdit_selectAll() {}
void KorvaneDesktop::treeEdit_deselectAll() {}
void KorvaneDesktop::treeEdit_updateActions() {}
