// The connected device in the window: its panel and list entry, whether the open library
// belongs to it, and the panel's requests (import, manual update, device menu).
#include "shell/korvanedesktop.h"

#include "devicelink/device_api.h"
#include "devicepanels/device_base.h"
#include "devicepanels/device_lm.h"
#include "devicepanels/device_trelle.h"
#include "devicepanels/device_zrt.h"
#include "library/kvdatabase.h"
#include "library/kvdeviceentry.h"
#include "library/kvhelpers.h"
#include "library/kvimportrecords.h"
#include "library/kvprompt.h"
#include "shell/kvcollectionwidget.h"
#include "shell/kvlibrarygate.h"
#include "shell/mainprogressview.h"

#include <QAction>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QSqlDatabase>
#include <QStackedLayout>

void KorvaneDesktop::device_Connected(int type)
{
    // A second connection without a disconnect replaces the panel.
    if (currentDevicePanel) {
        qWarning() << Q_FUNC_INFO << "current device view was not NULL";
        releaseDevicePanel();
    }
    currentDeviceType = type;
    ++m_deviceSession;

    Device_Base *panel = nullptr;
    QString progressText;
    switch (type) {
    case Device_Api::LmDevice:
        panel = new Device_Lm(m_importer.get(), m_deviceApi.get(), this);
        progressText = tr("Checking Lumet");
        break;
    case Device_Api::TrelleDevice:
        panel = new Device_Trelle(m_importer.get(), m_deviceApi.get(), this);
        progressText = tr("Initializing Trelle");
        break;
    case Device_Api::ZrtDevice:
        panel = new Device_ZRT(m_importer.get(), m_deviceApi.get(), this);
        progressText = tr("Initializing USB key");
        break;
    default:
        // Nothing this window can show: no panel and no connections.
        return;
    }
    setupMainProgress(progressText, QString());
    setCurrentDevicePanel(type, panel);
}

void KorvaneDesktop::connectDevicePanel(Device_Base *panel)
{
    connect(panel, &Device_Base::actionProgress, m_progressView,
            qOverload<int, const QString &>(&MainProgressView::setProgress));
    connect(panel, &Device_Base::actionDone, m_progressView,
            qOverload<const QString &>(&MainProgressView::clear));
    connect(panel, &Device_Base::clearProgress, m_progressView,
            qOverload<const QString &>(&MainProgressView::clear));
    connect(panel, &Device_Base::importToLibraryStarted, this, &KorvaneDesktop::disableLibraryMenu);
    connect(panel, &Device_Base::importLogData, this, &KorvaneDesktop::device_ImportLogData);
    connect(panel, &Device_Base::manualUpdate, this, &KorvaneDesktop::device_manualUpdate);
    connect(panel, &Device_Base::importToLibraryFinished, this, &KorvaneDesktop::enableLibraryMenu);
    connect(panel, &Device_Base::importToLibraryFinished, this,
            qOverload<>(&KorvaneDesktop::updatePrintMenu));
    connect(panel, &Device_Base::initProgress, this,
            qOverload<const QString &, const QString &>(&KorvaneDesktop::setupMainProgress),
            Qt::DirectConnection);
}

void KorvaneDesktop::releaseDevicePanel()
{
    Device_Base *panel = currentDevicePanel;
    currentDevicePanel = nullptr;
    if (!panel)
        return;
    panel->setDeviceGone();
    if (m_deviceApi)
        disconnect(m_deviceApi.get(), nullptr, panel, nullptr);
    viewStack->removeWidget(panel);
    panel->hide();

    // Its import still runs: the panel stores the import's end (checksum, controls) and lifts
    // the library lock when the import has ended; only then may it go.
    if (panel->isBusy() && m_importer && m_importer->isRunning()) {
        disconnect(panel, &Device_Base::importLogData, this, nullptr);
        disconnect(panel, &Device_Base::manualUpdate, this, nullptr);
        disconnect(panel, &Device_Base::importToLibraryStarted, this, nullptr);
        if (m_gonePanel)
            m_gonePanel->deleteLater();
        m_gonePanel = panel;
        connect(m_importer.get(), &kvImportRecords::importFinished, panel, [this, panel] {
            if (m_gonePanel == panel)
                m_gonePanel = nullptr;
            panel->deleteLater();
        });
        return;
    }
    disconnect(panel, nullptr, this, nullptr);
    disconnect(panel, nullptr, m_progressView, nullptr);
    // A slot, box or wizard of the panel may be on the stack right now.
    panel->deleteLater();
}

void KorvaneDesktop::unlockLibraryMenuAfterDevice()
{
    if (m_gonePanel) {
        disableLibraryMenu();
        return;
    }
    newLibraryAction->setEnabled(true);
    openLibraryAction->setEnabled(true);
    closeLibraryAction->setEnabled(libraryInfo.isOpen());
}

void KorvaneDesktop::device_DisConnected()
{
    const QPointer<Device_Base> panel = currentDevicePanel;
    const bool interrupted = panel && panel->isBusy() && !panel->connectionLossReported();
    ++m_deviceSession;

    releaseDevicePanel();
    unlockLibraryMenuAfterDevice();

    deviceEntry->setHidden(true);
    deviceList->setEnabled(false);
    deviceList->setFixedHeight(17);
    deviceStatus->show();
    // A gone panel's import still reports under the panels' identifier.
    if (!m_gonePanel)
        m_progressView->clear(QString());
    currentDeviceType = 0;

    if (!libraryInfo.isOpen())
        viewStack->setCurrentWidget(emptyView);
    else
        selectListItem(mileageLogEntry);

    if (interrupted) {
        kvprompt::tell(QMessageBox::Warning, QCoreApplication::applicationName(),
                       tr("The connection with the Korvane device was lost before the current "
                          "operation was finished."),
                       tr("Ok"), this);
    }
}

void KorvaneDesktop::device_initDone()
{
    m_progressView->clear(QString());
    const QPointer<Device_Base> panel = currentDevicePanel;
    // The device may have gone before its initialisation was reported here.
    if (!panel)
        return;
    panel->finishedInitializing();

    const QVariant id = panel->deviceId();
    if (hasDevice(id)) {
        const kvdb::DeviceMatch match =
            libraryInfo.isOpen() ? readDeviceMatch(id) : kvdb::DeviceMatch::Differs;
        if (!currentDevicePanel) {
            // Gone while the "in use" box was open.
        } else if (match == kvdb::DeviceMatch::Belongs) {
            panel->updateLibraryInfo(true);
        } else if (match == kvdb::DeviceMatch::Unread) {
            // Not known to be another device's library: it stays open, nothing is asked, and
            // the import checks again.
        } else {
            const QString registered = databaseOfDevice(id).toString();
            if (!registered.isEmpty() && registered != libraryInfo.path()) {
                const quint64 session = m_deviceSession;
                const QString device = id.toString();
                const QString asked = libraryInfo.isOpen() ? libraryInfo.path() : QString();
                kvprompt::askModeless(
                    {QMessageBox::Information,
                     QCoreApplication::applicationName(),
                     tr("Would you like to open the corresponding database for the current "
                        "Korvane device?"),
                     QString(),
                     {{tr("No"), QMessageBox::RejectRole}, {tr("Yes"), QMessageBox::AcceptRole}},
                     1,
                     0,
                     nullptr},
                    this, [this, session, device, asked, registered](int answer) {
                        deviceLibraryAnswer(answer, session, device, asked, registered);
                    });
            }
        }
    } else if (checkDeviceLibraryMatch() && currentDevicePanel) {
        currentDevicePanel->updateLibraryInfo(true);
    }

    if (currentDevicePanel)
        currentDevicePanel->checkForUpdatesOnConnect();
    unlockLibraryMenuAfterDevice();
}

void KorvaneDesktop::deviceLibraryAnswer(int answer, quint64 session, const QString &device,
                                         const QString &asked, const QString &path)
{
    // Asked for a device that has gone (or was replaced) since: the answer means nothing now.
    if (session != m_deviceSession || !currentDevicePanel || currentDeviceType == 0)
        return;
    if (answer == 1) {
        // Not under a dialog that shows the open library's values, nor inside another change of
        // the library or a menu's loop: its store lands in the library it was read from first. A
        // close that held the answer does not drop it: the device's library opens after it. A
        // library the user opened since stays: it was asked about the device as it opened.
        m_gate->whenFree(
            [this, session, asked, path] {
                if (session != m_deviceSession || !currentDevicePanel)
                    return;
                const QString open = libraryInfo.isOpen() ? libraryInfo.path() : QString();
                if (!open.isEmpty() && open != asked)
                    return;
                if (open != path)
                    libraryOpen(path);
            },
            device);
    } else {
        // "No" is the newest answer about the device too.
        m_gate->dropAnswers(device);
        checkDeviceLibraryMatch();
    }
}

void KorvaneDesktop::device_ImportLogData()
{
    if (!libraryInfo.isOpen()) {
        kvprompt::ask({QMessageBox::Warning,
                       QString(),
                       tr("No database is currently open."),
                       tr("For the validity of your administration it is important to keep all "
                          "Log data belonging to the same vehicle in one database. Please first "
                          "open or create a database where the Log data will be imported into."),
                       {{tr("Ok"), QMessageBox::AcceptRole}},
                       -1,
                       -1,
                       this});
        return;
    }
    const QPointer<Device_Base> panel = currentDevicePanel;
    if (!panel) {
        qWarning() << "device disappeared";
        return;
    }
    const QVariant id = panel->deviceId();
    switch (readDeviceMatch(id)) {
    case kvdb::DeviceMatch::Belongs:
        if (panel == currentDevicePanel)
            panel->startLogDataImport();
        return;
    case kvdb::DeviceMatch::Unread:
        return;
    case kvdb::DeviceMatch::Differs:
        break;
    }
    // The user chose this library for the device, and that could not be stored: asked again.
    if (panel && panel == currentDevicePanel && id.toString() == m_unboundDevice &&
        libraryInfo.path() == m_unboundLibrary) {
        if (checkDeviceLibraryMatch() && currentDevicePanel == panel) {
            panel->updateLibraryInfo(true);
            panel->startLogDataImport();
        }
        return;
    }
    qCritical() << "database does not match";
    kvprompt::ask({QMessageBox::Warning,
                   QCoreApplication::applicationName(),
                   tr("The Log data of this Korvane device does not belong to the current "
                      "database."),
                   tr("Please open the corresponding database or create a new database for "
                      "this Korvane device."),
                   {{tr("Ok"), QMessageBox::AcceptRole}},
                   0,
                   -1,
                   this});
}

void KorvaneDesktop::device_manualUpdate()
{
    const QPointer<Device_Base> panel = currentDevicePanel;
    if (!panel)
        return;
    QString folder = userDataDir() + QStringLiteral("/updates");
    if (!QDir(folder).exists())
        folder = documentsDir();
    const QString path =
        kvprompt::chooseFile({kvFileDialogRequest::OpenFile, tr("Open update file"), folder,
                              tr("Update files (%1)").arg(panel->manualUpdateFileFilter()), this});
    // The device may have gone while the dialog was open.
    if (!path.isEmpty() && panel && panel == currentDevicePanel)
        panel->manualUpdateFromFile(path);
}

void KorvaneDesktop::updateDeviceMenu()
{
    deviceMenu->clear();
    if (currentDevicePanel)
        deviceMenu->addActions(currentDevicePanel->deviceMenuActions());
}
