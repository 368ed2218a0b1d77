#pragma once
// The application's self-update: fetches the version catalogue, offers a newer version with its
// release notes, downloads and tests its package and, once the user has confirmed, hands the
// unpacked update program to the main window, which starts it and quits.
//
// Only an authentic package is ever started: the catalogue came over https (the server's
// certificate checked) and names the package's SHA-256 under "desktop_linux/sha256", and the
// downloaded bytes match it. Without a published hash, or with a catalogue over plain http, the package is
// tested and left in its folder, which is opened for the user; nothing is started.
#include <QByteArray>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

namespace Ui {
class SoftwareUpdate;
}
class QFile;
class QCryptographicHash;
class QProgressDialog;
class kvTextIni;
class kvDownloadManager;
class kvServerTransfer;
class kvUpdateServer;

// The catalogue section of this build's packages ("desktop_linux"): an installer for another
// system can't run here.
inline constexpr char kvDesktopUpdatePlatform[] = "linux";

// Starts a program as a detached process with exactly these arguments; true when it runs.
using kvProgramStarter = std::function<bool(const QString &program, const QStringList &arguments)>;
// Opens a folder for the user (the desktop's file manager); true when it was opened.
using kvFolderOpener = std::function<bool(const QString &folder)>;

class kvSoftwareUpdateDialog : public QDialog
{
    Q_OBJECT
public:
    enum class State {
        Checking,
        ConnectionError,
        UpToDate,
        Offered,
        Downloading,
        Refused,    // the package failed its test or its hash; "Update now" is inert
        Downloaded, // unverified package left for the user; nothing is started
        Confirmed,
    };

    explicit kvSoftwareUpdateDialog(QWidget *parent = nullptr);
    ~kvSoftwareUpdateDialog() override;

    void startVersionCheck(bool silent);
    // The unpacked update program, set when the user confirmed the update; empty before.
    QString updateExecutablePath() const { return m_updateExecutablePath; }
    // The update program when it is still the regular file (no link) of that name inside this
    // dialog's folder, made executable for its owner; empty when it is not.
    QString startableProgram() const;
    // Keeps the dialog's folder after the dialog ends (the program was started from it).
    void keepFolder();

    State state() const { return m_state; }
    // The dialog's own temporary folder (package, unpacked files, release notes).
    QString folderPath() const { return m_folder.path(); }
    // Where the package is stored and unpacked.
    QString packageFolder() const;
    Ui::SoftwareUpdate *form() const { return ui; }
    QProgressDialog *progressDialog() const { return m_progress; }

    // Test seams; an empty function restores the real start and folder opening.
    static void setProgramStarter(kvProgramStarter starter);
    static void setFolderOpener(kvFolderOpener opener);
    static bool startProgram(const QString &program, const QStringList &arguments);
    static bool openFolder(const QString &folder);

public Q_SLOTS:
    void relNotesDownloaded();
    void versionInfoReady();
    void versionCheckerError();
    void connectionErrorMsgResult(int result);
    void downloadReady();
    void runUpdate();
    void downloadProgress(qint64 received, qint64 total);
    void cancelDownload();

private:
    void setState(State state);
    QString catalogueValue(const char *name) const;
    bool hasVersionKey() const;
    bool catalogueIsAuthentic() const;
    void refusePackage();
    void discardPackageFile();

    Ui::SoftwareUpdate *ui;
    State m_state = State::Checking;
    bool m_silent = false;
    bool m_cancelled = false;
    bool m_errorShown = false;
    QTemporaryDir m_folder;
    kvUpdateServer *m_server = nullptr;
    const kvTextIni *m_catalogue = nullptr; // the server's
    QPointer<kvServerTransfer> m_transfer;  // of the one package download
    bool m_downloadStarted = false;
    QProgressDialog *m_progress = nullptr;
    kvDownloadManager *m_releaseNotes = nullptr;
    QFile *m_packageFile = nullptr;
    QCryptographicHash *m_packageHash = nullptr;
    QString m_packageUrl;
    QString m_packageName;
    QString m_updateExecutablePath;
};
