#pragma once
// The window in which the user finds and picks one online update for the connected device:
// it fetches the region's catalogue, lists what the device is offered with the release notes,
// shows the update's licence agreement when it has one, asks the panel for leave to go on
// (requestForLMClearing()) and, once the panel calls proceedWithDownloads(), closes and fetches
// the package. The panel gets the stored archive with updatesDownloaded().
//
// Everything the dialog downloads lives in one private temporary folder. The panel takes it
// with takeDownloadFolder() in its updatesDownloaded() slot and keeps it until its write has
// ended; otherwise it goes with the dialog.
#include "devicelink/componentrecord.h"
#include "devicepanels/kvupdatecatalogue.h"
#include "ui_kvfirmwareupdatedialog.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QModelIndex>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <memory>

class QTemporaryDir;
class kvDownloadManager;
class kvUpdateServer;

class kvFirmwareUpdateDialog : public QDialog, public Ui::FirmwareUpdate
{
    Q_OBJECT
public:
    kvFirmwareUpdateDialog(const QString &deviceName, const QList<ComponentRecord> &components,
                           QWidget *parent = nullptr);
    ~kvFirmwareUpdateDialog() override;

    // 1 selects the beta catalogue, any other value the normal one; before the check.
    void setMode(int mode);
    int mode() const { return m_mode; }
    QString catalogueFileName() const { return m_catalogueFileName; }

    // Starts the catalogue fetch. An automatic check shows the dialog only when it offers
    // something (a connection error is reported all the same).
    void checkForDeviceUpdates(bool automatic);

    // The offered updates, in list order (after the catalogue arrived).
    QList<kvUpdateEntry> entries() const { return m_entries; }

    // The private folder of the package, release notes and licence texts; removed with all
    // its files when the returned object is destroyed. Null once taken, or before anything
    // was offered.
    std::unique_ptr<QTemporaryDir> takeDownloadFolder();
    // Where the package is stored; empty before anything was offered.
    QString downloadFolder() const;
    // The chosen package is being fetched: neither updatesDownloaded() nor
    // updateDownloadFailed() came yet.
    bool packageDownloading() const { return m_packageManager && !m_packageReported; }

signals:
    // Only stored packages: the full path of each archive.
    void updatesDownloaded(const QStringList &files);
    void actionStarted(const QString &text);
    void progress(int received, int total);
    void requestForLMClearing();
    // The chosen package could not be downloaded; the user has been told and nothing more
    // comes from this dialog.
    void updateDownloadFailed();

public slots:
    void displayReleaseNotes(const QModelIndex &index);
    void versionInfoReady();
    void performSelectedUpdates();
    void processDownloadedUpdates();
    void relNotesDownloaded();
    void licensesDownloaded();
    void licenseDialogResult(int result);
    void versionCheckerError();
    void connectionErrorMsgResult(int result);
    void proceedWithDownloads();

private:
    enum class Licence { None, Pending, Loaded, Failed };

    // Texts (release notes or licences) fetched once per distinct URL.
    struct TextDownloads
    {
        kvDownloadManager *manager = nullptr;
        QHash<QString, QString> urlOfFile; // local file name -> URL
        QHash<QString, QString> texts;     // URL -> text
        QSet<QString> failed;              // URLs
        bool finished = false;
    };

    void addUpdateEntry(const QString &title, const QString &notesUrl, const QString &packageUrl);
    void showOffers();
    void showUpToDate();
    bool makeDownloadFolder();
    void startTextDownloads(TextDownloads &downloads, const QStringList &urls,
                            const QString &folder, void (kvFirmwareUpdateDialog::*onEnd)());
    void readTexts(TextDownloads &downloads);
    void updateLicenceStates();
    void updateLoadButton();
    void packageFailed();

    QString m_deviceName;
    QList<ComponentRecord> m_components;
    int m_mode = 0;
    QString m_catalogueFileName;
    bool m_automatic = false;
    bool m_evaluated = false;

    QList<kvUpdateEntry> m_entries;
    QStringList m_releaseNotesUrls; // one per entry, possibly empty
    QStringList m_licenseUrls;      // one per entry, empty without a licence
    QList<Licence> m_licences;      // one per entry

    kvUpdateServer *m_server = nullptr;
    TextDownloads m_notes;
    TextDownloads m_licenceTexts;
    kvDownloadManager *m_packageManager = nullptr;
    bool m_packageReported = false;
    // Load is offered once the notes are shown or a row is chosen, and withdrawn once the
    // panel was asked to go on.
    bool m_loadArmed = false;
    // The panel was asked for leave to go on and the dialog was not closed since: only then
    // does proceedWithDownloads() fetch the package.
    bool m_leaveAsked = false;
    std::unique_ptr<QTemporaryDir> m_folder;
};
