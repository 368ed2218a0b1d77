#pragma once
// The application's main window: header with logo, progress view and search field; the left
// panel with the device, library and folder lists; the page stack (empty page, record views,
// device panels); the footer. It creates and owns the device facade and the worker threads.
#include "library/kvlibraryinfo.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QModelIndex>
#include <QPointer>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace kvdb {
enum class OpenFailure;
enum class DeviceMatch;
} // namespace kvdb

class BridgeBackend;
class Device_Api;
class Device_Base;
class MainProgressView;
class QAction;
class QCloseEvent;
class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QScrollArea;
class QSplitter;
class QStackedLayout;
class VolumeSource;
class focusawareLineEdit;
class kvAlertBookView;
class kvCollectionInfo;
class kvDataView;
class kvCollectionLabel;
class kvCollectionWidget;
class kvCollectionWidgetItem;
class kvComboEditDelegate;
class kvDateEditDelegate;
class kvImportRecords;
class kvLibraryGate;
class kvLineEditDelegate;
class kvLocalizedTimeEditDelegate;
class kvMileagelogView;
class kvReportActions;
class kvSearchLineEdit;
class kvSmartSelectionDialog;
class kvSoftwareUpdateDialog;
class kvTableModel;
class kvTimeEditDelegate;

// The window's outside world. The defaults are the product's; tests put simulated devices,
// temporary folders and no world map in their place.
struct KorvaneDesktopSetup
{
    // The USB-serial bridge driver of the device facade; null: libftdi1.
    std::shared_ptr<BridgeBackend> bridgeBackend;
    // Where USB keys are found; taken over by the device facade. Null: the mounted volumes.
    VolumeSource *volumeSource = nullptr;
    // The import's world map (empty paths: no map) and postal-code folder; empty postal
    // folder: beside the program.
    QString mapShapePath = QStringLiteral(":/resources/10m-admin-0-countries.shp");
    QString mapIsoCodesPath = QStringLiteral(":/resources/isocodes");
    QString postalFolder;
    // The "services" file (update address, proxy); empty: the one beside the program.
    QString servicesFile;
    // The device facade's detection tick; 0: the product's.
    int deviceTickIntervalMs = 0;
};

class KorvaneDesktop : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr int DefaultX = 200;
    static constexpr int DefaultY = 200;
    static constexpr int DefaultWidth = 1120;
    static constexpr int DefaultHeight = 800;
    static constexpr int MinimumWidth = 800;
    static constexpr int MinimumHeight = 600;
    static constexpr int DefaultSplitterLeft = 200;

    explicit KorvaneDesktop(QWidget *parent = nullptr, KorvaneDesktopSetup setup = {});
    ~KorvaneDesktop() override;

    // The library to open at start-up instead of the last one.
    void setPendingLibraryPath(const QString &path);
    QString pendingLibraryPath() const { return m_pendingLibraryPath; }
    // Start-up steps that need the shown window (region wizard, postal-code check, opening
    // the pending or last library, silent self-update check).
    void afterShowStartup();

    Device_Api *deviceApi() const { return m_deviceApi.get(); }
    kvImportRecords *importer() const { return m_importer.get(); }
    MainProgressView *progressView() const { return m_progressView; }
    kvReportActions *reportActions() const { return m_reports; }
    QStackedLayout *pageStack() const { return viewStack; }

    // Makes panel the window's current device of the given type (1 LM, 2 Trelle, 3 ZRT): a
    // previous panel is released, the device list names it and its page is shown.
    void setCurrentDevicePanel(int type, Device_Base *panel);

    // Application dialogs: preferences, about and self-update.
    // The silent self-update check of the start-up: only when "korvanedesktop_checkforupdates"
    // is true. The dialog shows itself only when an update is offered or the check failed.
    void startSilentUpdateCheck();
    // Asks before quitting while the device panel or the device link is busy; true when the
    // user chose to quit anyhow (or nothing is busy).
    bool confirmQuitWhenBusy();

public Q_SLOTS:
    void addSmartFolder();
    void editSmartFolder(int id);
    void setupMainProgress(const QString &message, const QString &id);
    void setupMainProgress(const QString &message);
    void performSearch();
    void showWidgetContextMenu(const QPoint &pos);
    void quitApplication();
    void stackedLayoutCurrentWidgetChanged(int index);
    void refreshFolderView();
    void folder_finishEdit();
    void folder_insertEditor(QListWidgetItem *item);
    void folder_removeEditor(QListWidgetItem *item);
    void folder_onEditTextChange(const QString &text);
    void setSelectedFolder(const QModelIndex &index);
    void addEmptyFolder();
    void openAboutDialog();
    void openPreferencesDialog();
    void metricsChanged();
    void checkForDesktopUpdates();
    void desktopUpdateDialogResult(int result);
    void device_Connected(int type);
    void device_DisConnected();
    void device_initDone();
    void device_ImportLogData();
    void device_manualUpdate();
    void removeFolderFromList(int id);
    void removeSmartFolderFromList(int id);
    void addSmartFolderToList(int id);
    void performFolderNameEdit();
    void processItemFolderUpdate(QListWidgetItem *item);
    void updateDeviceMenu();
    void disableLibraryMenu();
    void enableLibraryMenu();
    void updateRecordsMenu();
    void printAction();
    void exportToCsv();
    void updateSearchField();
    void updateSearchFieldF();
    void updatePrintMenu(QListWidgetItem *item);
    void updatePrintMenu();
    bool action_NewLibrary();
    void action_OpenLibrary();
    // The Close action: closes the library as the user asked.
    void action_CloseLibrary();
    bool libraryOpen(const QString &path);
    bool libraryClose();
    void importMileageLogFile();
    void writeAppSettings();
    void readAppSettings();
    void treeEdit_undoAction();
    void treeEdit_deleteAction();
    void treeEdit_cutAction();
    void treeEdit_copyAction();
    void treeEdit_pasteAction();
    void treeEdit_selectAll();
    void treeEdit_deselectAll();
    void treeEdit_updateActions();
    void handleWidgetEditability(QWidget *widget);
    void cleanupViewWidget(QWidget *widget);
    void updateFooterMessage();
    void updateCollectionView(int id);
    void updateModels();
    // Opens the trip information dialog on a row of a trip view (the view's "Get Info").
    void openTripInfo(int proxyRow);

protected:
    // Edit menu: the line editor an action works on, each only while it has the focus, and
    // the context menu of the editors.
    QLineEdit *focusedNameEditor() const;
    QLineEdit *focusedSearchField() const;
    QLineEdit *focusedCellEditor() const;
    QLineEdit *focusedTextTarget() const;
    kvDataView *selectedListView() const;
    void removeSelectedText(QLineEdit *editor);
    std::unique_ptr<QMenu> buildEditContextMenu();

    // Library information, the open/close state every library action depends on.
    kvLibraryInfo libraryInfo;
    bool pasteEnabled = false;
    int currentDeviceType = 0;

    kvTableModel *mileageLogModel = nullptr;
    kvMileagelogView *mileageLogView = nullptr;
    kvTableModel *alertBookModel = nullptr;
    // Its proxy sorts the alerts when the page is first shown or its rows are read through
    // alertBookView->proxyModel(), or once the trip page has painted.
    kvAlertBookView *alertBookView = nullptr;
    QListWidgetItem *selectedListItem = nullptr;
    QModelIndex selectedListIndex;
    QHash<QString, kvColumnInfo *> mileageLogColumns;
    QHash<QString, kvColumnInfo *> alertBookColumns;
    QStringList mileageLogFields;
    QStringList alertBookFields;
    QList<kvMileagelogView *> folderViews;
    QPointer<Device_Base> currentDevicePanel;
    QStackedLayout *viewStack = nullptr;
    kvCollectionWidgetItem *mileageLogEntry = nullptr;
    kvCollectionWidgetItem *alertBookEntry = nullptr;
    kvCollectionWidgetItem *deviceEntry = nullptr;
    focusawareLineEdit *folderNameEditor = nullptr;
    QListWidgetItem *editedFolderItem = nullptr;
    QListWidgetItem *currentListItem = nullptr;
    QWidget *activeCellEditor = nullptr;

    // The five item delegates of the record views (no parent; deleted by the window).
    kvDateEditDelegate *dateEditDelegate = nullptr;
    kvTimeEditDelegate *timeEditDelegate = nullptr;
    kvLocalizedTimeEditDelegate *localizedTimeEditDelegate = nullptr;
    kvLineEditDelegate *lineEditDelegate = nullptr;
    kvComboEditDelegate *comboEditDelegate = nullptr;

    // Widgets of the frame.
    QFrame *headerPanel = nullptr;
    QFrame *progressFrame = nullptr;
    MainProgressView *m_progressView = nullptr;
    kvSearchLineEdit *searchArea = nullptr;
    focusawareLineEdit *searchField = nullptr;
    QSplitter *splitter = nullptr;
    QScrollArea *mainScroller = nullptr;
    QLabel *deviceCaption = nullptr;
    QLabel *deviceStatus = nullptr;
    kvCollectionWidget *deviceList = nullptr;
    QLabel *libraryCaption = nullptr;
    QLabel *libraryStatus = nullptr;
    kvCollectionWidget *libraryList = nullptr;
    kvCollectionLabel *folderCaption = nullptr;
    kvCollectionWidget *folderList = nullptr;
    QFrame *emptyView = nullptr;
    QFrame *footerPanel = nullptr;
    QPushButton *addFolderButton = nullptr;
    QLabel *footerText = nullptr;

    // Menus and actions.
    QMenu *fileMenu = nullptr;
    QMenu *editMenu = nullptr;
    QMenu *recordsMenu = nullptr;
    QMenu *deviceMenu = nullptr;
    QMenu *helpMenu = nullptr;
    QAction *newFolderAction = nullptr;
    QAction *newSmartFolderAction = nullptr;
    QAction *newLibraryAction = nullptr;
    QAction *openLibraryAction = nullptr;
    QAction *closeLibraryAction = nullptr;
    QAction *preferencesAction = nullptr;
    QAction *exportAction = nullptr;
    QAction *printMenuAction = nullptr;
    QAction *quitAction = nullptr;
    QAction *cutAction = nullptr;
    QAction *copyAction = nullptr;
    QAction *pasteAction = nullptr;
    QAction *deleteAction = nullptr;
    QAction *selectAllAction = nullptr;
    QAction *selectNoneAction = nullptr;
    QAction *undoAction = nullptr;
    QAction *aboutAction = nullptr;
    QAction *checkUpdateAction = nullptr;

private:
    void writeFirstStartDefaults();
    void createItemDelegates();
    void deleteItemDelegates();
    void createWorkerJobs(const KorvaneDesktopSetup &setup);
    void buildColumnHeaderTables();
    void buildWidgetTree();
    QWidget *buildHeaderPanel();
    QWidget *buildLeftPanel();
    QWidget *buildPageArea();
    QWidget *buildFooterPanel();
    void createDeviceApi(KorvaneDesktopSetup &setup);
    void createMenus();

    // Record views of the open library.
    void applyHeaderTitles();
    kvMileagelogView *createMileageLogView(const kvCollectionInfo &folder);
    void rebuildMileageLogModel();
    void createAlertBookView();
    void deleteAllViews();
    void deleteAlertBookView();
    void setUpLibraryViews();
    void tearDownLibraryViews();
    // Edits given up by a save or by the reload at an import's end (another program removed
    // their records) are told once control is back in the event loop, or at the end of a close
    // that comes first.
    void noteDroppedEdits();
    void tellDroppedEdits();
    // A table whose last load failed shows no rows, or old ones: the next click on an entry, a
    // search or a reload reads it again.
    void reloadUnreadTables();
    // Tells, without a modal loop, why a table could not be read: another program (or the
    // window's own import) holding the file, a damaged file, or neither.
    void tellTableUnread(const QSqlError &error);
    // A warning box that runs no modal loop: the import's other listeners, or the search, still
    // have to run.
    void tellWithoutLoop(const QString &text);
    // The mileage log file import started last has not ended yet: its end tells a failure.
    bool m_fileImportRunning = false;
    bool m_droppedEditsUntold = false;
    bool m_droppedEditsWaiting = false; // for a box or dialog to close
    static constexpr int DroppedEditsRetryMs = 100;
    void layoutFolderList();
    kvMileagelogView *currentTripView() const;
    kvDataView *currentRecordView() const;
    // Makes the page the shown one; a folder's page joins the stack of pages then.
    void showPage(QWidget *page);
    // Gives a trip view its style sheets and adds it to the stack of pages.
    void addTripPage(kvMileagelogView *view);
    bool isRecordTextEditor(const QModelIndex &index) const;
    bool isLineEditorCell(const QModelIndex &index) const;
    void selectListItem(QListWidgetItem *item);

    // Folders of the side list: names, the rule editor, the inline rename.
    bool folderNameExists(const QString &name, int exceptId, int kind) const;
    // "sequence": the highest number after prefix in the names that begin with it; "found":
    // how many names begin with it.
    static QMap<QString, int> uniqueFolderName(const QString &prefix, const QStringList &names);
    QStringList folderNamesExcept(int smartFolderId) const;
    // The automatic name of a new folder, differing from every name taken.
    QString newFolderName(const QStringList &taken) const;
    static QString folderNameTakenText(const QString &name);
    // A write to a folder the file no longer holds (another window deleted it) was refused:
    // the user is told, and the list shows what the file holds.
    void tellFolderGone(const QString &name);
    void folderGoneFromFile(int id, int kind);
    // Makes the folder list what the file holds now: folders gone, new, renamed or with other
    // rules. False, with nothing changed, when the file could not be read or a name is being
    // typed.
    bool readFolderListAgain();
    QListWidgetItem *folderEntryOf(const kvMileagelogView *view) const;
    void runSmartFolderDialog(kvSmartSelectionDialog *dialog);
    void removeFolder(int id, int kind);
    int folderEditorWidth(const QString &text) const;
    // Ends a running name edit; false when the name is kept in its editor to be stored later
    // (an import or another program holds the library file now).
    bool finishFolderEdit();
    void refuseFolderName(const QString &text);
    // Runs tell (a box) while the name editor stays open with its text.
    void keepFolderEdit(const std::function<void()> &tell);
    void dropFolderEditor();
    bool m_finishingFolderEdit = false;

    // Library open, create and close.
    static void closeDefaultConnection();
    static void closeConnection(const QString &name);
    void tellUser(const QString &text);
    // Builds the views of the library just opened; when its rows could not be read, the
    // library is closed again and the result tells why.
    kvdb::OpenFailure takeLibraryIntoUse(const QString &path);
    enum class LibraryOpening { Opened, InUse, Failed };
    // Opens the library at path in place of the one open, which stays open until the new one
    // is (or is opened again when the new one fails after it was closed). Tells the user why
    // it failed, except when another program holds the file (InUse).
    LibraryOpening openLibraryFileInWindow(const QString &path);
    // Tells why the library at path was not opened; InUse is left to the caller.
    LibraryOpening tellOpenFailure(const QString &path, kvdb::OpenFailure failure);
    void tellNewerLibrary();
    void reopenPreviousLibrary(const QString &previous);
    // The page and the status of the library just opened.
    void showOpenedLibrary();
    // The "in use" box with the choice to try again; true for "Try again".
    bool askTryOpenAgain(const QString &path);
    // Set when the user closed the library; a library opened since clears it.
    bool m_libraryClosedByUser = false;
    // Makes a new library with these settings beside path, under a name of its own; that name,
    // or empty when it could not be made (nothing is left behind then).
    QString buildLibraryFile(const QString &path, const QMap<QString, QVariant> &keys);
    // Before the open library is closed for the user's Close, Open or Create: while the window's
    // own import writes into it, asks whether to stop that import; false to keep it open.
    bool confirmStopImport();
    // How the open library ends: by the user's or a device's answer (asked during the window's
    // own import), or by the quit (asks nothing; a running import is rolled back).
    enum class LibraryEnd { Asked, Quit };
    // The one end of the open library: every close or replacement (the File menu, a device's
    // answer, a failed open, a stop signal, the quit) passes here. False when the library stays
    // open: kept for its running import, or its changes could not be saved.
    bool endLibrary(LibraryEnd how);
    // The changes the library's close would write: typed cells, an open cell editor, a folder name
    // being typed.
    bool closeWritesChanges() const;
    // Why a stop could not store the folder name being typed (invalid: stored, or no edit).
    QSqlError m_folderNameError;
    // Closes the open library after its import has ended; see endLibrary.
    bool closeLibraryNow();

    // When a change of the library may run: the holds, the changes waiting, the window's own
    // event loop and the values a dialog confirmed before a stop.
    kvLibraryGate *m_gate = nullptr;

    bool checkDeviceLibraryMatch();
    // The answer to the device-library question, asked for the device of that connection about
    // the library at path.
    void answerLibraryMismatch(int answer, quint64 session, const QString &library);
    // Creates a library for the device of that connection; false when none was created.
    bool createLibrary(quint64 session);
    // Whether the open library belongs to the device of this identity. A read that fails
    // (another program holds the file) is told, with the choice to try again; Unread when the
    // user gave up.
    kvdb::DeviceMatch readDeviceMatch(const QVariant &identity);
    // "Use current database": stores the device's identity in the open library and registers the
    // library for the device with the vehicle data the file holds, read in the same transaction.
    // False, with the user told and nothing registered, when it could not be stored.
    bool bindLibraryToDevice(const QVariant &identity, int deviceType);
    // The device whose binding to the open library ("Use current database") could not be stored:
    // its next import asks again. Empty when none.
    QString m_unboundDevice;
    QString m_unboundLibrary;

    QList<QMetaObject::Connection> m_libraryConnections;

    // ---- devices in the window, start-up after show and quitting ----------------------------
protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Wires a new panel to the progress view and the window.
    void connectDevicePanel(Device_Base *panel);
    // The window forgets its panel at once and nothing of Device_Api reaches it any more; it
    // is deleted once control is back in the event loop, or, while its import still runs,
    // once that import has ended (the library stays locked until then).
    void releaseDevicePanel();
    // Create and Open on, Close as the library, unless a gone panel's import still runs.
    void unlockLibraryMenuAfterDevice();
    // The answer to "open the device's library?", for the device of the connection it was asked
    // in, asked while the library "asked" was open (empty: none).
    void deviceLibraryAnswer(int answer, quint64 session, const QString &device,
                             const QString &asked, const QString &path);
    // Starts the accepted update's program and quits, asking first while something is busy.
    void startDesktopUpdate(const QPointer<kvSoftwareUpdateDialog> &dialog);
    // Set when the busy question was already answered with "Quit anyhow".
    bool m_quitConfirmed = false;
    // The quit runs once: Qt closes every window as the application quits, and the window's
    // close (or the last window closed) would start it again. Running: its question or the
    // library's close are under way; Done: the event loop was told to end.
    enum class QuitStage { None, Running, Done };
    QuitStage m_quitStage = QuitStage::None;
    // The update checks' dialogs, which have no parent: they go with the window.
    QList<QPointer<QDialog>> m_updateDialogs;

    // Counts device connections: an answer given for an earlier one is ignored.
    quint64 m_deviceSession = 0;
    // A removed device's panel kept until its running import has ended.
    QPointer<Device_Base> m_gonePanel;
    QString m_postalFolder;

    // ---- the quit a stop signal asks for -----------------------------------------------------
public:
    // Quits as a stop signal asks (kvStopSignals), called from the window's own event loop once
    // every menu, box and dialog loop has ended: asks nothing, ends a running import (rolled
    // back) and saves the edits. An edit that cannot be saved now (another program holds the
    // library) keeps the application open, to be tried again, unless giveUpUnsaved. True once
    // the quit is done.
    bool quitOnStopSignal(bool giveUpUnsaved);
    // A stop signal came: a change of the library that waits for a dialog is given up, so the
    // stop saves and names the library the user had open.
    void stopRequested();
    // The level of the event loop the window runs in (the application's own): a change of the
    // library runs only there. The level at the window's construction until it is set.
    void setOwnEventLoopLevel(int level);
    bool inOwnEventLoop() const;

private:
    enum class StopQuit { None, Saving, GivingUp };
    StopQuit m_stopQuit = StopQuit::None;

    QString m_pendingLibraryPath;
    int m_splitterLeft = DefaultSplitterLeft;
    std::unique_ptr<kvImportRecords> m_importer;
    // The print and CSV jobs with their dialogs, page drawing and file write.
    kvReportActions *m_reports = nullptr;
    std::unique_ptr<Device_Api> m_deviceApi;

private:
    // ---- tables read again once the file is free; what a stop saves or ends without -------
    // A table whose load met another program's lock is read again, from the event loop, until
    // it is read: the list does not stay empty until the user clicks.
    void watchUnreadTables();
    class QTimer *m_unreadRetry = nullptr;
    // Why the library's changes could not be saved (the error of the model whose write failed),
    // and whether that was another program holding the file.
    QSqlError unsavedChangesError() const;
    bool heldByAnotherProgram(const QSqlError &error) const;
    // On standard error: once, that the stop waits for the library to be let go; and the edits
    // the application ends without (reason: why), once.
    void tellStopWaits();
    void tellEndedWithoutEdits(const QString &reason);
    bool m_stopWaitTold = false;
    bool m_endedWithoutTold = false;
    // The application object names what a window destroyed without its quit leaves unsaved.
    friend class kvApplication;

private:
    // Why a value a dialog's OK confirmed before a stop ended it could not be stored.
    QSqlError m_confirmedError;
};
