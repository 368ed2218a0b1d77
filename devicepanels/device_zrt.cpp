/*
 * Builds the ZRT USB key panel on kvUpdateFilePanel and carries out the key's log import, its
 * erase and its update writes. Reading the log goes through requestDevice. Writes and the erase go
 * through runKeyRequest, which hands the work to Device_Api::runKeyRequest and runs the caller's
 * onDone only after both the request's result and the api's done() signal have arrived, in either
 * order. m_keyRequest, the two "seen" flags, m_keyOnDone and m_keyDoneConnection hold that state
 * for one request at a time; a new request replaces it. After a successful import, a modeless
 * question decides whether the log is erased, with the panel's buttons held until it is answered.
 */
#include "devicepanels/device_zrt.h"

#include "devicelink/device_api.h"
#include "devicepanels/kvloadktl.h"
#include "devicepanels/shiftsensitivepushbutton.h"
#include "library/kvimportrecords.h"
#include "library/kvprompt.h"
#include "library/logrecord.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <algorithm>
#include <atomic>
#include <memory>

namespace {
// One key names both the option checkbox and the automatic update check setting.
constexpr char AutoCheckKey[] = "device3_checkforupdates";
} // namespace

Device_ZRT::Device_ZRT(kvImportRecords *importThread, Device_Api *api, QWidget *parent)
    : kvUpdateFilePanel(importThread, api, parent)
{
    PageSpec spec;
    spec.titleName = "lab_Name";
    spec.title = tr("USB key");
    spec.picture = ":/images/device_zrt_full.png";
    spec.devicePaneHeight = 260;
    spec.ownerCaptions = {tr("Make of vehicle"), tr("Model of vehicle"), tr("Licence plate"),
                          tr("Name of driver")};
    spec.memoryCaption = tr("Memory");
    spec.deviceButtons = {{"syncLog", tr("Import log to database")}};
    spec.softwareTitle = tr("Software versions");
    spec.intro = tr("We recommend that you check here regularly to find and install all "
                    "available software updates for your Korvane.");
    spec.versionRows = {{"lab_kosVersionText", tr("Operating System"), "lab_kosVersion"},
                        {},
                        {"lab_harmonetVersionText", tr("HZD firmware"), "lab_harmonetVersion"},
                        {"lab_lumoraVersionText", tr("Lumora firmware"), "lab_lumoraVersion"}};
    spec.checkText = tr("Check for ZRT updates");
    spec.extTitle = tr("Trapola");
    spec.extIntro = tr("Use the 'Load' button to help install a new Trapola file on your ZRT.",
                       "KTL and Sounds introtext");
    spec.extRows = {{"lab_trapolaVersionText", tr("Korvane Trapola"), "lab_trapolaVersion"}, {}};
    spec.loadText = tr("Load");
    spec.optionPaneMinHeight = 80;
    spec.optionsTitle = tr("Options");
    spec.optionText = tr("Automatically check for ZRT updates when USB key is connected");
    spec.autoCheckKey = QString::fromLatin1(AutoCheckKey);
    spec.importActionText = tr("Import log to database");
    spec.notAvailable = tr("N/A");
    setUpdatePage(buildStandardPage(spec),
                  {tr("ZRT"), QStringLiteral("device3_update_lastChecked"),
                   QString::fromLatin1(AutoCheckKey), tr("Check for ZRT software updates..."),
                   tr("Writing update to USB key"), tr("Writing update to USB key"),
                   QStringLiteral("*.tlx"),
                   tr("The update has been successfully loaded to the USB key.")});
    updateLibraryInfo(false);
}

Device_ZRT::~Device_ZRT()
{
    // The done() handler captures this and touches members, so it is cut before they are
    // destroyed.
    disconnect(m_keyDoneConnection);
}

QString Device_ZRT::manualUpdateFileFilter() const
{
    // Unlike the Trelle panel, this filter also offers ".tlx" files; every chosen file goes to
    // writeZrtUpdate.
    return QStringLiteral("*.kvsu *.qri_wen *.qri_tu *.tlx");
}

// ---- key requests ----------------------------------------------------------------------------

void Device_ZRT::runKeyRequest(std::function<bool(bool *)> request, std::function<void()> onDone,
                               std::function<void(bool)> onRefused)
{
    struct Outcome
    {
        // Atomic: written in the device link's thread and read in the result callback on the
        // panel's side.
        std::atomic<bool> taken{false};
        std::atomic<bool> accepted{false};
    };
    // Each request gets a new id, and any handler whose id no longer matches returns at once.
    // Example: request 3 is refused and m_keyRequest becomes 4, so a late done() for 3 does
    // nothing.
    const quint64 id = ++m_keyRequest;
    m_keyResultSeen = false;
    m_keyDoneSeen = false;
    // Held until both halves of the end are seen, rather than run from either callback.
    m_keyOnDone = std::move(onDone);
    // Connected before the request: its done() may overtake the thread's end.
    disconnect(m_keyDoneConnection);
    m_keyDoneConnection = connect(deviceApi(), &Device_Api::done, this, [this, id] {
        if (id != m_keyRequest)
            return;
        m_keyDoneSeen = true;
        keyRequestEnded();
    });
    auto outcome = std::make_shared<Outcome>();
    // In the device link's thread: quitting waits for it, and the key handler stays while it
    // writes even when this panel goes.
    deviceApi()->runKeyRequest(
        [request = std::move(request), outcome] {
            bool accepted = false;
            // The return says whether the key took the request; the request itself sets the
            // content check's verdict.
            outcome->taken = request(&accepted);
            outcome->accepted = accepted;
        },
        this,
        [this, id, outcome, onRefused = std::move(onRefused)] {
            if (id != m_keyRequest)
                return;
            // Refused: raising the id and disconnecting make any later done() a no-op. onDone is
            // dropped, and the operation ends before onRefused runs.
            if (!outcome->taken) {
                ++m_keyRequest;
                disconnect(m_keyDoneConnection);
                m_keyOnDone = {};
                endOperation();
                if (onRefused)
                    onRefused(outcome->accepted);
                return;
            }
            // Whichever of the result and done() arrives second runs onDone through
            // keyRequestEnded.
            m_keyResultSeen = true;
            keyRequestEnded();
        });
}

void Device_ZRT::keyRequestEnded()
{
    // Example: done() comes first and sets its flag, then this returns. When the result comes,
    // both flags are set and onDone runs once.
    if (!m_keyResultSeen || !m_keyDoneSeen)
        return;
    // Raising the id and disconnecting stop a repeated done() or a late result from running onDone
    // again.
    ++m_keyRequest;
    disconnect(m_keyDoneConnection);
    // Moved out before the call, so onDone may start another key request and store its own
    // callback without that being wiped. A moved-from function is left unspecified, hence the
    // explicit clear.
    const std::function<void()> onDone = std::move(m_keyOnDone);
    m_keyOnDone = {};
    if (onDone)
        onDone();
}

// ---- updates ---------------------------------------------------------------------------------

void Device_ZRT::writeUpdatesToDevice(const QStringList &archives)
{
    writeDownloadedUpdates(archives);
}

void Device_ZRT::writeUpdateDataToDevice(const QByteArray &data, const QString &fileName)
{
    // A single file from memory is written as a one-entry list.
    writeUpdateFiles({{fileName, data}});
}

void Device_ZRT::sendUpdateFile(const UpdateFile &file)
{
    Device_Api *api = deviceApi();
    runKeyRequest(
        [api, file](bool *accepted) { return api->writeZrtUpdate(file.data, file.path, accepted); },
        [this] { updateFileWritten(); }, [this](bool accepted) { updateFileRefused(accepted); });
}

// ---- log import ------------------------------------------------------------------------------

void Device_ZRT::startLogDataImport()
{
    // No mileage log on the key: nothing starts, and no message is shown.
    if (isBusy() || !deviceApi()->zrtHasMileageLog())
        return;
    beginOperation(tr("Reading data from USB key"));
    Device_Api *api = deviceApi();
    requestDevice(
        [api] {
            // The read gives only a bool, mapped onto the request result.
            return api->readZrtMileageLog() ? RequestResult::Accepted : RequestResult::Refused;
        },
        [this] { checkDuplicity(); },
        [] {
            kvprompt::tell(QMessageBox::Warning, QString(),
                           tr("The log data on your USB key could not be read."), tr("Ok"));
        });
}

void Device_ZRT::checkDuplicity()
{
    // An empty read ends the operation quietly, unlike the Trelle panel, which reports that no log
    // was found.
    m_logData = deviceApi()->lastReadData();
    if (m_logData.isEmpty()) {
        endOperation();
        return;
    }
    askBeforeRepeatedImport();
}

void Device_ZRT::askBeforeRepeatedImport()
{
    checkRepeatedImport(m_logData,
                        tr("The log data stored on this USB key has already been imported. "
                           "Importing the log data again could create duplicate entries.\n\nDo "
                           "you want to proceed anyhow?"),
                        [this](bool proceed) { duplicateImportMsgResult(proceed ? 1 : 0); });
}

void Device_ZRT::duplicateImportMsgResult(int answer)
{
    // Any other answer drops the log and ends the operation.
    if (answer == 1) {
        processMileageLogData();
        return;
    }
    m_logData.clear();
    endOperation();
}

void Device_ZRT::processMileageLogData()
{
    Q_EMIT actionDone(QString());
    if (m_logData.isEmpty() || !importThread()) {
        endOperation();
        return;
    }
    // Example: an empty list, or one whose records all have kind None, makes none_of true. The log
    // is then dropped and nothing is saved or imported.
    const QList<LogRecord> records = parseMileageLogFile(m_logData);
    // A file without a single trip or alert is no log to keep a dump of, to import or to erase.
    if (std::none_of(records.cbegin(), records.cend(),
                     [](const LogRecord &record) { return record.kind() != LogRecord::None; })) {
        m_logData.clear();
        endOperation();
        return;
    }
    // The dump is saved under "zrt" only for logs that hold at least one trip or alert.
    saveLogDump(m_logData, "zrt");
    // The import thread is shared: no alert mode of another panel's import stays set.
    startLogImport(records, 0, m_logData);
}

void Device_ZRT::progressImportStarted()
{
    Q_EMIT initProgress(tr("Importing log data"), QString());
}

void Device_ZRT::logImportEnded(bool succeeded)
{
    if (!succeeded && endedAsImportedMeanwhile([this] { askBeforeRepeatedImport(); }))
        return;
    if (!succeeded) {
        importFailed();
        return;
    }
    // The import's operation ends before the question is shown. An erase then begins its own
    // operation.
    endOperation();
    // The key was pulled out while its rows were written: its log stays on it, and nobody is
    // asked about erasing a key that is not there.
    if (isDeviceGone())
        return;
    // Nothing else starts while the user decides about the log on the key.
    updateButtons(true);
    kvPromptRequest question;
    question.icon = QMessageBox::Warning;
    question.text = tr("The log data has been successfully imported to the Korvane Desktop.\n\n"
                       "Is it okay to erase the original log data on your Z.R.T. key");
    question.buttons = {{tr("No"), QMessageBox::RejectRole},
                        {tr("Erase"), QMessageBox::AcceptRole}};
    // Index 1 is "Erase", which is also the answer that clearAfterImportMsgResult treats as
    // erasing.
    question.defaultButton = 1;
    kvprompt::askModeless(question, this,
                          [this](int answer) { clearAfterImportMsgResult(answer); });
}

void Device_ZRT::clearAfterImportMsgResult(int answer)
{
    // "No", or any other answer, frees the buttons held during the question and clears the
    // progress display.
    if (answer != 1) {
        updateButtons(false);
        Q_EMIT clearProgress(QString());
        return;
    }
    beginOperation(tr("Erasing log data on USB key"));
    Device_Api *api = deviceApi();
    runKeyRequest(
        [api](bool *accepted) {
            *accepted = true;
            return api->clearZrtMileageLog();
        },
        [this] { finishAction(); },
        [](bool) {
            // runKeyRequest has already ended the operation by the time this message shows.
            kvprompt::tell(QMessageBox::Warning, QString(),
                           tr("The log data on your USB key could not be erased."), tr("Ok"));
        });
}

void Device_ZRT::finishAction()
{
    endOperation();
}

void Device_ZRT::importFailed()
{
    endOperation();
    kvprompt::tell(QMessageBox::Warning, QString(),
                   importFailedText(tr("The log data could not be imported. The database is "
                                       "unchanged and the log data is still on your USB key.")),
                   tr("Ok"));
}

// ---- state -----------------------------------------------------------------------------------

void Device_ZRT::finishedInitializing()
{
    // Unlike the Trelle panel, no updateError handler is connected here. The versions are filled
    // in directly, after setInitialized.
    setInitialized();
    showComponentVersions({{ComponentZrt, "lab_kosVersion"},
                           {ComponentHzd, "lab_harmonetVersion"},
                           {ComponentWen, "lab_lumoraVersion"},
                           {ComponentSpeedTrapList, "lab_trapolaVersion"}});
    setFirstIdentity(componentIdText(ComponentZrt, firstIdentity()));
    trapolaPicker()->setTl2Supported(deviceApi()->supportsNewTrapola());
    updateButtons(false);
}

bool Device_ZRT::unitHasLog() const
{
    // Decides, through the device link, whether the key has a log to import.
    return deviceApi()->zrtHasMileageLog();
}
