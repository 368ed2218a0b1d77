/*
 * Runs the desktop self-update: it fetches the version catalogue, offers a newer package, streams
 * that package into a private temporary folder while hashing it, then checks, unpacks and either
 * records a program or shows the folder. Control moves through signals: versionInfoReady from the
 * server, relNotesDownloaded from the notes download, and downloadProgress and downloadReady from
 * the transfer, while setState() keeps the buttons in step. The package file and its running hash
 * live in members between runUpdate() and downloadReady(), and discardPackageFile() releases them.
 * After accept(), startableProgram() checks the recorded path again before returning it.
 */
#include "shell/kvsoftwareupdatedialog.h"

#include "devicepanels/kvdownloadmanager.h"
#include "devicepanels/kvserverhtml.h"
#include "devicepanels/kvservertransfer.h"
#include "devicepanels/kvtextini.h"
#include "devicepanels/kvupdateserver.h"
#include "devicepanels/updateservices.h"
#include "library/kvhelpers.h"
#include "library/kvprompt.h"
#include "ui_softwareupdate.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProgressDialog>
#include <QUrl>

#include <algorithm>

namespace {

// Function-local statics shared by every dialog; while empty, startProgram() and openFolder() use
// the platform default, and the setters replace them for all later calls.
kvProgramStarter &programStarter()
{
    static kvProgramStarter starter;
    return starter;
}

kvFolderOpener &folderOpener()
{
    static kvFolderOpener opener;
    return opener;
}

// Example: "sha256" gives "desktop_", the kvDesktopUpdatePlatform text, "/sha256".
QString versionKey(const char *name)
{
    return QStringLiteral("desktop_%1/%2")
        .arg(QLatin1String(kvDesktopUpdatePlatform), QLatin1String(name));
}

// The desktop package is an installer of the application with its libraries, far larger than
// a device update: 512 MiB, in at most 4096 files, leaves it ample room. The package itself is
// never much larger than what it unpacks to.
constexpr kvZipLimits DesktopPackageLimits{512 * 1024 * 1024, 4096};
// The transfer's cap: 536870912 + 1048576 = 537919488 bytes.
constexpr qint64 MaxDesktopPackageSize = DesktopPackageLimits.maxTotalSize + 1024 * 1024;

} // namespace

kvSoftwareUpdateDialog::kvSoftwareUpdateDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::SoftwareUpdate)
    , m_folder(QDir::tempPath() + QStringLiteral("/korvane-desktop-update-XXXXXX"))
{
    ui->setupUi(this);
    setModal(true);
    ui->wReleaseNotes->setOpenLinks(false);
    // Only this user may read or change what is downloaded and started from here.
    if (m_folder.isValid())
        QFile::setPermissions(m_folder.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Nothing is fetched until startVersionCheck(); the answer arrives as versionInfoUpdated or
    // connectionError.
    m_server = new kvUpdateServer(updatePath(QString::fromLatin1(kvBuiltInUpdateUrl)),
                                  QStringLiteral("versions"), this);
    connect(m_server, &kvUpdateServer::versionInfoUpdated, this,
            &kvSoftwareUpdateDialog::versionInfoReady);
    connect(m_server, &kvUpdateServer::connectionError, this,
            &kvSoftwareUpdateDialog::versionCheckerError);
    connect(ui->pushButton, &QPushButton::clicked, this, &kvSoftwareUpdateDialog::runUpdate);
    // Both buttons only reject; pushButton_2 appears next to the offer, pushButton_3 alone in the
    // other states.
    connect(ui->pushButton_2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->pushButton_3, &QPushButton::clicked, this, &QDialog::reject);
    setState(State::Checking);
}

kvSoftwareUpdateDialog::~kvSoftwareUpdateDialog()
{
    // The transfer ends before the file it writes to.
    delete m_transfer;
    // Closes and removes any package file still held, and frees its hash.
    discardPackageFile();
    delete ui;
}

void kvSoftwareUpdateDialog::setProgramStarter(kvProgramStarter starter)
{
    programStarter() = std::move(starter);
}

void kvSoftwareUpdateDialog::setFolderOpener(kvFolderOpener opener)
{
    folderOpener() = std::move(opener);
}

bool kvSoftwareUpdateDialog::startProgram(const QString &program, const QStringList &arguments)
{
    // A starter that has been set takes over, and its boolean result is returned as the start's
    // success.
    if (programStarter())
        return programStarter()(program, arguments);
    return QProcess::startDetached(program, arguments);
}

bool kvSoftwareUpdateDialog::openFolder(const QString &folder)
{
    if (folderOpener())
        return folderOpener()(folder);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

QString kvSoftwareUpdateDialog::packageFolder() const
{
    return m_folder.path() + QStringLiteral("/package");
}

void kvSoftwareUpdateDialog::keepFolder()
{
    m_folder.setAutoRemove(false);
}

// Checking hides the recommendation and shows a disabled close button; UpToDate and Downloaded
// enable that button; the four offer states show the update and cancel buttons. ConnectionError
// only records the state.
void kvSoftwareUpdateDialog::setState(State state)
{
    m_state = state;
    bool offer = false;
    bool ok = false;
    switch (state) {
    case State::Checking:
        break;
    case State::UpToDate:
    case State::Downloaded:
        ok = true;
        break;
    case State::Offered:
    case State::Downloading:
    case State::Refused:
    case State::Confirmed:
        offer = true;
        break;
    case State::ConnectionError:
        return; // the box lies over the dialog as it was
    }
    ui->wRecommend->setVisible(state != State::Checking);
    ui->pushButton->setVisible(offer);
    ui->pushButton_2->setVisible(offer);
    ui->pushButton_3->setVisible(!offer);
    ui->pushButton_3->setEnabled(ok);
}

void kvSoftwareUpdateDialog::startVersionCheck(bool silent)
{
    // In silent mode, versionInfoReady decides whether the dialog is ever shown.
    m_silent = silent;
    m_server->fetch();
}

QString kvSoftwareUpdateDialog::catalogueValue(const char *name) const
{
    // Empty before any catalogue has arrived.
    return m_catalogue ? m_catalogue->value(versionKey(name)) : QString();
}

bool kvSoftwareUpdateDialog::hasVersionKey() const
{
    return m_catalogue && m_catalogue->contains(versionKey("latest-version"));
}

// A hash read over plain http proves nothing against whoever can change the package in
// transit; over https libcurl has checked the server's certificate and host name, and no
// redirect of the catalogue led back to http.
bool kvSoftwareUpdateDialog::catalogueIsAuthentic() const
{
    return QUrl(m_server->baseUrl())
                   .scheme()
                   .compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
           !catalogueValue("sha256").trimmed().isEmpty();
}

void kvSoftwareUpdateDialog::versionInfoReady()
{
    m_catalogue = m_server->versionInfo();
    const QString latest = catalogueValue("latest-version");
    // Missing key or a version that is not newer both count as up to date; a silent check then
    // closes the dialog without ever having shown it.
    if (!hasVersionKey() || !isNewerVersion(latest)) {
        ui->label->setText(tr("Your Korvane Desktop application is up to date."));
        ui->wRecommend->setText(tr("No updates are available at this time."));
        ui->wVersionNumber->clear();
        setState(State::UpToDate);
        if (m_silent)
            reject();
        return;
    }

    if (m_silent)
        show();
    const QString base = updateBaseUrl(false);
    // Each "%1" in the catalogue's path becomes the update base URL, giving the address that
    // runUpdate() later checks.
    m_packageUrl = catalogueValue("path").replace(QLatin1String("%1"), base);
    ui->label->setText(tr("A Korvane Desktop update is available:"));
    setState(State::Offered);

    const QString notesUrl = catalogueValue("release_notes").replace(QLatin1String("%1"), base);
    // Release notes are optional; they download into the temporary folder under the server text
    // size cap.
    if (!notesUrl.isEmpty()) {
        m_releaseNotes =
            new kvDownloadManager(m_folder.path() + QStringLiteral("/releasenotes"), this);
        m_releaseNotes->setMaxFileSize(kvMaxServerTextSize);
        m_releaseNotes->addDownload(notesUrl, urlFileName(notesUrl), QString());
        connect(m_releaseNotes, &kvDownloadManager::allDownloaded, this,
                &kvSoftwareUpdateDialog::relNotesDownloaded);
        m_releaseNotes->startDownloads();
    }
    ui->wVersionNumber->setText(tr("Version %1").arg(kvServerLine(latest)));
}

void kvSoftwareUpdateDialog::relNotesDownloaded()
{
    disconnect(m_releaseNotes, &kvDownloadManager::allDownloaded, this,
               &kvSoftwareUpdateDialog::relNotesDownloaded);
    // value(0) gives an empty name when nothing was downloaded, so the open fails and the notes
    // stay as they are.
    QFile file(m_releaseNotes->downloadedFiles().value(0));
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray notes = file.readAll();
    // Everything from the first NUL byte onward is dropped before the rest is decoded as UTF-8.
    const qsizetype zero = notes.indexOf('\0');
    if (zero >= 0)
        notes.truncate(zero);
    // The downloaded state shows the package's folder in the same place: it stays.
    if (m_state != State::Downloaded)
        ui->wReleaseNotes->setServerHtml(QString::fromUtf8(notes));
}

void kvSoftwareUpdateDialog::versionCheckerError()
{
    // A dialog shows at most one connection box, however many errors arrive.
    if (m_errorShown)
        return;
    m_errorShown = true;
    setState(State::ConnectionError);
    kvPromptRequest request;
    request.icon = QMessageBox::Information;
    request.text = tr("The Korvane Desktop cannot check for software updates at this moment, "
                      "since it is not possible to connect with the server. Please make sure "
                      "your internet connection is active or try again later.");
    request.buttons = {{tr("Ok"), QMessageBox::AcceptRole}};
    request.parent = this;
    // The box is modeless, so this returns at once; its answer later rejects the dialog.
    kvprompt::askModeless(request, this, [this](int answer) { connectionErrorMsgResult(answer); });
}

void kvSoftwareUpdateDialog::connectionErrorMsgResult(int)
{
    reject();
}

void kvSoftwareUpdateDialog::runUpdate()
{
    // Without the version key nothing has been offered, so a click does nothing.
    if (!hasVersionKey())
        return;
    m_cancelled = false;
    if (m_downloadStarted)
        return; // one dialog downloads at most once
    m_downloadStarted = true;

    const QUrl url(m_packageUrl);
    // A non-http(s) address, or a name that safeDownloadName() leaves empty, is handled like a
    // connection failure.
    m_packageName = safeDownloadName(urlFileName(m_packageUrl));
    if (!isFetchableUrl(url) || m_packageName.isEmpty()) {
        qWarning("Update package not fetched: the catalogue names no usable http(s) address");
        versionCheckerError();
        return;
    }
    // Refused when the temporary folder was not created or its package subfolder cannot be made.
    if (!m_folder.isValid() || !QDir().mkpath(packageFolder())) {
        refusePackage();
        return;
    }
    m_packageFile = new QFile(QDir(packageFolder()).filePath(m_packageName));
    // Truncate makes a leftover file with the same name start again from zero bytes.
    if (!m_packageFile->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        discardPackageFile();
        refusePackage();
        return;
    }
    m_packageHash = new QCryptographicHash(QCryptographicHash::Sha256);

    // A progress dialog from an earlier attempt is replaced; with auto close and auto reset off,
    // it stays up at 100 until downloadReady() hides it.
    delete m_progress;
    m_progress = new QProgressDialog(tr("Downloading.."), tr("Cancel"), 0, 100, this);
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    m_progress->setMinimumDuration(0);
    m_progress->setValue(0);
    m_progress->show();
    connect(m_progress, &QProgressDialog::canceled, this, &kvSoftwareUpdateDialog::cancelDownload);
    setState(State::Downloading);

    m_transfer = new kvServerTransfer(this);
    connect(m_transfer, &kvServerTransfer::progress, this,
            &kvSoftwareUpdateDialog::downloadProgress);
    connect(m_transfer, &kvServerTransfer::finished, this, &kvSoftwareUpdateDialog::downloadReady);
    // The package goes to disk as it arrives (a large one never sits in memory), hashed on the
    // way.
    QFile *file = m_packageFile;
    // Raw pointers are captured for a callback that runs after this function returns; it reports
    // false whenever the file took fewer bytes than were handed to it.
    QCryptographicHash *hash = m_packageHash;
    m_transfer->start(
        url, MaxDesktopPackageSize,
        [file, hash](const char *data, qint64 size) {
            hash->addData(QByteArrayView(data, size));
            return file->write(data, size) == size;
        },
        networkTransferTimeout());
}

void kvSoftwareUpdateDialog::discardPackageFile()
{
    // With no file open, only null pointers are deleted, which has no effect.
    if (m_packageFile) {
        m_packageFile->close();
        m_packageFile->remove();
    }
    delete m_packageFile;
    m_packageFile = nullptr;
    delete m_packageHash;
    m_packageHash = nullptr;
}

void kvSoftwareUpdateDialog::downloadProgress(qint64 received, qint64 total)
{
    // An unknown total (0 or -1) keeps the bar where it is.
    if (!m_progress || total <= 0)
        return;
    // Example: 50 of 200 bytes gives 25; a received count above the total is clamped to 100.
    const qint64 percent = qRound64(double(received) * 100.0 / double(total));
    m_progress->setValue(int(std::clamp<qint64>(percent, 0, 100)));
}

void kvSoftwareUpdateDialog::cancelDownload()
{
    // downloadReady() checks m_cancelled before anything else and then discards the file.
    m_cancelled = true;
    if (m_transfer)
        m_transfer->cancel();
}

void kvSoftwareUpdateDialog::refusePackage()
{
    setState(State::Refused);
    kvprompt::tell(QMessageBox::Information, QString(),
                   tr("The update archive contains errors and cannot be installed. Please "
                      "download the Korvane Desktop update again."),
                   tr("Ok"));
}

void kvSoftwareUpdateDialog::downloadReady()
{
    // m_transfer is cleared first, so a repeated finished signal from the same transfer stops at
    // the null check; deleteLater() is used because this slot runs inside that transfer's signal.
    kvServerTransfer *transfer = m_transfer;
    if (!transfer)
        return;
    m_transfer.clear();
    transfer->deleteLater();
    if (m_progress)
        m_progress->hide();
    if (m_cancelled) {
        discardPackageFile();
        setState(State::Offered);
        return;
    }
    // Checked in order: a cancel returns silently to the offer, an oversized package is refused as
    // damaged, and any other failure shows the connection box.
    if (transfer->result() == kvServerTransfer::Result::TooLarge) {
        qWarning("Update package refused: larger than %lld bytes",
                 static_cast<long long>(MaxDesktopPackageSize));
        discardPackageFile();
        refusePackage();
        return;
    }
    if (transfer->result() != kvServerTransfer::Result::Done || !m_packageFile) {
        qWarning("Update package not fetched: status %d, %s", transfer->httpStatus(),
                 qPrintable(transfer->errorText()));
        discardPackageFile();
        versionCheckerError();
        return;
    }
    const QString packagePath = m_packageFile->fileName();
    // The digest is taken before closing; a write or close error leaves stored false, and the
    // package is refused.
    const QByteArray digest = m_packageHash->result();
    m_packageFile->close();
    const bool stored = m_packageFile->error() == QFile::NoError;
    delete m_packageFile;
    m_packageFile = nullptr;
    delete m_packageHash;
    m_packageHash = nullptr;
    if (!stored || !hasVersionKey()) {
        removeDownloadedFiles(packageFolder());
        refusePackage();
        return;
    }

    const bool authentic = catalogueIsAuthentic();
    // Compared as lowercase hex: toHex() is lowercase, and the catalogue value is trimmed and
    // lowered. Without authenticity, no comparison is made.
    if (authentic && digest.toHex() != catalogueValue("sha256").trimmed().toLower().toLatin1()) {
        qWarning("Update package refused: its SHA-256 differs from the catalogue's");
        removeDownloadedFiles(packageFolder());
        refusePackage();
        return;
    }
    // The program is the package name minus its last four characters, for example "update.zip"
    // gives "update" in the package folder; a name of four characters or fewer gives no program
    // and a refusal.
    const QString program = m_packageName.size() > 4
                                ? QDir(packageFolder()).filePath(m_packageName.chopped(4))
                                : QString();
    // Unpacking is bounded by DesktopPackageLimits; on any failure the folder's files are removed.
    if (program.isEmpty() || !extractZip(packagePath, packageFolder(), DesktopPackageLimits)) {
        removeDownloadedFiles(packageFolder());
        refusePackage();
        return;
    }

    if (!authentic) {
        // Nothing proves where these bytes came from: the user gets the folder, not a
        // started program.
        keepFolder();
        ui->label->setText(tr("The Korvane Desktop update has been downloaded."));
        ui->wRecommend->setText(tr("It cannot be verified, so Korvane Desktop does not start "
                                   "it. The update is in this folder:"));
        ui->wReleaseNotes->setPlainText(QDir::toNativeSeparators(packageFolder()));
        setState(State::Downloaded);
        openFolder(packageFolder());
        return;
    }

    setState(State::Confirmed);
    kvPromptRequest request;
    request.icon = QMessageBox::Warning;
    request.text = tr("Korvane Desktop will close now in order to perform the update.");
    request.buttons = {{tr("Cancel"), QMessageBox::RejectRole},
                       {tr("Ok"), QMessageBox::AcceptRole}};
    // Only Ok (index 1) goes on; Cancel returns to the offer and leaves the unpacked files in
    // place.
    if (kvprompt::ask(request) != 1) {
        setState(State::Offered);
        return;
    }
    // The path is only recorded here; startableProgram() validates it again before handing it out.
    m_updateExecutablePath = program;
    accept();
}

QString kvSoftwareUpdateDialog::startableProgram() const
{
    if (m_updateExecutablePath.isEmpty())
        return {};
    const QFileInfo info(m_updateExecutablePath);
    const QString folder = QFileInfo(packageFolder()).canonicalFilePath();
    // Rejects a symbolic link, anything that is not a file, or a file whose canonical parent
    // differs from the canonical package folder.
    if (info.isSymLink() || !info.isFile() || folder.isEmpty() ||
        QFileInfo(info.absolutePath()).canonicalFilePath() != folder)
        return {};
    // Archives don't carry the execute permission; the verified program gets it for its owner.
    QFile::setPermissions(info.filePath(), info.permissions() | QFile::ExeOwner | QFile::ReadOwner);
    return info.filePath();
}
