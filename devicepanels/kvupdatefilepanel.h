#pragma once
// What the Trelle and ZRT panels share on their update side: the update checks (normal and
// beta) through the device update dialog and the "Last checked" label, and the writing of
// update files. The files of one update are written in list order, each started on the
// previous one's completion; the first refusal or failure stops the rest with its box, and one
// success box follows the last file, once the files of an online update have been copied to
// the "updates" folder for a later manual update. The unpacked files of an online update (and
// the dialog's
// download folder) are removed before the next update starts and once its writes have ended,
// whatever the outcome, so a later update never writes an older file.
#include "devicepanels/device_base.h"
#include "library/logrecord.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QTemporaryDir;
class kvFirmwareUpdateDialog;
class kvloadktl;

class kvUpdateFilePanel : public Device_Base
{
    Q_OBJECT
public:
    // "%1" of the unit's identity text; empty before initialisation.
    QVariant deviceId() const override;
    QList<QAction *> deviceMenuActions() override;
    // A silent check when the panel's auto-check setting (default true) is on.
    void checkForUpdatesOnConnect() override;
    // Writes the file to the unit; an empty path or a file that cannot be read does nothing.
    void manualUpdateFromFile(const QString &path) override;

    // The dialog of the last update check; null before the first.
    kvFirmwareUpdateDialog *updateDialog() const;
    // True while files of an update are being written.
    bool isWritingUpdate() const { return m_writing; }

public Q_SLOTS:
    void progressImportFinished() override;
    void updateLibraryInfo(bool libraryOpen) override;
    void updateOptions() override;
    void doCheckForUpdates();
    void doCheckForBetaUpdates();
    void betaLicenseDialogResult(int result);
    // The user accepted an update in the dialog: these units need nothing erased first.
    void clearBeforeFirmwareUpdate();
    // Runs the Trapola picker; the file it hands over is written by doUpdateTrapola().
    void slotUpdateTrapola();
    // An unreadable file gives empty data, which the content check refuses.
    void doUpdateTrapola(const QString &path);

protected:
    struct UpdateFile
    {
        QString path;
        QByteArray data;
    };

    kvUpdateFilePanel(kvImportRecords *importThread, Device_Api *api, QWidget *parent);
    ~kvUpdateFilePanel() override;

    // What differs between the panels' update sides.
    struct UpdateTexts
    {
        QString deviceName;     // shown by the update dialog
        QString lastCheckedKey; // application setting: the date of the last check
        QString autoCheckKey;   // application setting: check when the unit is connected
        QString checkAction;    // the device menu's update check
        QString writingText;    // progress of a write
        QString trapolaText;    // progress of a Trapola write
        QString trapolaFilter;  // the picker's file patterns; empty: the picker's own
        QString successText;
    };
    // Takes the built page: wires the update and Load buttons, adds the device menu's three
    // update actions after the import action, creates the Trapola picker and shows the date
    // of the last check. All controls start off.
    void setUpdatePage(const PageWidgets &page, const UpdateTexts &texts);
    const PageWidgets &page() const { return m_page; }
    kvloadktl *trapolaPicker() const { return m_trapolaPicker; }

    // The button rule: the Load and update buttons and the option while initialised and
    // idle, the import button while the unit also holds a log.
    void updateButtons(bool allOff) override;
    virtual bool unitHasLog() const = 0;

    // Hands the records of log to the import thread and starts it; the import stores the log's
    // checksum with the rows. Its end reaches logImportEnded() once; a start the thread refuses
    // counts as a failed import.
    void startLogImport(const QList<LogRecord> &records, int alertMode, const QByteArray &log);
    virtual void logImportEnded(bool succeeded) = 0;
    // The check before a log import: when the open library's last import had the same
    // checksum, the user is asked the panel's question first. proceed gets true for another log
    // or "Yes", false for "No" (or when the library could not be read and the user gave up);
    // nothing when the panel went meanwhile.
    void checkRepeatedImport(const QByteArray &log, const QString &question,
                             std::function<void(bool)> proceed);

    // Records the date, shows it and starts a check (shown at once unless automatic).
    void checkForUpdates(bool automatic);

    // Unpacks the archives the update dialog downloaded and writes their files.
    void writeDownloadedUpdates(const QStringList &archives);
    // Writes files one after the other; progressText empty: the writing text.
    void writeUpdateFiles(const QList<UpdateFile> &files, const QString &progressText = {});

    // Sends one file to the device. The panel answers with updateFileWritten() once the device
    // completed it, or updateFileRefused() when it did not take it (its operation already
    // ended by the request helper or by the panel).
    virtual void sendUpdateFile(const UpdateFile &file) = 0;
    void updateFileWritten();
    void updateFileRefused(bool contentAccepted);
    // The device reported a failed write after taking it: the remaining files are dropped,
    // the operation ends and the panel tells the user. False when no write was running.
    bool abandonUpdateWrites();
    // After the last file: the panel refreshes what it shows of the unit.
    virtual void updatesWritten() {}
    // The box of a write the device did not take, chosen by the content check.

private:
    kvFirmwareUpdateDialog *newUpdateDialog(int mode);
    void writeNextFile();
    void dropDownloadedFiles();

    UpdateTexts m_texts;
    PageWidgets m_page;
    kvloadktl *m_trapolaPicker = nullptr;
    QPointer<kvFirmwareUpdateDialog> m_updateDialog;
    std::unique_ptr<QTemporaryDir> m_downloadFolder;
    QList<UpdateFile> m_pendingFiles;
    bool m_writing = false;
    bool m_importing = false;
};
