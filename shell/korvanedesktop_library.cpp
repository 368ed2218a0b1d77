// Which library the window has open: open, create and close, and whether it belongs to the
// connected device.
#include "shell/korvanedesktop.h"

#include "devicepanels/device_base.h"
#include "library/kvdatabase.h"
#include "library/kvdeviceentry.h"
#include "library/kvfilelocks.h"
#include "library/kvhelpers.h"
#include "library/kvimportrecords.h"
#include "library/kvprompt.h"
#include "library/kvtablemodel.h"
#include "shell/kvcollectionwidget.h"
#include "shell/kvlibrarygate.h"
#include "shell/kvvehicledatadialog.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStackedLayout>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <cstdio>

void KorvaneDesktop::closeDefaultConnection()
{
    closeConnection(QString::fromLatin1(QSqlDatabase::defaultConnection));
}

void KorvaneDesktop::closeConnection(const QString &name)
{
    if (!QSqlDatabase::contains(name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

namespace {

// The registry's code of a device type.
int knownDeviceCode(int deviceType)
{
    switch (deviceType) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 3:
        return 2;
    default:
        return 3;
    }
}

// Replaces target by source in one step, so the target is either the old file or the new one.
bool replaceFile(const QString &source, const QString &target)
{
    return std::rename(QFile::encodeName(source).constData(),
                       QFile::encodeName(target).constData()) == 0;
}

} // namespace

void KorvaneDesktop::tellUser(const QString &text)
{
    kvprompt::tell(QMessageBox::Information, QCoreApplication::applicationName(), text, tr("Ok"),
                   this);
}

bool KorvaneDesktop::libraryOpen(const QString &path)
{
    if (path.isEmpty()) {
        updatePrintMenu(nullptr);
        return false;
    }
    {
        // Its boxes are the library change's own: a device's answer given meanwhile waits for
        // them.
        const kvLibraryGate::Hold hold(m_gate);
        // Another program may let go of the file in a moment: the user may try again, as long as
        // the window is not on its way out by then.
        LibraryOpening opening;
        while ((opening = openLibraryFileInWindow(path)) == LibraryOpening::InUse) {
            if (m_quitStage != QuitStage::None || !askTryOpenAgain(path))
                return false;
        }
        if (opening != LibraryOpening::Opened)
            return false;
        showOpenedLibrary();
    }
    return checkDeviceLibraryMatch();
}

KorvaneDesktop::LibraryOpening KorvaneDesktop::openLibraryFileInWindow(const QString &path)
{
    // Opened for writing rather than asked: the permission bits alone miss a read-only mount
    // and whatever else refuses the write.
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) {
        tellUser(tr("The database cannot be opened because it is not writable. Please verify "
                    "the permissions of the file."));
        updatePrintMenu(nullptr);
        return LibraryOpening::Failed;
    }
    file.close();

    // The library open now stays open until the new one is: it is checked and brought to the
    // current schema on a connection of its own first, so a file that cannot be used leaves
    // the user with the library they had.
    const QString previous = libraryInfo.isOpen() ? libraryInfo.path() : QString();
    if (!previous.isEmpty()) {
        const QString trial = QStringLiteral("kv_library_trial");
        kvdb::OpenFailure failure = openLibraryFile(path, trial);
        int version = 0;
        if (failure == kvdb::OpenFailure::None) {
            version = getSetting(QString::fromLatin1(kvdb::KeyDbVersion),
                                 QSqlDatabase::database(trial, false))
                          .toInt();
        }
        closeConnection(trial);
        if (failure != kvdb::OpenFailure::None)
            return tellOpenFailure(path, failure);
        if (version > kvdb::SchemaVersion) {
            tellNewerLibrary();
            return LibraryOpening::Failed;
        }
        // The user may keep the open library while its import runs, or when its changes could
        // not be saved.
        if (!endLibrary(LibraryEnd::Asked))
            return LibraryOpening::Failed;
    }

    const kvdb::OpenFailure failure = openLibraryFile(path);
    if (failure != kvdb::OpenFailure::None) {
        closeDefaultConnection();
        const LibraryOpening told = tellOpenFailure(path, failure);
        reopenPreviousLibrary(previous);
        return told;
    }

    const int version = getSetting(QStringLiteral("dbversion"), QSqlDatabase::database()).toInt();
    if (version > kvdb::SchemaVersion) {
        closeDefaultConnection();
        tellNewerLibrary();
        closeLibraryAction->setEnabled(libraryInfo.isOpen());
        newFolderAction->setEnabled(false);
        newSmartFolderAction->setEnabled(false);
        updatePrintMenu(nullptr);
        reopenPreviousLibrary(previous);
        return LibraryOpening::Failed;
    }

    const kvdb::OpenFailure rows = takeLibraryIntoUse(path);
    if (rows != kvdb::OpenFailure::None) {
        const LibraryOpening told = tellOpenFailure(path, rows);
        reopenPreviousLibrary(previous);
        return told;
    }
    return LibraryOpening::Opened;
}

KorvaneDesktop::LibraryOpening KorvaneDesktop::tellOpenFailure(const QString &path,
                                                               kvdb::OpenFailure failure)
{
    updatePrintMenu(nullptr);
    switch (failure) {
    case kvdb::OpenFailure::None:
        return LibraryOpening::Opened;
    case kvdb::OpenFailure::InUse:
        // The caller asks whether to try again.
        return LibraryOpening::InUse;
    case kvdb::OpenFailure::Corrupted:
        tellLibraryUnusable(path, failure);
        return LibraryOpening::Failed;
    case kvdb::OpenFailure::Unreadable:
        break;
    }
    tellUser(tr("Can not read the database file. The file might be damaged or be a wrong "
                "format."));
    return LibraryOpening::Failed;
}

void KorvaneDesktop::tellNewerLibrary()
{
    tellUser(tr("The database cannot be opened by this Korvane Desktop version. The database has "
                "been modified by a newer Korvane Desktop. Please update the Korvane Desktop to "
                "the latest version."));
}

void KorvaneDesktop::reopenPreviousLibrary(const QString &previous)
{
    // Closed for the new library, which then failed: the user gets back the one they had, also
    // once another program that holds it now lets go. When that fails too, they have been told
    // why.
    if (previous.isEmpty() || libraryInfo.isOpen())
        return;
    while (openLibraryFileInWindow(previous) == LibraryOpening::InUse) {
        if (m_quitStage != QuitStage::None || !askTryOpenAgain(previous))
            break;
    }
    if (libraryInfo.isOpen())
        showOpenedLibrary();
}

void KorvaneDesktop::showOpenedLibrary()
{
    if (currentDevicePanel) {
        selectListItem(deviceEntry);
        currentDevicePanel->updateLibraryInfo(true);
    } else {
        selectListItem(mileageLogEntry);
    }
    libraryStatus->setText(tr("Name: %1").arg(libraryInfo.libraryName()));
    updatePrintMenu(nullptr);
}

bool KorvaneDesktop::askTryOpenAgain(const QString &path)
{
    return kvprompt::ask({QMessageBox::Information,
                          QCoreApplication::applicationName(),
                          libraryInUseText(path),
                          QString(),
                          {{tr("Cancel"), QMessageBox::RejectRole},
                           {tr("Try again"), QMessageBox::AcceptRole}},
                          1,
                          0,
                          this}) == 1;
}

kvdb::OpenFailure KorvaneDesktop::takeLibraryIntoUse(const QString &path)
{
    libraryInfo.setOpen(true);
    libraryInfo.setPath(path);
    editMenu->setEnabled(true);
    closeLibraryAction->setEnabled(true);
    newFolderAction->setEnabled(true);
    newSmartFolderAction->setEnabled(true);
    addFolderButton->setEnabled(true);
    setUpLibraryViews();
    // A file can pass the open check and still not give its rows (held by another program
    // since, or damaged where the check does not look): an empty log must not pass for it.
    for (const kvTableModel *model : {mileageLogModel, alertBookModel}) {
        const QSqlError error = model ? model->lastError() : QSqlError();
        if (error.isValid()) {
            endLibrary(LibraryEnd::Asked);
            if (heldByAnother(error))
                return kvdb::OpenFailure::InUse;
            return damagedFile(error) ? kvdb::OpenFailure::Corrupted
                                      : kvdb::OpenFailure::Unreadable;
        }
    }
    QSettings().setValue(QStringLiteral("defaultlib"), path);
    // A library open again is remembered again, whatever was closed before.
    m_libraryClosedByUser = false;
    return kvdb::OpenFailure::None;
}

bool KorvaneDesktop::action_NewLibrary()
{
    return createLibrary(m_deviceSession);
}

bool KorvaneDesktop::createLibrary(quint64 session)
{
    // Its dialogs and boxes are the library change's own: a device's answer given meanwhile
    // waits for them.
    const kvLibraryGate::Hold hold(m_gate);
    if (currentDeviceType == 0) {
        kvprompt::ask({QMessageBox::Warning,
                       QCoreApplication::applicationName(),
                       tr("You first need to connect a Korvane device to this computer before a "
                          "new database can be created."),
                       QString(),
                       {{tr("Ok"), QMessageBox::AcceptRole}},
                       -1,
                       -1,
                       this});
        return false;
    }
    // The library is for the device it was asked for: one plugged in since gets nothing of it.
    const auto deviceGone = [this, session] {
        if (session == m_deviceSession && currentDevicePanel)
            return false;
        tellUser(tr("The new database was not created: the Korvane device it was meant for is no "
                    "longer connected."));
        enableLibraryMenu();
        return true;
    };
    if (deviceGone())
        return false;

    QString name = kvprompt::chooseFile({kvFileDialogRequest::SaveFile, tr("Create new database"),
                                         documentsDir(), tr("Database files (*.kvdl)"), this});
    if (name.isEmpty()) {
        enableLibraryMenu();
        return false;
    }

    if (deviceGone())
        return false;

    kvDeviceRegistration registration;
    if (kvprompt::runDialog(&registration) != QDialog::Accepted)
        return false;
    if (deviceGone())
        return false;
    const QVariant deviceId = currentDevicePanel->deviceId();
    const int typeCode = knownDeviceCode(currentDeviceType);

    if (name.split(QLatin1Char('.')).constLast() != QLatin1String("kvdl")) {
        name += QStringLiteral(".kvdl");
        // The file dialog confirmed the name without the extension, not this one.
        if (QFileInfo::exists(name) &&
            kvprompt::ask({QMessageBox::Warning,
                           QCoreApplication::applicationName(),
                           tr("The file \"%1\" already exists. Do you want to replace it?")
                               .arg(QFileInfo(name).fileName()),
                           QString(),
                           {{tr("Cancel"), QMessageBox::RejectRole},
                            {tr("Replace"), QMessageBox::DestructiveRole}},
                           0,
                           0,
                           this}) != 1)
            return false;
    }

    if (deviceGone())
        return false;

    const QMap<QString, QVariant> keys = {
        {QStringLiteral("korvanedevice_registered"), true},
        {QStringLiteral("korvanedevice_matchedid"), deviceId},
        {QStringLiteral("korvanedevice_ownername"), registration.ownerName()},
        {QStringLiteral("korvanedevice_ownercarbrand"), registration.ownerCarBrand()},
        {QStringLiteral("korvanedevice_ownercartype"), registration.ownerCarType()},
        {QStringLiteral("korvanedevice_ownerlicense"), registration.ownerLicense()},
    };
    // The new library is made complete beside the chosen name before anything else changes:
    // when it cannot be made, the library open now simply stays open.
    const auto tellNotCreated = [this] {
        tellUser(tr("The new database could not be created. Please verify that the folder is "
                    "writable and has enough free space."));
    };
    const QString made = buildLibraryFile(name, keys);
    if (made.isEmpty()) {
        tellNotCreated();
        enableLibraryMenu();
        return false;
    }
    // The library open now comes back when the new one cannot be taken into use after it was
    // closed: the user never ends with none because another could not be opened.
    const QString previous = libraryInfo.isOpen() ? libraryInfo.path() : QString();
    if (!endLibrary(LibraryEnd::Asked)) {
        QFile::remove(made);
        enableLibraryMenu();
        return false;
    }

    // A replaced library keeps the mode its owner gave it; a new one is the owner's alone.
    const QFileInfo target(name);
    bool placed = !target.exists() || QFile::setPermissions(made, target.permissions());
    placed = placed && replaceFile(made, name);
    if (!placed) {
        QFile::remove(made);
        tellNotCreated();
        reopenPreviousLibrary(previous);
        enableLibraryMenu();
        return false;
    }
    kvdb::OpenFailure failure = openLibraryFile(name);
    if (failure == kvdb::OpenFailure::None)
        failure = takeLibraryIntoUse(name);
    else
        closeDefaultConnection();
    if (failure != kvdb::OpenFailure::None) {
        tellOpenFailure(name, failure);
        if (failure == kvdb::OpenFailure::InUse)
            tellLibraryUnusable(name, failure);
        reopenPreviousLibrary(previous);
        enableLibraryMenu();
        return false;
    }
    registerDevice(typeCode, deviceId, name, registration.ownerName(), registration.ownerCarBrand(),
                   registration.ownerCarType(), registration.ownerLicense());
    selectListItem(mileageLogEntry);
    libraryStatus->setText(tr("Name: %1").arg(libraryInfo.libraryName()));
    libraryList->show();
    if (currentDevicePanel)
        currentDevicePanel->updateLibraryInfo(true);
    return true;
}

QString KorvaneDesktop::buildLibraryFile(const QString &path, const QMap<QString, QVariant> &keys)
{
    // Under a name of its own beside the chosen one, on a connection of its own: the library
    // open now and the chosen file (an older library the user replaces) stay as they are.
    const QFileInfo target(path);
    const QString temporary = target.absoluteDir().filePath(
        QStringLiteral(".%1.%2.new")
            .arg(target.fileName(), QUuid::createUuid().toString(QUuid::WithoutBraces)));
    const QString connection = QStringLiteral("kv_library_new");
    bool ok = createLibraryOn(temporary, connection);
    if (ok) {
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        for (const QString &key :
             {QStringLiteral("korvanedevice_registered"), QStringLiteral("korvanedevice_matchedid"),
              QStringLiteral("korvanedevice_ownername"),
              QStringLiteral("korvanedevice_ownercarbrand"),
              QStringLiteral("korvanedevice_ownercartype"),
              QStringLiteral("korvanedevice_ownerlicense")}) {
            ok = ok && setSetting(key, keys.value(key), db);
        }
    }
    closeConnection(connection);
    if (!ok) {
        QFile::remove(temporary);
        return QString();
    }
    return temporary;
}

bool KorvaneDesktop::libraryClose()
{
    return endLibrary(LibraryEnd::Asked);
}

bool KorvaneDesktop::endLibrary(LibraryEnd how)
{
    if (!libraryInfo.isOpen())
        return true;
    // Every box of the end holds the library: a device's answer given while one is open runs
    // after the last of them, never inside one.
    const kvLibraryGate::Hold hold(m_gate);
    if (how == LibraryEnd::Asked && m_importer && m_importer->isRunning()) {
        const QString library = libraryInfo.path();
        const bool stop = confirmStopImport();
        // Meanwhile the import may have ended, or the window closed the library for a stop.
        if (!stop || !libraryInfo.isOpen() || libraryInfo.path() != library)
            return false;
        // The import is given up only for a close that can happen: the changes the close saves
        // need the file, which another program that is at it now would refuse once the import
        // is gone.
        if (m_importer->isRunning() && closeWritesChanges() && otherProcessBlocksWrite(library)) {
            kvprompt::ask({QMessageBox::Warning,
                           QCoreApplication::applicationName(),
                           tr("The database cannot be closed now: your changes to it cannot be "
                              "saved while another program is using it. The import goes on."),
                           QString(),
                           {{tr("Ok"), QMessageBox::AcceptRole}},
                           0,
                           0,
                           this});
            return false;
        }
    }
    // The window's own import into this library is rolled back first, as a quit does (the log
    // stays where it came from): it holds the file until its end, so the save could only wait and
    // fail.
    if (m_importer && m_importer->isRunning())
        m_importer->abortAndWait();
    return closeLibraryNow();
}

bool KorvaneDesktop::closeWritesChanges() const
{
    if (folderNameEditor || activeCellEditor)
        return true;
    for (const kvTableModel *model : {mileageLogModel, alertBookModel}) {
        if (model && model->isDirty())
            return true;
    }
    return false;
}

bool KorvaneDesktop::closeLibraryNow()
{
    if (!libraryInfo.isOpen())
        return true;
    // An insert still being written ends first; when it failed, the user hears it now. The
    // text being typed in a cell is kept by that reload and by the save below.
    kvTableModel::tellFailedWrites();
    // A folder name that waits to be stored keeps the library open with it. A stop saves the
    // typed cells all the same, and waits for the name as for them, and for what a dialog's OK
    // confirmed before the stop ended it.
    m_folderNameError = QSqlError();
    const bool confirmedStored = m_gate->storeConfirmedValues(&m_confirmedError);
    const bool nameStored = finishFolderEdit() && confirmedStored;
    if (!nameStored && m_stopQuit == StopQuit::None)
        return false;

    // Both models' edits in one transaction; a failure leaves every edit pending in both, so
    // "Keep open" and a later close lose none.
    QList<kvTableModel *> models;
    for (kvTableModel *model : {mileageLogModel, alertBookModel}) {
        if (model)
            models.append(model);
    }
    if (!kvTableModel::submitAllOf(models)) {
        // A stop shows nothing (nobody may be there to answer): it tries again, or ends without
        // these edits.
        if (m_stopQuit != StopQuit::None)
            return false;
        // The model whose write failed holds the error.
        QSqlError error;
        for (const kvTableModel *model : std::as_const(models)) {
            if (model->lastError().isValid())
                error = model->lastError();
        }
        // Another program at the file: the changes are sound and stay, to be saved by a close
        // once it is done.
        if (tellIfLibraryBusy(this, error))
            return false;
        const int answer = kvprompt::ask(
            {QMessageBox::Warning,
             QCoreApplication::applicationName(),
             tr("Your changes to the database could not be saved."),
             tr("You can keep the database open with your changes, or close it without them."),
             {{tr("Keep open"), QMessageBox::RejectRole},
              {tr("Close without saving"), QMessageBox::DestructiveRole}},
             0,
             0,
             this});
        if (answer != 1)
            return false;
    }
    if (!nameStored)
        return false;

    tearDownLibraryViews();
    closeDefaultConnection();

    libraryStatus->setText(tr("No database open"));
    libraryInfo.setOpen(false);
    updatePrintMenu(nullptr);
    closeLibraryAction->setEnabled(false);
    newFolderAction->setEnabled(false);
    newSmartFolderAction->setEnabled(false);
    if (currentDevicePanel)
        currentDevicePanel->updateLibraryInfo(false);
    addFolderButton->setEnabled(false);
    editMenu->setEnabled(false);
    if (currentDevicePanel) {
        deviceList->setCurrentItem(deviceEntry);
        viewStack->setCurrentWidget(currentDevicePanel);
    } else {
        deviceList->setCurrentItem(nullptr);
        viewStack->setCurrentWidget(emptyView);
    }
    footerText->setText(QString());
    // Before a quit or the next library: later would be never or about another library.
    tellDroppedEdits();
    return true;
}

void KorvaneDesktop::action_CloseLibrary()
{
    // Closed by the user: a quit before another library is open forgets it.
    if (endLibrary(LibraryEnd::Asked))
        m_libraryClosedByUser = true;
}

void KorvaneDesktop::stopRequested()
{
    m_gate->stopRequested();
}

void KorvaneDesktop::setOwnEventLoopLevel(int level)
{
    m_gate->setOwnEventLoopLevel(level);
}

bool KorvaneDesktop::inOwnEventLoop() const
{
    return m_gate->inOwnEventLoop();
}

bool KorvaneDesktop::confirmStopImport()
{
    // The window's own import writes into the open library until it ends; closing stops it.
    if (!m_importer || !m_importer->isRunning() || !libraryInfo.isOpen())
        return true;
    return kvprompt::ask({QMessageBox::Warning,
                          QCoreApplication::applicationName(),
                          tr("Log data is still being imported into this database.\n\nIf you "
                             "close the database now, the import stops and none of its log data "
                             "is added."),
                          QString(),
                          {{tr("Cancel"), QMessageBox::RejectRole},
                           {tr("Close anyhow"), QMessageBox::AcceptRole}},
                          0,
                          0,
                          this}) == 1;
}

void KorvaneDesktop::action_OpenLibrary()
{
    libraryOpen(kvprompt::chooseFile({kvFileDialogRequest::OpenFile, tr("Open existing database"),
                                      documentsDir(), tr("Database files (*.kvdl)"), this}));
}

bool KorvaneDesktop::checkDeviceLibraryMatch()
{
    if (!libraryInfo.isOpen())
        return false;
    if (currentDeviceType == 0 || !currentDevicePanel)
        return true;
    // What is asked about: this device and this library. Checked again when the answer acts.
    const quint64 session = m_deviceSession;
    const QVariant identity = currentDevicePanel->deviceId();
    const int deviceType = currentDeviceType;
    const QString library = libraryInfo.path();
    const auto same = [this, session, library] {
        return session == m_deviceSession && currentDevicePanel && libraryInfo.isOpen() &&
               libraryInfo.path() == library;
    };
    switch (readDeviceMatch(identity)) {
    case kvdb::DeviceMatch::Belongs:
        return true;
    case kvdb::DeviceMatch::Unread:
        // Not known to be another device's: the library stays open, and the import asks again.
        return false;
    case kvdb::DeviceMatch::Differs:
        break;
    }
    // The device may have gone while the "in use" box was open.
    if (!same())
        return false;

    int answer = -1;
    {
        // A device's answer given meanwhile waits for this one.
        const kvLibraryGate::Hold hold(m_gate);
        answer = kvprompt::ask(
            {QMessageBox::Warning,
             QCoreApplication::applicationName(),
             tr("The Log data of this Korvane device does not belong to the current database. If "
                "this is correct we strongly suggest you create a new database or use the "
                "corresponding database for the Log data of this Korvane device, as importing the "
                "Log data into the current database might seriously impair your administration!",
                "Database and Korvane device not matching message"),
             tr("How would you like to proceed?",
                "Database and Korvane device not matching message"),
             {{tr("Cancel"), QMessageBox::RejectRole},
              {tr("Use current database"), QMessageBox::AcceptRole},
              {tr("Open other database"), QMessageBox::AcceptRole},
              {tr("Create new database"), QMessageBox::AcceptRole}},
             0,
             0,
             this});
    }

    // Bound only to the device it was asked about: one plugged in while the box was open gets
    // nothing, and has its own question. The newest answer about the device stands: one given
    // before, still waiting, is given up.
    if (answer == 1 && same()) {
        m_gate->dropAnswers(identity.toString());
        return bindLibraryToDevice(identity, deviceType);
    }
    // The other answers close the library, once no dialog shows its values any more and after
    // the question about the window's own import; the next dialog runs once the event loop is
    // reached again, not inside the caller's open or import, nor in a menu's or drag's loop.
    m_gate->whenFree(
        [this, answer, session, library] { answerLibraryMismatch(answer, session, library); },
        identity.toString());
    return false;
}

void KorvaneDesktop::answerLibraryMismatch(int answer, quint64 session, const QString &library)
{
    const QString open = libraryInfo.isOpen() ? libraryInfo.path() : QString();
    // Another library opened since was asked about as it opened.
    if (!open.isEmpty() && open != library)
        return;
    // The library asked about is closed, unless the close that held the answer closed it
    // already; it may be kept for its import or for changes that cannot be saved now.
    if (!open.isEmpty() && !endLibrary(LibraryEnd::Asked))
        return;
    if (answer == 2)
        QTimer::singleShot(0, this, &KorvaneDesktop::action_OpenLibrary);
    else if (answer == 3)
        QTimer::singleShot(0, this, [this, session] { createLibrary(session); });
}

kvdb::DeviceMatch KorvaneDesktop::readDeviceMatch(const QVariant &identity)
{
    for (;;) {
        QSqlError error;
        const kvdb::DeviceMatch match = matchDevice(identity, QSqlDatabase::database(), &error);
        if (match != kvdb::DeviceMatch::Unread)
            return match;
        // Neither this device's nor another's: the user may try again once the other program
        // let go. Not while the window is on its way out, nor for a library gone.
        if (m_quitStage != QuitStage::None || !libraryInfo.isOpen())
            return match;
        const bool held = heldByAnother(error) || writeLockHeldElsewhere(QSqlDatabase::database());
        const int answer = kvprompt::ask(
            {QMessageBox::Warning,
             QCoreApplication::applicationName(),
             tr("Korvane Desktop cannot check now whether the database \"%1\" belongs to this "
                "Korvane device.")
                 .arg(libraryInfo.libraryName()),
             held ? libraryHeldText() : QString(),
             {{tr("Cancel"), QMessageBox::RejectRole}, {tr("Try again"), QMessageBox::AcceptRole}},
             1,
             0,
             this});
        // Nor for a device that went while the box was open.
        if (answer != 1 || !libraryInfo.isOpen() || !currentDevicePanel ||
            currentDevicePanel->deviceId() != identity)
            return kvdb::DeviceMatch::Unread;
    }
}

bool KorvaneDesktop::bindLibraryToDevice(const QVariant &identity, int deviceType)
{
    // The identity and the vehicle data it is registered with come from one transaction: the
    // registry never takes blanks read while another program held the file.
    kvTableModel::waitForWrites();
    QSqlDatabase db = QSqlDatabase::database();
    QSqlError error;
    QList<QVariant> owner;
    bool stored = beginWriteTransaction(db, &error);
    for (const char *key : {kvdb::KeyOwnerName, kvdb::KeyOwnerCarBrand, kvdb::KeyOwnerCarType,
                            kvdb::KeyOwnerLicense}) {
        QVariant value;
        stored = stored && readSetting(QString::fromLatin1(key), db, &value, &error);
        owner << value;
    }
    stored = stored && setSetting(QString::fromLatin1(kvdb::KeyMatchedId), identity, db, &error) &&
             commitTransaction(db, &error);
    if (!stored) {
        db.rollback();
        // Asked again at the next connection of the device (it is not registered) or at its
        // next import.
        m_unboundDevice = identity.toString();
        m_unboundLibrary = libraryInfo.path();
        const bool held = heldByAnother(error) || writeLockHeldElsewhere(db);
        kvprompt::ask({QMessageBox::Warning,
                       QCoreApplication::applicationName(),
                       tr("The database could not be set up for this Korvane device, so the Log "
                          "data cannot be imported into it now. You will be asked again."),
                       held ? libraryHeldText() : QString(),
                       {{tr("Ok"), QMessageBox::AcceptRole}},
                       0,
                       0,
                       this});
        return false;
    }
    m_unboundDevice.clear();
    m_unboundLibrary.clear();
    registerDevice(knownDeviceCode(deviceType), identity, libraryInfo.path(), owner.value(0),
                   owner.value(1), owner.value(2), owner.value(3));
    return true;
}
