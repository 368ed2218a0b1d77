#pragma once
// The panel of the LM display unit (the Lumet): the owner data of the open library, what the
// unit's memory holds, the versions of its components and the automatic update check option.
// It imports the unit's mileage log (after a duplicate check on its first bytes), erases the
// unit, and writes updates: online ones through the device update dialog, Trapola lists and
// sound sets from the picker, manual files, and Lumet firmware through the firmware wizard.
//
// The unit takes new data only into empty memory, so stored data is erased before a write;
// that erase runs only once the new data is at hand and passed its check, so a failed
// download or a bad file leaves the memory as it was.
#include "devicepanels/device_base.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>

#include <memory>

class QDialog;
class QTemporaryDir;
class kvFirmwareUpdateDialog;
class kvloadsoundsktl;

class Device_Lm : public Device_Base
{
    Q_OBJECT
public:
    Device_Lm(kvImportRecords *importThread, Device_Api *api, QWidget *parent);
    ~Device_Lm() override;

    // "%1:%2" of the main unit's and the Lumet firmware's identifiers; ":" before
    // initialisation.
    QVariant deviceId() const override;
    QList<QAction *> deviceMenuActions() override;
    void checkForUpdatesOnConnect() override;
    QString manualUpdateFileFilter() const override;
    void manualUpdateFromFile(const QString &path) override;
    void startLogDataImport() override;

    // The text of a memory content code (FlashContent).
    static QString flashContentText(int code);
    // Lumet firmware goes to the wizard, never into the memory: the text after the path's last
    // "." is exactly "qri_lm" or "lm03".
    static bool isFirmwareFile(const QString &path);

    // An update check; an automatic one shows the update dialog only when it offers something.
    // Refused (the import question instead) while the memory holds a mileage log.
    void checkForUpdates(bool automatic);

    // The device update dialog of the last check; null before the first and once its download
    // was handed over.
    kvFirmwareUpdateDialog *updateDialog() const;

public Q_SLOTS:
    void progressImportStarted() override;
    void progressImportFinished() override;
    void finishedInitializing() override;
    void updateLibraryInfo(bool libraryOpen) override;
    void updateOptions() override;

    // Log import and erase.
    void checkDuplicity();
    void duplicateImportMsgResult(int answer);
    void action_readData();
    void action_importData();
    void clearAfterImportMsgResult(int answer);
    void clearLMResultMsg(int answer);
    void importMilageLogFirstMsg(int answer);
    void eraseLumet();

    // Updates.
    void slotUpdateTrapola();
    void doCheckForUpdates();
    void doCheckForBetaUpdates();
    void betaLicenseDialogResult(int answer);
    void clearBeforeFirmwareUpdate();
    void updateEraseBeforeDialogResult(int answer);
    void writeUpdatesToDisplay(const QStringList &archives);
    void firmwareDialogResult(int result);
    void doUpdateTrapola(const QString &path);
    void doUpdateSounds(const QString &path);
    void doUpdate(const QByteArray &data);
    void manualUpdateEraseBeforeDialogResult(int answer);
    void doManualUpdate_followup();

protected:
    void updateButtons(bool allOff) override;
    void setFlashContent(int code);

private:
    // The five questions; each is open at most once at a time.
    enum Question { ImportFirst, DuplicateImport, ClearAfterImport, ClearLm, EraseBeforeUpdate };
    void ask(Question question, void (Device_Lm::*onAnswer)(int));
    void askClearLm() { ask(ClearLm, &Device_Lm::clearLMResultMsg); }

    void importFailed();
    // Writes the queued files one after the other, each on the previous one's done().
    void writeNextUpdate();
    // eraseFirst: the memory's data goes right before the transfer (the user agreed to that).
    void runFirmwareWizard(const QByteArray &firmware, bool eraseFirst);
    void updateWritten();
    // The box after a successful write; it needs no panel, as the unit may restart without it.
    static void tellUpdateLoaded();
    // Ends a write that did not happen: the operation, the queue and the unpacked files.
    void abandonWrite();
    // The repeat check on the header read from the unit, then the log's read and import (or not).
    void askBeforeRepeatedImport();
    // Dumps and imports the log read from the unit.
    void importLog();
    // The warning after a refused write: the file failed its check, or the write did not start.
    // The unit went away while a request waited for its end: no done() will come.
    void deviceLost();
    // Replaces the update dialog with a new, wired one.
    kvFirmwareUpdateDialog *newUpdateDialog();
    void updateDownloadFailed();

    PageWidgets m_page;
    // Tracked as a dialog, so users of this header need not know the update dialog.
    QPointer<QDialog> m_updateDialog;
    int m_contentCode = -1;
    QByteArray m_logData;
    QByteArray m_headerData;
    // Whether m_logData holds the log of the import under way (read from the unit already).
    bool m_logRead = false;
    QString m_pendingUpdateName;
    QByteArray m_pendingUpdateData;
    QString m_manualUpdatePath;
    kvloadsoundsktl *m_trapolaPicker = nullptr;
    bool m_questionOpen[5] = {};
    // The import this panel started is running.
    bool m_importing = false;
    // Stored data is erased before the next transfer: the user agreed to it for the online
    // update now downloading, or a list or file is written into a memory that holds data.
    bool m_eraseBeforeWrite = false;
    // Files still to write, in order: path (or name) and content.
    QList<QPair<QString, QByteArray>> m_writeQueue;
    // The update dialog's private download folder, kept until the write has ended.
    std::unique_ptr<QTemporaryDir> m_downloadFolder;
};
