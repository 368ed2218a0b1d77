// The folders of the open library in the side list: automatic names, adding plain folders,
// the rule editor of smart folders, removal, the refresh after trips were dropped on a folder,
// and renaming a folder in place.
#include "shell/korvanedesktop.h"

#include "library/kvcollections.h"
#include "library/kvdatabase.h"
#include "library/kvimportrecords.h"
#include "library/kvprompt.h"
#include "library/kvtablemodel.h"
#include "shell/kvcollectionwidget.h"
#include "shell/kvlibrarygate.h"
#include "views/focusawarelineedit.h"
#include "views/kvcollectionlabel.h"
#include "views/kvmileagelogproxymodel.h"
#include "views/kvmileagelogview.h"
#include "views/kvsmartselectiondialog.h"

#include <QAction>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStackedLayout>

#include <algorithm>

namespace {

const QString inlineEditStyle = QStringLiteral(
    "#inlineEdit { font-family: \"Lucida Grande\"; font-size: 12px;border:1px solid #7DAEC6;}");

// Where the name editor sits on its entry: past the icon, a little lower, a fixed height.
constexpr int EditorLeft = 51;
constexpr int EditorTop = 2;
constexpr int EditorHeight = 18;
// The editor never grows past the list's width less this.
constexpr int EditorRightMargin = 52;

kvCollectionInfo folderOf(const QListWidgetItem *item)
{
    const auto *entry = dynamic_cast<const kvCollectionWidgetItem *>(item);
    return entry && entry->view() ? entry->view()->collection() : kvCollectionInfo();
}

// The view of the folder (id, kind) among views; null when none.
kvMileagelogView *viewOfFolder(const QList<kvMileagelogView *> &views, int id, int kind)
{
    for (kvMileagelogView *view : views) {
        if (view->collection().id() == id && view->collection().kind() == kind)
            return view;
    }
    return nullptr;
}

bool sameFolder(const kvCollectionInfo &a, const kvCollectionInfo &b)
{
    return a.name() == b.name() && a.matchType() == b.matchType() &&
           sameRules(a.rules(), b.rules());
}

} // namespace

bool KorvaneDesktop::folderNameExists(const QString &name, int exceptId, int kind) const
{
    for (int i = 0; i < folderList->count(); ++i) {
        const kvCollectionInfo folder = folderOf(folderList->item(i));
        if (folder.kind() == kind && folder.id() == exceptId)
            continue;
        if (folder.name() == name)
            return true;
    }
    return false;
}

QMap<QString, int> KorvaneDesktop::uniqueFolderName(const QString &prefix, const QStringList &names)
{
    static const QRegularExpression number(QStringLiteral("^\\s*(\\d+)\\s*$"));
    int found = 0;
    int sequence = 0;
    for (QString name : names) {
        if (!name.startsWith(prefix))
            continue;
        ++found;
        const QRegularExpressionMatch match = number.match(name.remove(prefix));
        bool ok = false;
        const int value = match.hasMatch() ? match.captured(1).toInt(&ok) : 0;
        if (ok && value > sequence)
            sequence = value;
    }
    return {{QStringLiteral("sequence"), sequence}, {QStringLiteral("found"), found}};
}

QStringList KorvaneDesktop::folderNamesExcept(int smartFolderId) const
{
    QStringList names;
    for (int i = 0; i < folderList->count(); ++i) {
        const kvCollectionInfo folder = folderOf(folderList->item(i));
        if (folder.kind() == kvCollectionInfo::SmartFolder && folder.id() == smartFolderId)
            continue;
        names << folder.name();
    }
    return names;
}

QString KorvaneDesktop::newFolderName(const QStringList &taken) const
{
    const QString base = tr("Unnamed folder");
    const QMap<QString, int> stats = uniqueFolderName(base, taken);
    if (!taken.contains(base) || stats.value(QStringLiteral("found")) == 0)
        return base;
    // A number too large to read counts as 0 above: step on until the name is free. Wider than
    // the numbers read, so the step past the largest of them does not overflow.
    qint64 sequence = stats.value(QStringLiteral("sequence"));
    QString name;
    do {
        name = base + QLatin1Char(' ') + QString::number(++sequence);
    } while (taken.contains(name));
    return name;
}

QString KorvaneDesktop::folderNameTakenText(const QString &name)
{
    return tr("There already is a folder with the name: \"%1\".\nPlease use a name that doesn't "
              "exist yet.")
        .arg(name);
}

QListWidgetItem *KorvaneDesktop::folderEntryOf(const kvMileagelogView *view) const
{
    if (!view)
        return nullptr;
    for (int i = 0; i < folderList->count(); ++i) {
        const auto *entry = dynamic_cast<const kvCollectionWidgetItem *>(folderList->item(i));
        if (entry && entry->view() == view)
            return folderList->item(i);
    }
    return nullptr;
}

void KorvaneDesktop::addEmptyFolder()
{
    folder_finishEdit();
    // A refused name keeps its edit open; the list must not be rebuilt under it.
    if (folderNameEditor || !libraryInfo.isOpen() || !mileageLogModel)
        return;
    // The window's own import holds the file until its end.
    if (kvMileagelogView::refuseWhileAnImportWrites(this))
        return;
    // An insert still being written ends first.
    kvTableModel::waitForWrites();
    QSqlDatabase db = QSqlDatabase::database();
    // The name differs from every name in the file, read under its write lock: another window
    // may have added a folder since this one read its list.
    QString name;
    QStringList taken;
    QSqlError error;
    const int id = addCollectionNamed(
        [this, &taken](const QStringList &names) {
            taken = names;
            return newFolderName(names);
        },
        &name, db, &error);
    if (id <= 0) {
        if (!tellIfLibraryBusy(this, error))
            tellUser(tr("The folder \"%1\" could not be created.\nThe library may be read-only "
                        "or damaged.")
                         .arg(name.isEmpty() ? newFolderName(folderNamesExcept(0)) : name));
        return;
    }
    QStringList listed = folderNamesExcept(0);
    listed.sort();
    taken.sort();
    // The file holds folders this window does not list, or no longer holds some it does.
    if (listed == taken || !readFolderListAgain()) {
        folderViews.append(createMileageLogView(loadCollection(id, db)));
        layoutFolderList();
    }
    printMenuAction->setEnabled(false);
    exportAction->setEnabled(false);
    if (currentListItem)
        updatePrintMenu(currentListItem);
}

void KorvaneDesktop::runSmartFolderDialog(kvSmartSelectionDialog *dialog)
{
    const int result = m_gate->runDialog(dialog);
    if (result == QDialog::Accepted)
        setEnabled(true);
    m_gate->keepConfirmedValues(dialog->confirmedValues(), result);
    dialog->deleteLater();
}

void KorvaneDesktop::addSmartFolder()
{
    folder_finishEdit();
    if (folderNameEditor || !libraryInfo.isOpen())
        return;
    auto *dialog = new kvSmartSelectionDialog(this);
    connect(dialog, &kvSmartSelectionDialog::addedSmartSelection, this,
            &KorvaneDesktop::addSmartFolderToList);
    dialog->setFolderNames(folderNamesExcept(0));
    runSmartFolderDialog(dialog);
}

void KorvaneDesktop::editSmartFolder(int smartFolderId)
{
    folder_finishEdit();
    if (folderNameEditor || !libraryInfo.isOpen())
        return;
    kvCollectionInfo folder;
    for (int i = 0; i < folderList->count(); ++i) {
        const kvCollectionInfo candidate = folderOf(folderList->item(i));
        if (candidate.kind() == kvCollectionInfo::SmartFolder && candidate.id() == smartFolderId)
            folder = candidate;
    }
    // On an empty descriptor the editor would create a new folder that nothing lists.
    if (folder.kind() != kvCollectionInfo::SmartFolder)
        return;
    auto *dialog = new kvSmartSelectionDialog(folder, this);
    connect(dialog, &kvSmartSelectionDialog::updatedSmartSelection, this,
            &KorvaneDesktop::addSmartFolderToList);
    connect(dialog, &kvSmartSelectionDialog::smartSelectionGone, this,
            [this](int id) { folderGoneFromFile(id, kvCollectionInfo::SmartFolder); });
    dialog->setFolderNames(folderNamesExcept(smartFolderId));
    runSmartFolderDialog(dialog);
}

void KorvaneDesktop::addSmartFolderToList(int smartFolderId)
{
    if (!libraryInfo.isOpen() || !mileageLogModel)
        return;
    // The whole list as the file holds it now, another window's changes included; failing that,
    // this one folder.
    if (!readFolderListAgain()) {
        const kvCollectionInfo folder =
            loadSmartCollection(smartFolderId, QSqlDatabase::database());
        if (folder.kind() == kvCollectionInfo::SmartFolder) {
            if (kvMileagelogView *view = viewOfFolder(folderViews, folder.id(), folder.kind()))
                view->setCollection(folder);
            else
                folderViews.append(createMileageLogView(folder));
        }
        layoutFolderList();
    }
    if (QListWidgetItem *entry = folderEntryOf(
            viewOfFolder(folderViews, smartFolderId, kvCollectionInfo::SmartFolder))) {
        printMenuAction->setEnabled(false);
        exportAction->setEnabled(false);
        updatePrintMenu(entry);
        selectListItem(entry);
    }
}

void KorvaneDesktop::removeFolderFromList(int folderId)
{
    removeFolder(folderId, kvCollectionInfo::Folder);
}

void KorvaneDesktop::removeSmartFolderFromList(int smartFolderId)
{
    removeFolder(smartFolderId, kvCollectionInfo::SmartFolder);
}

void KorvaneDesktop::removeFolder(int id, int kind)
{
    // A name that waits to be stored is not given up for a delete that cannot be stored either.
    if (!finishFolderEdit())
        return;
    // The user chose to delete: an edit that is still open goes with the folder list.
    dropFolderEditor();
    if (!libraryInfo.isOpen())
        return;
    kvMileagelogView *view = viewOfFolder(folderViews, id, kind);
    if (view) {
        if (kvMileagelogView::refuseWhileAnImportWrites(this))
            return;
        // An insert still being written ends first.
        kvTableModel::waitForWrites();
        QSqlDatabase db = QSqlDatabase::database();
        QSqlError error;
        const bool removed = kind == kvCollectionInfo::Folder
                                 ? removeCollection(id, db, &error)
                                 : removeSmartCollection(id, db, &error);
        if (!removed) {
            if (!tellIfLibraryBusy(this, error))
                tellUser(tr("The folder \"%1\" could not be deleted.\nThe library may be "
                            "read-only or damaged.")
                             .arg(view->collection().name()));
            return;
        }
    }
    folderViews.removeOne(view);
    // The entries go before the view they point at.
    layoutFolderList();
    if (view) {
        if (activeCellEditor && view->isAncestorOf(activeCellEditor))
            activeCellEditor = nullptr;
        delete view;
    }
    selectListItem(mileageLogEntry);
}

void KorvaneDesktop::refreshFolderView()
{
    const bool entries = folderList->count() > 0;
    folderCaption->setVisible(entries);
    folderList->setVisible(entries);
    updatePrintMenu(nullptr);
    if (selectedListItem)
        processItemFolderUpdate(selectedListItem);
}

void KorvaneDesktop::updateCollectionView(int folderId)
{
    if (!libraryInfo.isOpen())
        return;
    const kvCollectionInfo folder = loadCollection(folderId, QSqlDatabase::database());
    kvMileagelogView *view = viewOfFolder(folderViews, folder.id(), folder.kind());
    if (!view)
        return;
    view->setCollection(folder);
    if (viewStack->currentWidget() == view) {
        updateFooterMessage();
        if (currentListItem)
            updatePrintMenu(currentListItem);
    }
}

void KorvaneDesktop::tellFolderGone(const QString &name)
{
    // A stop asks nothing: nobody may be there to answer.
    if (m_stopQuit != StopQuit::None)
        return;
    tellUser(tr("The folder \"%1\" is no longer in the library: it was deleted in another "
                "window or by another program.\nYour change was not saved.")
                 .arg(name));
}

void KorvaneDesktop::folderGoneFromFile(int id, int kind)
{
    const kvMileagelogView *view = viewOfFolder(folderViews, id, kind);
    tellFolderGone(view ? view->collection().name() : QString());
    readFolderListAgain();
}

bool KorvaneDesktop::readFolderListAgain()
{
    // A name being typed stays in its editor: the entries are not rebuilt under it.
    if (!libraryInfo.isOpen() || !mileageLogModel || folderNameEditor)
        return false;
    QSqlDatabase db = QSqlDatabase::database();
    QSqlError error;
    QList<kvCollectionInfo> folders = loadCollections(db, &error);
    if (!error.isValid())
        folders += loadSmartCollections(db, &error);
    // A lock is no empty list: the list stays as it is.
    if (error.isValid())
        return false;

    QList<kvMileagelogView *> gone;
    for (kvMileagelogView *view : std::as_const(folderViews)) {
        const kvCollectionInfo shown = view->collection();
        const auto stored =
            std::find_if(folders.cbegin(), folders.cend(), [&shown](const kvCollectionInfo &f) {
                return f.id() == shown.id() && f.kind() == shown.kind();
            });
        if (stored == folders.cend())
            gone << view;
        else if (!sameFolder(*stored, shown))
            view->setCollection(*stored);
    }
    for (const kvCollectionInfo &folder : std::as_const(folders)) {
        if (!viewOfFolder(folderViews, folder.id(), folder.kind()))
            folderViews.append(createMileageLogView(folder));
    }
    for (kvMileagelogView *view : std::as_const(gone))
        folderViews.removeOne(view);
    const bool shownGone =
        std::find(gone.cbegin(), gone.cend(), viewStack->currentWidget()) != gone.cend();
    // The entries go before the views they point at.
    layoutFolderList();
    for (kvMileagelogView *view : std::as_const(gone)) {
        if (activeCellEditor && view->isAncestorOf(activeCellEditor))
            activeCellEditor = nullptr;
        delete view;
    }
    if (shownGone)
        selectListItem(mileageLogEntry);
    return true;
}

int KorvaneDesktop::folderEditorWidth(const QString &text) const
{
    QFont font(QStringLiteral("Lucida Grande"));
    font.setPixelSize(12);
    return qMin(QFontMetrics(font).horizontalAdvance(text) + 10,
                folderList->width() - EditorRightMargin);
}

void KorvaneDesktop::folder_insertEditor(QListWidgetItem *item)
{
    if (!item || item->listWidget() != folderList || !folderOf(item).kind())
        return;
    if (folderNameEditor) {
        if (item == editedFolderItem) {
            folderNameEditor->setFocus(Qt::OtherFocusReason);
            return;
        }
        // Finishing rebuilds the entries, item with them: the next double click opens it.
        folder_finishEdit();
        return;
    }
    const QString text = item->text();
    // Over the entry, not an index widget of the list: the list would lay an index widget out
    // again over the whole text area whenever it lays out its entries.
    auto *editor = new focusawareLineEdit(folderList->viewport());
    editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(editor, &QWidget::customContextMenuRequested, this,
            &KorvaneDesktop::showWidgetContextMenu);
    editor->setObjectName(QStringLiteral("inlineEdit"));
    editor->setStyleSheet(inlineEditStyle);
    connect(editor, &QLineEdit::returnPressed, this, &KorvaneDesktop::folder_finishEdit);
    connect(editor, &focusawareLineEdit::focusLost, this, &KorvaneDesktop::folder_finishEdit);
    connect(editor, &QLineEdit::textChanged, this, &KorvaneDesktop::folder_onEditTextChange);
    connect(editor, &QLineEdit::selectionChanged, this, &KorvaneDesktop::treeEdit_updateActions);
    folderNameEditor = editor;
    // Known before the text is set, so the entry's own text is cleared from behind the editor
    // at once.
    editedFolderItem = item;
    const QPoint at = folderList->visualItemRect(item).topLeft();
    editor->setText(text);
    editor->setGeometry(at.x() + EditorLeft, at.y() + EditorTop, folderEditorWidth(text),
                        EditorHeight);
    editor->show();
    editor->selectAll();
    editor->setFocus(Qt::OtherFocusReason);
    treeEdit_updateActions();
}

void KorvaneDesktop::performFolderNameEdit()
{
    if (currentListItem && currentListItem->listWidget() == folderList)
        folder_insertEditor(currentListItem);
}

void KorvaneDesktop::folder_onEditTextChange(const QString &text)
{
    if (!folderNameEditor)
        return;
    folderNameEditor->resize(folderEditorWidth(text), folderNameEditor->height());
    // The entry's own name would show beside a shorter one being typed.
    if (editedFolderItem)
        editedFolderItem->setText(QString());
}

void KorvaneDesktop::refuseFolderName(const QString &text)
{
    keepFolderEdit([this, &text] {
        kvprompt::tell(QMessageBox::Information, QCoreApplication::applicationName(), text,
                       tr("Ok"), this);
    });
}

void KorvaneDesktop::keepFolderEdit(const std::function<void()> &tell)
{
    // The box takes the focus: that must not end the edit it is about.
    focusawareLineEdit *editor = folderNameEditor;
    editor->setFocusEventsBlocked(true);
    tell();
    if (editor == folderNameEditor) {
        editor->setFocusEventsBlocked(false);
        editor->setFocus(Qt::OtherFocusReason);
        editor->selectAll();
    }
}

void KorvaneDesktop::folder_finishEdit()
{
    finishFolderEdit();
}

bool KorvaneDesktop::finishFolderEdit()
{
    if (!editedFolderItem || !folderNameEditor || m_finishingFolderEdit)
        return true;
    const QScopedValueRollback<bool> finishing(m_finishingFolderEdit, true);
    const auto *entry = dynamic_cast<const kvCollectionWidgetItem *>(editedFolderItem);
    kvMileagelogView *view = entry ? entry->view() : nullptr;
    if (!view) {
        dropFolderEditor();
        return true;
    }
    kvCollectionInfo folder = view->collection();
    const QString newName = folderNameEditor->text();
    // A stop asks nothing: a name it cannot store stays in its editor, to be tried again while
    // another program holds the file, or named on standard error as the stop ends without it.
    const bool stopping = m_gate->isStopRequested() || m_stopQuit != StopQuit::None;

    // Every name another folder or smart folder bears is refused, and so is a blank one: the
    // list could not tell such folders apart.
    if (newName.trimmed().isEmpty()) {
        if (stopping)
            return false;
        refuseFolderName(tr("Please enter a name for the folder."));
        return true;
    }
    if (folderNameExists(newName, folder.id(), folder.kind())) {
        if (stopping)
            return false;
        refuseFolderName(folderNameTakenText(newName));
        return true;
    }

    // While an import or another program holds the file, the name waits in its editor.
    if (kvImportRecords::isAnyRunning()) {
        if (!stopping)
            keepFolderEdit([this] { kvMileagelogView::tellImportRunning(this); });
        return false;
    }
    const QString oldName = folder.name();
    folder.setName(newName);
    // An insert still being written ends first.
    kvTableModel::waitForWrites();
    QSqlDatabase db = QSqlDatabase::database();
    QSqlError error;
    // The name only: another window may have changed a smart folder's rules meanwhile. Checked
    // against the file, which may hold the name, or no longer this folder, by now.
    const kvFolderWrite written = updateFolder(folder, kvFolderParts{.name = true}, db, &error);
    const bool stored = written == kvFolderWrite::Stored;
    if (!stored && stopping) {
        m_folderNameError = error;
        return false;
    }
    if (written == kvFolderWrite::NameTaken) {
        refuseFolderName(folderNameTakenText(newName));
        return true;
    }
    // A reader of another program that kept the commit waiting shows in the error only.
    if (written == kvFolderWrite::Failed && (heldByAnother(error) || writeLockHeldElsewhere(db))) {
        keepFolderEdit([this] { tellLibraryBusy(this); });
        return false;
    }
    dropFolderEditor();
    if (stored) {
        view->setCollection(folder);
    } else if (written == kvFolderWrite::Gone) {
        tellFolderGone(oldName);
    } else {
        // The old name stays; keeping the editor open would only fail again.
        tellUser(tr("The folder \"%1\" could not be renamed.\nThe library may be read-only or "
                    "damaged.")
                     .arg(oldName));
    }
    // What the file holds now, the other window's changes included.
    if (!readFolderListAgain())
        layoutFolderList();
    pasteAction->setEnabled(false);
    cutAction->setEnabled(false);
    return true;
}

// Every caller refills the list next, which also gives the entry its name back.
void KorvaneDesktop::dropFolderEditor()
{
    focusawareLineEdit *editor = folderNameEditor;
    folderNameEditor = nullptr;
    editedFolderItem = nullptr;
    if (!editor)
        return;
    // Taking the focus away from the editor must not report back here.
    disconnect(editor, nullptr, this, nullptr);
    editor->hide();
    // It may be in its own key or focus handling right now.
    editor->deleteLater();
}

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
