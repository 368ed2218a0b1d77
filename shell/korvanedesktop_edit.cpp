// The Edit menu: its actions work on the line editor that has the keyboard focus (the inline
// folder-name editor, the search field, a text cell editor of a record view), and some of them
// on the record views and the folder list. The same actions form the editors' context menu.
#include "shell/korvanedesktop.h"

#include "shell/kvcollectionwidget.h"
#include "views/focusawarelineedit.h"
#include "views/kvalertbookview.h"
#include "views/kvmileagelogview.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QStackedLayout>

QLineEdit *KorvaneDesktop::focusedNameEditor() const
{
    return folderNameEditor && folderNameEditor->hasFocus() ? folderNameEditor : nullptr;
}

QLineEdit *KorvaneDesktop::focusedSearchField() const
{
    return searchField->hasFocus() ? searchField : nullptr;
}

QLineEdit *KorvaneDesktop::focusedCellEditor() const
{
    // Only a plain text cell: date, time and trip-type editors have nothing to cut or paste.
    auto *line = qobject_cast<QLineEdit *>(activeCellEditor);
    if (!line || !line->hasFocus())
        return nullptr;
    const kvDataView *view = currentRecordView();
    return view && isLineEditorCell(view->currentIndex()) ? line : nullptr;
}

QLineEdit *KorvaneDesktop::focusedTextTarget() const
{
    if (QLineEdit *editor = focusedNameEditor())
        return editor;
    if (QLineEdit *editor = focusedSearchField())
        return editor;
    return focusedCellEditor();
}

void KorvaneDesktop::treeEdit_undoAction()
{
    if (QLineEdit *editor = focusedTextTarget())
        editor->undo();
}

void KorvaneDesktop::treeEdit_cutAction()
{
    if (QLineEdit *editor = focusedTextTarget()) {
        editor->cut();
        pasteAction->setEnabled(true);
        pasteEnabled = true;
    }
}

void KorvaneDesktop::treeEdit_copyAction()
{
    if (QLineEdit *editor = focusedTextTarget()) {
        editor->copy();
        pasteAction->setEnabled(true);
        pasteEnabled = true;
    }
}

void KorvaneDesktop::treeEdit_pasteAction()
{
    if (QLineEdit *editor = focusedTextTarget())
        editor->paste();
}

kvDataView *KorvaneDesktop::selectedListView() const
{
    if (selectedListItem && selectedListItem == mileageLogEntry)
        return mileageLogView;
    if (selectedListItem && selectedListItem == alertBookEntry) {
        if (alertBookView)
            alertBookView->placeRows();
        return alertBookView;
    }
    if (!currentListItem)
        return nullptr;
    // The folder view that is shown.
    kvMileagelogView *view = currentTripView();
    return view && view != mileageLogView ? view : nullptr;
}

void KorvaneDesktop::treeEdit_selectAll()
{
    for (QLineEdit *editor : {focusedSearchField(), focusedNameEditor(), focusedCellEditor()}) {
        if (editor) {
            editor->selectAll();
            return;
        }
    }
    if (kvDataView *view = selectedListView()) {
        view->selectAll();
        view->setFocus(Qt::OtherFocusReason);
    }
}

void KorvaneDesktop::treeEdit_deselectAll()
{
    for (QLineEdit *editor : {focusedSearchField(), focusedNameEditor(), focusedCellEditor()}) {
        if (editor) {
            editor->deselect();
            return;
        }
    }
    if (kvDataView *view = selectedListView())
        view->clearSelection();
}

void KorvaneDesktop::removeSelectedText(QLineEdit *editor)
{
    if (!editor->hasSelectedText())
        return;
    const QString text = editor->text();
    const int start = editor->selectionStart();
    const int length = editor->selectedText().size();
    const QString rest = text.left(start) + text.right(text.size() - length - start);
    if (editor != folderNameEditor) {
        editor->setText(rest);
        return;
    }
    // As a rename does it: the entry's own text steps aside while the editor holds the name.
    const bool listening = disconnect(folderNameEditor, &QLineEdit::textChanged, this,
                                      &KorvaneDesktop::folder_onEditTextChange);
    if (editedFolderItem)
        editedFolderItem->setText(QString());
    const int cursor = editor->cursorPosition();
    editor->setText(rest);
    editor->setCursorPosition(cursor);
    if (listening)
        connect(folderNameEditor, &QLineEdit::textChanged, this,
                &KorvaneDesktop::folder_onEditTextChange);
}

void KorvaneDesktop::treeEdit_deleteAction()
{
    if (mileageLogView && mileageLogView->hasFocus()) {
        mileageLogView->removeRecords();
        return;
    }
    if (alertBookView && alertBookView->hasFocus()) {
        alertBookView->removeRecords();
        return;
    }
    if (folderList->hasFocus()) {
        folderList->removeCollection();
        return;
    }
    for (QLineEdit *editor : {focusedNameEditor(), focusedSearchField()}) {
        if (editor) {
            removeSelectedText(editor);
            return;
        }
    }
    // A focused date, time or trip-type editor is a target too, with nothing to delete: the
    // key must not fall through to deleting the folder.
    if (activeCellEditor && activeCellEditor->hasFocus()) {
        if (QLineEdit *editor = focusedCellEditor())
            removeSelectedText(editor);
        return;
    }
    // Anything else, a folder view for one: the folder itself (the list asks first).
    folderList->removeCollection();
}

void KorvaneDesktop::treeEdit_updateActions()
{
    cutAction->setEnabled(false);
    copyAction->setEnabled(false);
    QWidget *page = viewStack->currentWidget();
    if (!page || !page->hasFocus()) {
        deleteAction->setEnabled(false);
        selectAllAction->setEnabled(false);
        selectNoneAction->setEnabled(false);
    }
    pasteAction->setEnabled(pasteEnabled);
    undoAction->setEnabled(false);

    auto enableTextActions = [this](const QLineEdit *editor) {
        const bool selected = editor->hasSelectedText();
        cutAction->setEnabled(selected);
        copyAction->setEnabled(selected);
        deleteAction->setEnabled(selected);
        selectNoneAction->setEnabled(selected);
        selectAllAction->setEnabled(true);
    };
    if (QLineEdit *editor = focusedNameEditor()) {
        enableTextActions(editor);
        undoAction->setEnabled(editor->isUndoAvailable());
        return;
    }
    if (activeCellEditor && activeCellEditor->hasFocus()) {
        if (QLineEdit *editor = focusedCellEditor())
            enableTextActions(editor);
        return;
    }
    if (QLineEdit *editor = focusedSearchField()) {
        enableTextActions(editor);
        undoAction->setEnabled(editor->isUndoAvailable());
    }
}

std::unique_ptr<QMenu> KorvaneDesktop::buildEditContextMenu()
{
    // The window's child, not the editor's: a cell editor that its view closes while the menu
    // runs is deleted inside the menu's loop, and its children with it.
    auto menu = std::make_unique<QMenu>(this);
    menu->addActions({cutAction, copyAction, pasteAction, selectAllAction, selectNoneAction});
    return menu;
}

void KorvaneDesktop::showWidgetContextMenu(const QPoint &pos)
{
    const QPointer<QWidget> target = qobject_cast<QWidget *>(sender());
    if (!target)
        return;
    // Opening the menu takes the focus, which would otherwise end a rename.
    const bool nameEditor = target == folderNameEditor;
    if (nameEditor)
        folderNameEditor->setFocusEventsBlocked(true);
    const std::unique_ptr<QMenu> menu = buildEditContextMenu();
    // An import that ends or a unit that arrives meanwhile may close the editor.
    menu->exec(target->mapToGlobal(pos));
    if (target)
        target->setFocus(Qt::PopupFocusReason);
    if (nameEditor && folderNameEditor)
        folderNameEditor->setFocusEventsBlocked(false);
}
