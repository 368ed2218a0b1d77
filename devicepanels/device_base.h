#pragma once
// The panel the main window shows for the connected device. It fixes the contract between a
// panel and the window: the operations the window calls, the signals it connects, the busy
// flag and the library lock around every device operation, the hand-over to the import
// thread, and the one way a panel sends a request to Device_Api and waits for its done().
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class Device_Api;
class kvFirmwareUpdateDialog;
class kvImportRecords;
class QAction;
class QCheckBox;
class QDialog;
class QFormLayout;
class QPushButton;
class ShiftSensitivePushButton;
class QLabel;
class QFrame;
class QVBoxLayout;

class Device_Base : public QScrollArea
{
    Q_OBJECT
public:
    // A refused request is tried again for this long (the LM worker refuses while it pings).
    static constexpr int RequestRetryLimitMs = 2000;
    static constexpr int RequestRetryIntervalMs = 100;

    Device_Base(kvImportRecords *importThread, Device_Api *api, QWidget *parent);
    ~Device_Base() override;

    // Identity of the connected unit, compared with the library's matched device id; the
    // empty text (the LM panel: ":") before initialisation.
    virtual QVariant deviceId() const = 0;
    // The panel's actions for the device menu, enabled like the buttons they mirror.
    virtual QList<QAction *> deviceMenuActions() = 0;
    virtual void checkForUpdatesOnConnect() = 0;
    // Blank-separated patterns of the files a manual update accepts.
    virtual QString manualUpdateFileFilter() const = 0;
    virtual void manualUpdateFromFile(const QString &path) = 0;
    // Starts the log import; the window calls it only after its own library checks.
    virtual void startLogDataImport() = 0;

    // True from the start of a device operation (read, import, erase, write) to its end.
    bool isBusy() const { return m_busy; }
    bool isInitialized() const { return m_initialized; }

    // The window marks a panel whose device went away; the panel may still finish a running
    // import, but asks nothing more for the gone device.
    void setDeviceGone() { m_deviceGone = true; }
    bool isDeviceGone() const { return m_deviceGone; }
    // The panel itself told the user that its operation failed because the device went, so
    // the window does not tell it again.
    bool connectionLossReported() const { return m_connectionLossReported; }

    // Writes raw log bytes to the next free "dump<N>.bin" of folderName in the per-user data
    // folder; failures are silent, the import goes on with the data in memory.
    static void saveLogDump(const QByteArray &data, const QString &folderName);
    // Whole percent of a transfer; 0 while the total is unknown (0 or less).
    static int downloadPercent(int received, int total);

public Q_SLOTS:
    virtual void finishedInitializing() = 0;
    virtual void updateLibraryInfo(bool libraryOpen) = 0;
    virtual void updateOptions() = 0;
    virtual void progressImportStarted() = 0;
    virtual void progressImportFinished() = 0;

    void downloadProgress(int received, int total);
    // Stores the auto-check box's new state in the panel's setting.
    void setOption1(bool on);
    // Removes the files unpacked for the last online update (the folder of the first one).
    void cleanupDownloadedFirmware();

Q_SIGNALS:
    void importLogData();
    void importToLibraryStarted();
    void importToLibraryFinished();
    void manualUpdate();
    void actionProgress(int percent, const QString &identifier = QString());
    void actionDone(const QString &identifier = QString());
    void importDone();
    void initProgress(const QString &text, const QString &identifier = QString());
    void clearProgress(const QString &identifier = QString());

protected:
    // How one try of a device request went: taken, refused for now (the worker is busy, try
    // again), or refused for good.
    enum class RequestResult { Accepted, Busy, Refused };
    static RequestResult retryUnlessAccepted(bool accepted)
    {
        return accepted ? RequestResult::Accepted : RequestResult::Busy;
    }
    // A write request: a file that failed the content check is refused for good; one that
    // passed but did not start may meet a busy worker and is tried again.
    static RequestResult writeRequestResult(bool started, bool contentAccepted)
    {
        if (started)
            return RequestResult::Accepted;
        return contentAccepted ? RequestResult::Busy : RequestResult::Refused;
    }

    // Sends one request whose end comes as Device_Api::done(). done() is connected to the
    // continuation just before each try; when the request is taken the continuation runs once,
    // on the next done(). While it answers Busy it is tried again for up to
    // RequestRetryLimitMs. Refused, or still busy then: nothing stays connected, the operation
    // is ended (endOperation) and onRefused runs, by default a box telling the user.
    void requestDevice(std::function<RequestResult()> request, std::function<void()> continuation,
                       std::function<void()> onRefused = {});
    bool requestPending() const { return m_pending != nullptr; }
    // The box for an update write the device refused (contentAccepted: the file was taken).
    void tellUpdateRefused(bool contentAccepted);
    // Forgets the request waiting for its done() (the device went away or reported the end another
    // way); neither its continuation nor its refusal runs. The operation is left to the caller.
    void dropPendingRequest();

    // A device operation begins: busy, library locked, controls off and, when given, the
    // progress text shown. Ending it undoes all of that; ending twice does no harm.
    void beginOperation(const QString &progressText = QString());
    void endOperation();
    // Reads the checksum of the log imported last into the open library, for the check before
    // an import, and hands it to then. A read that fails (another program holds the library) is
    // no "never imported": the user is told and may try again; stopped runs when they do not,
    // or when the device went meanwhile. The import thread is told what was read: it checks that
    // again once it holds the library's write lock (kvImportRecords::alreadyImported()).
    void readLastImportChecksum(std::function<void(const QString &)> then,
                                std::function<void()> stopped);

    // After an import of this panel that did not succeed: when it wrote nothing because its log
    // had landed in the library meanwhile (another window or program imported it while this one
    // waited for the file), the user decides again as before any repeated import (askAgain),
    // or, the device gone, the operation just ends. True when so.
    bool endedAsImportedMeanwhile(const std::function<void()> &askAgain);

    // The words of a failed log import: the panel's own, and that another program kept the
    // library from the import when it did.
    QString importFailedText(const QString &text) const;

    // The panel's button rule: every control off, or each as the unit's state allows.
    virtual void updateButtons(bool allOff) = 0;
    // Tells the user that the device did not take a request.
    void tellRequestRefused();

    // The panel's list (and sound) file picker. It is no child of the panel: the unit, and the
    // panel with it, may go while the picker or a dialog of it is open. The panel owns it all
    // the same; going while the picker runs, it closes the picker, which is deleted once its
    // modal loop has returned.
    void adoptPicker(QDialog *picker);
    // Runs the picker modally; what it hands over arrives at the panel's own slots.
    void runPicker();

    // Deletes an update dialog, ending its catalogue fetch or package download. A download
    // that was under way showed its progress: that goes too, unless the panel itself goes.
    void discardUpdateDialog(kvFirmwareUpdateDialog *dialog, bool clearItsProgress = true);

    void setInitialized() { m_initialized = true; }
    void setBusy(bool busy) { m_busy = busy; }
    void setConnectionLossReported() { m_connectionLossReported = true; }

    kvImportRecords *importThread() const { return m_importThread; }
    Device_Api *deviceApi() const { return m_api; }

    QString firstIdentity() const { return m_firstIdentity; }
    QString secondIdentity() const { return m_secondIdentity; }
    void setFirstIdentity(const QString &id) { m_firstIdentity = id; }
    void setSecondIdentity(const QString &id) { m_secondIdentity = id; }

    // Adds an action of the device menu that follows the enabled state of button.
    void addMenuAction(QAction *action, QWidget *button);
    // The menu actions in the order added, each enabled like its button now.
    QList<QAction *> mirroredMenuActions() const;

    // Paths of the update files unpacked by the last online update.
    QStringList &extractedFiles() { return m_extractedFiles; }

    // ---- page building shared by the panels ------------------------------------------------
    // What differs between the panels' pages; texts come translated by the panel.
    struct PageSpec
    {
        struct Row
        {
            QString captionName; // empty with an empty caption: an empty row
            QString caption;
            QString valueName;
        };
        QString titleName; // "lab_Lumet", "lab_Name"
        QString title;
        QString picture;
        int devicePaneHeight = 223;
        QStringList ownerCaptions;                    // make, model, licence plate, driver
        QString memoryCaption;                        // empty: no "Memory" row
        QList<QPair<QString, QString>> deviceButtons; // object name, text; margin 18 then 11
        QString softwareTitle;
        QString intro;
        QList<Row> versionRows;
        QString checkText;
        QString extTitle;
        QString extIntro;
        QList<Row> extRows;
        QString loadText;
        int optionPaneMinHeight = 150;
        QString optionsTitle;
        QString optionText;
        // The application setting behind the auto-check box (default true).
        QString autoCheckKey;
        // The device menu's import action, which follows "syncLog".
        QString importActionText;
        // Shown for a component the unit does not report.
        QString notAvailable;
    };
    // The widgets of a built page the panel works with, by object name.
    struct PageWidgets
    {
        QHash<QString, QLabel *> values; // version values and "lab_displayStatus"
        QHash<QString, QPushButton *> buttons;
        ShiftSensitivePushButton *checkForUpdates = nullptr;
        QPushButton *updateTrapola = nullptr;
        QLabel *lastUpdated = nullptr;
        QCheckBox *autoCheck = nullptr;
        QAction *importAction = nullptr;
    };
    // Builds the four panes (device, software versions, Trapola, options) every panel shows
    // and wires what all panels share: "syncLog" and the import action ask for the import,
    // Shift-click on the update button asks for a manual update, the auto-check box shows and
    // stores its setting.
    PageWidgets buildStandardPage(const PageSpec &spec);
    // Sets the auto-check box from its setting again.
    void readAutoCheckOption();
    // Fills the version values by component type (N/A for a type the unit does not report; a
    // later record of a type wins).
    void showComponentVersions(const QHash<int, QString> &valueByType);
    // The identifier text of the unit's last component of that type; fallback when none.
    QString componentIdText(int type, const QString &fallback) const;

    // The content widget: full width, panes stacked from the top.
    QVBoxLayout *buildPage();
    // A pane with its background ("#f2f4f6" or "#e0e8ec") and the panels' inner spacing.
    QFrame *addPane(QVBoxLayout *page, const QString &objectName, const QString &background);
    // A section heading (16 px bold grey).
    static QLabel *makeHeading(const QString &objectName, const QString &text, QWidget *parent);
    // A body or caption label (12 px, caption bold), styled by its object name.
    static QLabel *makeBodyLabel(const QString &objectName, const QString &text, bool caption,
                                 QWidget *parent);
    // One caption/value row of a form; the caption carries the given suffix after its text.
    QLabel *addFormRow(QFormLayout *form, const QString &captionName, const QString &caption,
                       const QString &suffix, const QString &valueName, int captionWidth = 0);
    // The four owner rows in the panels' order; captions are the panel's translations of
    // "Make of vehicle", "Model of vehicle", "Licence plate" and "Name of driver".
    void addOwnerRows(QFormLayout *form, const QStringList &captions);
    // Shows or hides the eight owner labels; when shown they are read from the open library
    // (an absent key shows empty). Hidden labels keep their texts.
    void showOwnerRows(bool libraryOpen);
    // The style of the panels' buttons; bottomMargin is 18 or 11 pixels.
    static QString buttonStyle(const QString &objectName, int bottomMargin);

private:
    struct PendingRequest;
    void tryRequest(quint64 generation);
    void deviceDone();
    void failRequest();

    kvImportRecords *m_importThread = nullptr;
    Device_Api *m_api = nullptr;
    QString m_firstIdentity;
    QString m_secondIdentity;
    bool m_initialized = false;
    bool m_busy = false;
    bool m_libraryLocked = false;
    bool m_deviceGone = false;
    bool m_connectionLossReported = false;
    QStringList m_extractedFiles;
    QList<QPair<QAction *, QWidget *>> m_menuActions;
    PageWidgets m_standardPage;
    QString m_autoCheckKey;
    QString m_notAvailable;
    std::unique_ptr<PendingRequest> m_pending;
    QPointer<QDialog> m_picker;
    bool m_pickerRunning = false;
    quint64 m_requestGeneration = 0;
    struct OwnerRow
    {
        QLabel *caption = nullptr;
        QLabel *value = nullptr;
        const char *key = nullptr;
    };
    QList<OwnerRow> m_ownerRows;
};
