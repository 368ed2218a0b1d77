/*
 * Finds the updates offered for one device and downloads the one the user picks.
 * checkForDeviceUpdates starts the catalogue fetch. versionInfoReady turns the answer into four
 * parallel lists (m_entries, m_releaseNotesUrls, m_licenseUrls, m_licences), and row i of each
 * list matches row i of wListOfUpdates. showOffers then makes the temporary folder and starts two
 * text download runs: their ends fill the notes view and settle each row's licence state, and that
 * state gates the Load button. Load shows the licence, if the row has one, and then emits
 * requestForLMClearing. Only a proceedWithDownloads call while m_leaveAsked is still set fetches
 * the package, which ends in at most one of updatesDownloaded or updateDownloadFailed.
 */
#include "devicepanels/kvfirmwareupdatedialog.h"

#include "devicepanels/kvdownloadmanager.h"
#include "devicepanels/kvlicensedialog.h"
#include "devicepanels/kvserverhtml.h"
#include "devicepanels/kvupdateserver.h"
#include "devicepanels/updateservices.h"
#include "library/kvprompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QTemporaryDir>

#include <utility>

namespace {

// Style of the list while it offers updates; the up-to-date variant below differs only in its bold
// font.
constexpr char ListStyle[] =
    "#wListOfUpdates { background-color:#f2f4f6;border:1px solid #7f9db9; "
    "alternate-background-color: #e0e8ec; } #wListOfUpdates::item:selected { "
    "background-color:#33a0d7;}";
constexpr char UpToDateListStyle[] =
    "#wListOfUpdates { font-weight:bold;background-color:#f2f4f6;border:1px solid #7f9db9; "
    "alternate-background-color: #e0e8ec; } #wListOfUpdates::item:selected { "
    "background-color:#33a0d7;}";

// A downloaded text: 8-bit Latin-1 up to the first zero byte.
QString readText(const QString &path)
{
    // A file that cannot be opened reads as an empty string, so the text is still stored under its
    // URL.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    // For example, the bytes "abc\0def" become "abc". Latin-1 maps every byte to one character, so
    // the conversion cannot fail.
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return QString::fromLatin1(bytes);
}

} // namespace

kvFirmwareUpdateDialog::kvFirmwareUpdateDialog(const QString &deviceName,
                                               const QList<ComponentRecord> &components,
                                               QWidget *parent)
    : QDialog(parent)
    , m_deviceName(deviceName)
    , m_components(components)
{
    setupUi(this);
    // pushButton is Load and pushButton_2 rejects the dialog; both stay hidden until the catalogue
    // has been evaluated.
    pushButton->hide();
    pushButton_2->hide();
    connect(pushButton_2, &QPushButton::clicked, this, &QDialog::reject);
    connect(pushButton, &QPushButton::clicked, this,
            &kvFirmwareUpdateDialog::performSelectedUpdates);
    // A click on a row both arms Load and shows that row's notes.
    connect(wListOfUpdates, &QListWidget::clicked, this,
            &kvFirmwareUpdateDialog::displayReleaseNotes);

    wListOfUpdates->setAlternatingRowColors(true);
    wListOfUpdates->setStyleSheet(QString::fromLatin1(ListStyle));

    // The image's bottom edge lines up with the bottom of the notes view: with the notes at y 100
    // and 300 high, the 92-high image starts at y 308 and ends at 400.
    const QRect notes = wReleaseNotes->geometry();
    const int imageHeight = 92;
    wImage->setGeometry(82, notes.y() + notes.height() - imageHeight, 119, imageHeight);
    wImage->setPixmap(QPixmap(QStringLiteral(":/images/image_firmwareupdates.png")));

    // Load stays off until a row has been chosen and its licence state has settled (see
    // updateLoadButton).
    pushButton->setEnabled(false);
    // A dialog the user closed goes on with nothing, whatever the panel answers later.
    connect(this, &QDialog::finished, this, [this] { m_leaveAsked = false; });
    label->setText(tr("Korvane %1 software updates").arg(m_deviceName));
    // Starts on the normal catalogue; a caller can switch to beta only before
    // checkForDeviceUpdates, which reads m_catalogueFileName.
    setMode(0);
    setModal(true);
}

// The managers are children of the dialog, and QObject would delete them only after the member
// m_folder has already removed their folder. Deleting a null pointer does nothing.
kvFirmwareUpdateDialog::~kvFirmwareUpdateDialog()
{
    // Transfers end before their folder goes.
    delete m_packageManager;
    delete m_notes.manager;
    delete m_licenceTexts.manager;
}

void kvFirmwareUpdateDialog::setMode(int mode)
{
    // Any value other than 1 falls back to the normal catalogue.
    m_mode = mode == 1 ? 1 : 0;
    m_catalogueFileName =
        m_mode == 1 ? QStringLiteral("beta_versions") : QStringLiteral("versions");
    if (m_mode == 1) {
        wExplanation->setHtml(
            tr("This window searches for Beta Software that is available for your Korvane system: "
               "new versions of the K.O.S. (Korvane Operating System) or of the firmware of its "
               "individual modules, such as the Harmonet.<br/><br/><b>Note:</b> your Korvane unit "
               "installs updates one at a time. After each update, check for updates again until "
               "Korvane Desktop reports that your unit is up to date.",
               "Explenation text left side of KOS/Firmware update window"));
    } else {
        wExplanation->setHtml(
            tr("This window lists all available software updates for your Korvane unit: the K.O.S. "
               "(Korvane Operating System) or the firmware of its individual modules, such as the "
               "Harmonet.<br/><br/>We recommend that you check for updates regularly and install "
               "every update that is available.<br/><br/><b>Note:</b> your Korvane unit installs "
               "updates one at a time. After each update, check for updates again until Korvane "
               "Desktop reports that your unit is up to date.",
               "Explenation text left side of KOS/Firmware update window"));
    }
}

void kvFirmwareUpdateDialog::checkForDeviceUpdates(bool automatic)
{
    // m_server is never reset, so a second call does nothing.
    if (m_server)
        return; // one check per dialog
    // Read in showOffers: an automatic check makes the dialog visible only when something is
    // offered.
    m_automatic = automatic;
    m_server =
        new kvUpdateServer(regionUrl(QString::fromLatin1(kvBuiltInUpdateUrl), currentRegionMask()),
                           m_catalogueFileName, this);
    connect(m_server, &kvUpdateServer::versionInfoUpdated, this,
            &kvFirmwareUpdateDialog::versionInfoReady);
    connect(m_server, &kvUpdateServer::connectionError, this,
            &kvFirmwareUpdateDialog::versionCheckerError);
    // The answer arrives as versionInfoUpdated (handled in versionInfoReady) or as connectionError
    // (handled in versionCheckerError).
    m_server->fetch();
}

std::unique_ptr<QTemporaryDir> kvFirmwareUpdateDialog::takeDownloadFolder()
{
    // Leaves m_folder null, so the destructor no longer removes the folder and downloadFolder()
    // returns an empty string.
    return std::move(m_folder);
}

QString kvFirmwareUpdateDialog::downloadFolder() const
{
    return m_folder ? m_folder->path() : QString();
}

void kvFirmwareUpdateDialog::addUpdateEntry(const QString &title, const QString &notesUrl,
                                            const QString &packageUrl)
{
    // The entry and its list row are appended together, which keeps widget row i equal to
    // m_entries[i].
    m_entries.append({title, notesUrl, packageUrl});
    // Qt shapes a row's whole text at each repaint, however long.
    wListOfUpdates->addItem(kvServerLine(title));
}

void kvFirmwareUpdateDialog::versionInfoReady()
{
    // Only the first catalogue answer is evaluated; any later versionInfoUpdated is ignored.
    if (m_evaluated || !m_server)
        return;
    m_evaluated = true;
    // One component at a time, so each offered entry keeps its own licence URL.
    kvUpdateCatalogue catalogue(m_server->versionInfo());
    for (const ComponentRecord &record : std::as_const(m_components)) {
        // Sizes before evaluate, so the growth afterwards shows what this one component added.
        const qsizetype entries = catalogue.entries().size();
        const qsizetype licences = catalogue.licenseUrls().size();
        catalogue.evaluate({record});
        // No new entry means this component is up to date; nothing is appended to any list, so all
        // four lists keep the same length.
        if (catalogue.entries().size() == entries)
            continue;
        // The entry appended last is the one for this component.
        const kvUpdateEntry entry = catalogue.entries().constLast();
        addUpdateEntry(entry.title, entry.notesUrl, entry.packageUrl);
        m_releaseNotesUrls.append(entry.notesUrl);
        // For example, with two licence URLs before and three after, the third belongs to this
        // row. With no growth the row gets an empty URL and Licence::None, and Load needs no
        // agreement for it.
        const bool hasLicence = catalogue.licenseUrls().size() > licences;
        m_licenseUrls.append(hasLicence ? catalogue.licenseUrls().constLast() : QString());
        m_licences.append(hasLicence ? Licence::Pending : Licence::None);
    }
    // An empty offer list turns the dialog into an up-to-date message; otherwise the offers are
    // shown.
    if (m_entries.isEmpty())
        showUpToDate();
    else
        showOffers();
}

void kvFirmwareUpdateDialog::showUpToDate()
{
    // Load is reused as an Ok button. It stays enabled because updateLoadButton leaves it alone
    // while m_entries is empty.
    pushButton->setText(tr("Ok"));
    pushButton->setEnabled(true);
    pushButton->show();
    pushButton_2->hide();
    wListOfUpdates->setEnabled(false);
    wListOfUpdates->setStyleSheet(QString::fromLatin1(UpToDateListStyle));
    wListOfUpdates->addItem(tr("%1 is up to date").arg(m_deviceName));
    // Disconnected before the new connect, so a click only accepts and never tries to start an
    // update.
    disconnect(pushButton, &QPushButton::clicked, this,
               &kvFirmwareUpdateDialog::performSelectedUpdates);
    connect(pushButton, &QPushButton::clicked, this, &QDialog::accept);
}

void kvFirmwareUpdateDialog::showOffers()
{
    if (m_automatic)
        show();
    // Runs before the lambda below is connected, so choosing the first row does not arm Load.
    wListOfUpdates->setCurrentRow(0);
    // Keyboard moves show the notes too; connected after the first row was chosen, so Load
    // stays off until the notes are there.
    connect(wListOfUpdates, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            displayReleaseNotes(wListOfUpdates->model()->index(row, 0));
    });
    pushButton->show();
    pushButton_2->show();
    // Keeps Load disabled: nothing has armed it yet.
    updateLoadButton();

    // If the folder cannot be made, both folder paths stay empty. startTextDownloads then marks
    // every URL failed, so rows with a licence end up Failed and the notes show the failure text.
    const bool folders = makeDownloadFolder();
    const QString notesFolder =
        folders ? m_folder->filePath(QStringLiteral("relnotes")) : QString();
    const QString licenceFolder =
        folders ? m_folder->filePath(QStringLiteral("licenses")) : QString();
    startTextDownloads(m_notes, m_releaseNotesUrls, notesFolder,
                       &kvFirmwareUpdateDialog::relNotesDownloaded);
    startTextDownloads(m_licenceTexts, m_licenseUrls, licenceFolder,
                       &kvFirmwareUpdateDialog::licensesDownloaded);
}

bool kvFirmwareUpdateDialog::makeDownloadFolder()
{
    // Private to this user, so nobody can swap a package between its download and its write.
    m_folder =
        std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/Korvane-XXXXXX"));
    if (m_folder->isValid() && QDir(m_folder->path()).mkdir(QStringLiteral("relnotes")) &&
        QDir(m_folder->path()).mkdir(QStringLiteral("licenses")))
        return true;
    qWarning("Update dialog: no temporary folder for the downloads");
    // On failure there is no folder, so a later proceedWithDownloads reports the package as
    // failed.
    m_folder.reset();
    return false;
}

void kvFirmwareUpdateDialog::startTextDownloads(TextDownloads &downloads, const QStringList &urls,
                                                const QString &folder,
                                                void (kvFirmwareUpdateDialog::*onEnd)())
{
    // Rows sharing a URL fetch it once. For example, ["a", "", "a", "b"] gives ["a", "b"], stored
    // as files "0" and "1".
    QStringList distinct;
    for (const QString &url : urls) {
        if (!url.isEmpty() && !distinct.contains(url))
            distinct.append(url);
    }
    // With nothing to fetch, or nowhere to store it, the run still ends through onEnd, so the
    // notes view and the licence states still get settled.
    if (distinct.isEmpty() || folder.isEmpty()) {
        for (const QString &url : std::as_const(distinct))
            downloads.failed.insert(url);
        // Ends once control is back in the event loop, as a download run would.
        QMetaObject::invokeMethod(this, onEnd, Qt::QueuedConnection);
        return;
    }
    downloads.manager = new kvDownloadManager(folder, this);
    // Each text file is capped at kvMaxServerTextSize.
    downloads.manager->setMaxFileSize(kvMaxServerTextSize);
    for (qsizetype i = 0; i < distinct.size(); ++i) {
        // A name of our own per URL: two URLs may end in the same file name.
        const QString name = QString::number(i);
        downloads.urlOfFile.insert(name, distinct.at(i));
        downloads.manager->addDownload(distinct.at(i), name, QString());
    }
    connect(downloads.manager, &kvDownloadManager::downloadFailed, this,
            [&downloads](const QString &url) { downloads.failed.insert(url); });
    // Both end signals lead to the same handler; readTexts runs only once, so a second end changes
    // no stored text.
    connect(downloads.manager, &kvDownloadManager::allDownloaded, this, onEnd);
    connect(downloads.manager, &kvDownloadManager::downloadsFailed, this, onEnd);
    downloads.manager->startDownloads();
}

void kvFirmwareUpdateDialog::readTexts(TextDownloads &downloads)
{
    // Set even without a manager, so displayReleaseNotes stops waiting after the queued end of an
    // empty run.
    if (downloads.finished)
        return;
    downloads.finished = true;
    if (!downloads.manager)
        return;
    // Drops every connection from the manager to the dialog, so a late failure or end no longer
    // reaches it.
    downloads.manager->disconnect(this);
    const QStringList files = downloads.manager->downloadedFiles();
    for (const QString &path : files) {
        // Maps the local file name back to its URL; a file this run did not name gives an empty
        // URL and is skipped.
        const QString url = downloads.urlOfFile.value(QFileInfo(path).fileName());
        if (!url.isEmpty())
            downloads.texts.insert(url, readText(path));
    }
}

void kvFirmwareUpdateDialog::relNotesDownloaded()
{
    readTexts(m_notes);
    // Shows the current row's notes now that the texts have arrived; this also arms Load.
    const int row = wListOfUpdates->currentRow();
    if (row >= 0)
        displayReleaseNotes(wListOfUpdates->model()->index(row, 0));
}

void kvFirmwareUpdateDialog::licensesDownloaded()
{
    readTexts(m_licenceTexts);
    for (qsizetype i = 0; i < m_licences.size(); ++i) {
        // Only Pending rows change, so a second call leaves states already settled as they are.
        if (m_licences.at(i) != Licence::Pending)
            continue;
        const QString &url = m_licenseUrls.at(i);
        // A URL counts as Loaded only when its text was read and it never failed. A failed URL
        // that still left a file ends up Failed.
        m_licences[i] = m_licenceTexts.texts.contains(url) && !m_licenceTexts.failed.contains(url)
                            ? Licence::Loaded
                            : Licence::Failed;
    }
    updateLoadButton();
}

void kvFirmwareUpdateDialog::displayReleaseNotes(const QModelIndex &index)
{
    // Load is armed even while the notes are still loading; the licence state still has to allow
    // it.
    m_loadArmed = true;
    updateLoadButton();
    // Before the notes run has finished the view is left unchanged; relNotesDownloaded calls this
    // method again once it has.
    if (!m_notes.finished || !index.isValid() || index.row() >= m_releaseNotesUrls.size())
        return;
    const QString &url = m_releaseNotesUrls.at(index.row());
    if (url.isEmpty())
        wReleaseNotes->setServerHtml(QString());
    else if (m_notes.texts.contains(url))
        wReleaseNotes->setServerHtml(m_notes.texts.value(url));
    else
        wReleaseNotes->setPlainText(
            tr("The release notes of this update could not be downloaded."));
}

void kvFirmwareUpdateDialog::updateLoadButton()
{
    if (m_entries.isEmpty())
        return; // the "up to date" Ok button stays as it is
    const int row = wListOfUpdates->currentRow();
    // QList::value returns Licence::None (the enum's zero) for a row outside the list, so only a
    // missing selection or a Pending row counts as waiting.
    const bool waiting = row < 0 || m_licences.value(row) == Licence::Pending;
    // Load is also kept off while a package fetch exists, so only one package is ever fetched.
    pushButton->setEnabled(m_loadArmed && !waiting && !m_packageManager);
}

void kvFirmwareUpdateDialog::performSelectedUpdates()
{
    const int row = wListOfUpdates->currentRow();
    // The isEnabled check also covers direct calls made while Load is disabled.
    if (row < 0 || row >= m_entries.size() || !pushButton->isEnabled())
        return;
    switch (m_licences.at(row)) {
    case Licence::Pending:
        return; // Load waits for the text
    case Licence::Failed:
        kvprompt::tell(QMessageBox::Warning, QString(),
                       tr("The license agreement of this update could not be downloaded. The "
                          "update cannot be installed without it. Please check your internet "
                          "connection and try again."),
                       tr("Ok"), kvprompt::lastingParent(this));
        return;
    case Licence::Loaded: {
        // The user's answer arrives in licenseDialogResult, which deletes the dialog.
        auto *dialog = new kvLicenseDialog(this);
        dialog->setLicenseText(m_licenceTexts.texts.value(m_licenseUrls.at(row)));
        connect(dialog, &QDialog::finished, this, &kvFirmwareUpdateDialog::licenseDialogResult);
        kvprompt::runDialog(dialog);
        return;
    }
    case Licence::None:
        // Load is disarmed so the panel is asked only once per choice.
        m_loadArmed = false;
        updateLoadButton();
        // The flag is set before the emit, so a panel that answers right away with
        // proceedWithDownloads finds it already set.
        m_leaveAsked = true;
        emit requestForLMClearing();
        return;
    }
}

void kvFirmwareUpdateDialog::licenseDialogResult(int result)
{
    // deleteLater, because the licence dialog is still emitting finished.
    if (QObject *dialog = sender())
        dialog->deleteLater();
    // A refusal leaves Load armed, so the user can read the agreement again.
    if (result != QDialog::Accepted)
        return;
    m_loadArmed = false;
    updateLoadButton();
    m_leaveAsked = true;
    emit requestForLMClearing();
}

void kvFirmwareUpdateDialog::proceedWithDownloads()
{
    const int row = wListOfUpdates->currentRow();
    // std::exchange clears the flag, so one request leads to at most one fetch; the flag is also
    // cleared when the dialog finishes.
    if (!std::exchange(m_leaveAsked, false) || m_packageManager || row < 0 ||
        row >= m_entries.size())
        return;
    close();
    // Taken after close(), as the dialog stays alive; m_entries does not change after evaluation,
    // so the reference stays valid.
    const kvUpdateEntry &entry = m_entries.at(row);
    if (!m_folder) {
        packageFailed();
        return;
    }
    m_packageManager = new kvDownloadManager(m_folder->path(), this);
    // The package is stored under the file name taken from its URL; the title goes along as the
    // text shown for this download.
    m_packageManager->addDownload(entry.packageUrl, urlFileName(entry.packageUrl),
                                  kvServerLine(entry.title));
    // progress and actionStarted are forwarded as the dialog's own signals.
    connect(m_packageManager, &kvDownloadManager::allDownloaded, this,
            &kvFirmwareUpdateDialog::processDownloadedUpdates);
    connect(m_packageManager, &kvDownloadManager::downloadsFailed, this,
            &kvFirmwareUpdateDialog::packageFailed);
    connect(m_packageManager, &kvDownloadManager::downloadStarted, this,
            &kvFirmwareUpdateDialog::actionStarted);
    connect(m_packageManager, &kvDownloadManager::progress, this,
            &kvFirmwareUpdateDialog::progress);
    m_packageManager->startDownloads();
}

void kvFirmwareUpdateDialog::processDownloadedUpdates()
{
    // m_packageReported lets only the first end of the fetch be reported.
    if (!m_packageManager || m_packageReported)
        return;
    const QStringList files = m_packageManager->downloadedFiles();
    // A run that stored nothing, or in which any download failed, counts as a failure.
    if (files.isEmpty() || !m_packageManager->failedDownloads().isEmpty()) {
        packageFailed();
        return;
    }
    // Set before the emit, so a re-entrant call reports nothing more.
    m_packageReported = true;
    emit updatesDownloaded(files);
}

void kvFirmwareUpdateDialog::packageFailed()
{
    // The user is told only once, whichever path fails first.
    if (m_packageReported)
        return;
    m_packageReported = true;
    kvPromptRequest request;
    request.icon = QMessageBox::Warning;
    request.text = tr("The update could not be downloaded. Please check your internet connection "
                      "and try again.");
    request.buttons = {{tr("Ok"), QMessageBox::AcceptRole}};
    request.defaultButton = 0;
    // Parented to the parent widget, as this dialog has already closed.
    request.parent = parentWidget();
    kvprompt::askModeless(request, this, {});
    emit updateDownloadFailed();
}

void kvFirmwareUpdateDialog::versionCheckerError()
{
    kvPromptRequest request;
    request.icon = QMessageBox::Information;
    request.text = tr("The Korvane Desktop cannot check for software updates at this moment, "
                      "since it is not possible to connect with the server. Please make sure "
                      "your internet connection is active or try again later.");
    request.buttons = {{tr("Ok"), QMessageBox::AcceptRole}};
    request.defaultButton = 0;
    // This box is parented to the dialog, which is still open while it checks for updates.
    request.parent = this;
    kvprompt::askModeless(request, this, [this](int answer) { connectionErrorMsgResult(answer); });
}

// Any answer rejects the dialog, so the failed check ends the dialog.
void kvFirmwareUpdateDialog::connectionErrorMsgResult(int)
{
    // The box deletes itself once it is finished.
    reject();
}
