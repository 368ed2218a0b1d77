/*
 * Base of the device panels: a scroll area that builds the standard page of device, software,
 * speed-trap and option panes from a PageSpec and keeps the created widgets by name. Device calls
 * go through requestDevice, which runs one request at a time, retries a busy device for a while
 * and continues on the api's done() signal. beginOperation and endOperation bracket each
 * operation, switching the buttons and taking or releasing the library lock once. Further helpers
 * save log dumps, report download progress, run a picker dialog and ask whether to retry reading
 * the last import checksum.
 */
#include "devicepanels/device_base.h"

#include "devicepanels/kvfirmwareupdatedialog.h"
#include "devicepanels/kvupdateserver.h"
#include "devicepanels/shiftsensitivepushbutton.h"

#include "devicelink/device_api.h"
#include "library/kvdatabase.h"
#include "library/kvhelpers.h"
#include "library/kvimportrecords.h"
#include "library/kvprompt.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

// One request in flight. generation tells a queued retry whether it still belongs to this request;
// awaitingDone is set only while done() is being waited for; since measures the retry limit from
// the first try.
struct Device_Base::PendingRequest
{
    std::function<RequestResult()> request;
    std::function<void()> continuation;
    std::function<void()> onRefused;
    QElapsedTimer since;
    QMetaObject::Connection connection;
    quint64 generation = 0;
    bool awaitingDone = false;
};

Device_Base::Device_Base(kvImportRecords *importThread, Device_Api *api, QWidget *parent)
    : QScrollArea(parent)
    , m_importThread(importThread)
    , m_api(api)
{
    setObjectName("kvDeviceView");
    setStyleSheet("#kvDeviceView { border: 0; margin: 0; padding: 0; background-color: #FFF; "
                  "font-family: \"Lucida Grande\"; font-size: 12px; }");
    // Without an import thread the panel gets no import progress, finish or lock notices.
    if (m_importThread) {
        connect(m_importThread, &QThread::finished, this, &Device_Base::importDone);
        connect(m_importThread, &kvImportRecords::importStart, this,
                &Device_Base::progressImportStarted);
        connect(m_importThread, &kvImportRecords::importFinished, this,
                &Device_Base::progressImportFinished);
        connect(m_importThread, &kvImportRecords::importFinished, this,
                &Device_Base::importToLibraryFinished);
        // The import's percentages reach the window under the panels' empty identifier,
        // whatever tag the import thread sends.
        connect(m_importThread, &kvImportRecords::actionProgress, this,
                [this](int percent) { Q_EMIT actionProgress(percent, QString()); });
    }
}

// A request still waiting must not call back into a panel being destroyed.
Device_Base::~Device_Base()
{
    if (m_pending)
        disconnect(m_pending->connection);
    if (m_picker) {
        // Running: runPicker() deletes it once its loop (and any dialog it opened) returned.
        if (m_pickerRunning)
            m_picker->reject();
        else
            delete m_picker;
    }
}

void Device_Base::discardUpdateDialog(kvFirmwareUpdateDialog *dialog, bool clearItsProgress)
{
    if (!dialog)
        return;
    // Read before the delete, as the dialog is gone afterwards.
    const bool downloading = dialog->packageDownloading();
    // The server aborts its fetch while it is destroyed and would report that as a connection
    // error to the dialog, which is half gone by then; the dialog is going anyway.
    const QList<kvUpdateServer *> servers = dialog->findChildren<kvUpdateServer *>();
    for (kvUpdateServer *server : servers)
        server->blockSignals(true);
    delete dialog;
    // The download's progress is cleared only when the dialog was downloading and the caller wants
    // it.
    if (downloading && clearItsProgress)
        Q_EMIT clearProgress(QString());
}

// A previous picker is deleted, the new one owned by the panel.
void Device_Base::adoptPicker(QDialog *picker)
{
    delete m_picker;
    m_picker = picker;
}

// Runs the adopted picker modally once; a second call while it runs does nothing.
void Device_Base::runPicker()
{
    if (!m_picker || m_pickerRunning)
        return;
    const QPointer<Device_Base> self(this);
    const QPointer<QDialog> picker = m_picker;
    m_pickerRunning = true;
    kvprompt::runDialog(picker);
    // The panel was destroyed during the loop: its destructor only rejected the picker, so it is
    // deleted here.
    if (!self) {
        delete picker;
        return;
    }
    m_pickerRunning = false;
}

// ---- device requests ---------------------------------------------------------------------

void Device_Base::requestDevice(std::function<RequestResult()> request,
                                std::function<void()> continuation, std::function<void()> onRefused)
{
    // Without an api the busy state begun by the caller is ended before the refusal.
    if (!m_api)
        endOperation();
    if (m_pending || !m_api) {
        // One request at a time (the controls are off while one runs): a second one is
        // refused and the running one goes on.
        if (onRefused)
            onRefused();
        else
            tellRequestRefused();
        return;
    }
    m_pending = std::make_unique<PendingRequest>();
    m_pending->request = std::move(request);
    m_pending->continuation = std::move(continuation);
    m_pending->onRefused = std::move(onRefused);
    // Each request gets a new generation, so retries of an earlier one do nothing.
    m_pending->generation = ++m_requestGeneration;
    m_pending->since.start();
    tryRequest(m_pending->generation);
}

void Device_Base::tryRequest(quint64 generation)
{
    if (!m_pending || m_pending->generation != generation)
        return;
    // Set and connected before the call, so a done() emitted inside request() already completes
    // it.
    m_pending->awaitingDone = true;
    m_pending->connection = connect(m_api, &Device_Api::done, this, &Device_Base::deviceDone);
    const RequestResult result = m_pending->request();
    // A done() delivered during the call (the key handler answers in this thread) may already
    // have completed the request.
    if (!m_pending || m_pending->generation != generation)
        return;
    if (result == RequestResult::Accepted)
        return;
    disconnect(m_pending->connection);
    m_pending->awaitingDone = false;
    // Only Busy is retried, every RequestRetryIntervalMs until RequestRetryLimitMs have passed
    // since the first try; any other refusal, or Busy past the limit, fails the request.
    if (result == RequestResult::Busy && m_pending->since.elapsed() < RequestRetryLimitMs) {
        QTimer::singleShot(RequestRetryIntervalMs, this,
                           [this, generation] { tryRequest(generation); });
        return;
    }
    failRequest();
}

// done() outside a request, or between retries, is ignored.
void Device_Base::deviceDone()
{
    if (!m_pending || !m_pending->awaitingDone)
        return;
    disconnect(m_pending->connection);
    // The continuation is taken out and the request cleared before it runs, so it may start the
    // next request.
    const std::function<void()> continuation = std::move(m_pending->continuation);
    m_pending.reset();
    if (continuation)
        continuation();
}

// The operation is ended before the refusal is shown, so the buttons are on again behind the
// message.
void Device_Base::failRequest()
{
    const std::function<void()> onRefused = std::move(m_pending->onRefused);
    m_pending.reset();
    endOperation();
    if (onRefused)
        onRefused();
    else
        tellRequestRefused();
}

// Drops the request without running its continuation or its refusal.
void Device_Base::dropPendingRequest()
{
    if (!m_pending)
        return;
    disconnect(m_pending->connection);
    // A retry still queued finds another generation (or none) and does nothing.
    m_pending.reset();
}

void Device_Base::tellRequestRefused()
{
    kvprompt::tell(QMessageBox::Warning, QString(),
                   tr("The Korvane device did not accept the request. Please wait a moment and "
                      "try again."),
                   tr("Ok"), kvprompt::lastingParent(this));
}

// ---- operations --------------------------------------------------------------------------

void Device_Base::beginOperation(const QString &progressText)
{
    // The library lock is announced once per operation, however often this is called.
    m_busy = true;
    if (!m_libraryLocked) {
        m_libraryLocked = true;
        Q_EMIT importToLibraryStarted();
    }
    updateButtons(true);
    if (!progressText.isEmpty())
        Q_EMIT initProgress(progressText, QString());
}

// Every end releases the lock if held and clears the panels' progress.
void Device_Base::endOperation()
{
    m_busy = false;
    if (m_libraryLocked) {
        m_libraryLocked = false;
        Q_EMIT importToLibraryFinished();
    }
    updateButtons(false);
    Q_EMIT clearProgress(QString());
}

void Device_Base::addMenuAction(QAction *action, QWidget *button)
{
    m_menuActions.append({action, button});
}

// Each menu action takes the enabled state of its button at the time the menu is built.
QList<QAction *> Device_Base::mirroredMenuActions() const
{
    QList<QAction *> actions;
    for (const auto &[action, button] : m_menuActions) {
        action->setEnabled(button->isEnabled());
        actions << action;
    }
    return actions;
}

// ---- dumps and downloads -------------------------------------------------------------------

void Device_Base::saveLogDump(const QByteArray &data, const QString &folderName)
{
    if (folderName.isEmpty())
        return;
    // All missing levels: a fresh account may not have the data folder's parent yet.
    const QDir folder(userDataDir() + "/" + folderName);
    QDir().mkpath(folder.absolutePath());
    if (!folder.exists())
        return;

    // The next number is one past the highest among files named "dump…": with dump7.bin and
    // dump12.bin it is 13; a name without a number counts as 0.
    int next = 1;
    const QFileInfoList files = folder.entryInfoList(QDir::Files);
    for (const QFileInfo &file : files) {
        const QString name = file.fileName();
        if (!name.startsWith(QLatin1String("dump")))
            continue;
        const qsizetype dot = name.indexOf('.', 4);
        const int number = name.mid(4, dot < 0 ? -1 : dot - 4).toInt();
        if (number >= next)
            next = number + 1;
    }
    // A dump holds the owner's trips and positions: a new file for the owner alone. A name
    // taken meanwhile (or by a link the listing does not show) moves on to the next number.
    QFile dump;
    // At most 101 names are tried; the loop gives up at once when a creation fails for another
    // reason than a taken name.
    for (int tries = 0;; ++tries, ++next) {
        dump.setFileName(folder.absoluteFilePath(QString("dump%1.bin").arg(next)));
        if (createPrivateFile(dump))
            break;
        const QFileInfo taken(dump.fileName());
        if (tries == 100 || !(taken.exists() || taken.isSymLink()))
            return;
    }
    dump.write(data);
    dump.flush();
    dump.close();
}

// 1 of 3 gives 33; a total or count of zero or less gives 0, and more than the total gives 100.
int Device_Base::downloadPercent(int received, int total)
{
    if (total <= 0 || received <= 0)
        return 0;
    const double percent = double(received) / double(total) * 100.0;
    return percent >= 100.0 ? 100 : int(percent);
}

void Device_Base::downloadProgress(int received, int total)
{
    Q_EMIT actionProgress(downloadPercent(received, total), QString());
}

// Runs once per connection, as it disconnects itself from done() first.
void Device_Base::cleanupDownloadedFirmware()
{
    if (m_api)
        disconnect(m_api, &Device_Api::done, this, &Device_Base::cleanupDownloadedFirmware);
    if (m_extractedFiles.isEmpty())
        return;
    // The extracted files share one folder, taken from the first path; a path with no slash past
    // its first character removes nothing.
    const QString first = m_extractedFiles.first();
    const qsizetype slash = first.lastIndexOf('/');
    if (slash > 0)
        removeDownloadedFiles(first.left(slash));
    m_extractedFiles.clear();
}

// ---- page building -------------------------------------------------------------------------

QVBoxLayout *Device_Base::buildPage()
{
    auto *content = new QWidget(this);
    content->setFixedWidth(99999);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignTop);
    layout->setSizeConstraint(QLayout::SetMinAndMaxSize);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(content);
    return layout;
}

QFrame *Device_Base::addPane(QVBoxLayout *page, const QString &objectName,
                             const QString &background)
{
    // The pane's style sets its background and its left and top padding, scoped to its object
    // name.
    auto *pane = new QFrame(page->parentWidget());
    pane->setObjectName(objectName);
    pane->setStyleSheet(QString("#%1 { margin: 0; border: 0; padding: 0; padding-left: 50px; "
                                "padding-top: 26px; background-color: %2; }")
                            .arg(objectName, background));
    page->addWidget(pane);
    return pane;
}

QLabel *Device_Base::makeHeading(const QString &objectName, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setStyleSheet(QString("#%1 { margin: 0; padding: 0; margin-bottom: 18px; "
                                 "font: bold 16px \"Lucida Grande\"; color: #838383; }")
                             .arg(objectName));
    return label;
}

QLabel *Device_Base::makeBodyLabel(const QString &objectName, const QString &text, bool caption,
                                   QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setStyleSheet(QString("#%1 { color: #171717; font: %2 12px \"Lucida Grande\"; }")
                             .arg(objectName, caption ? "bold" : "normal"));
    return label;
}

QLabel *Device_Base::addFormRow(QFormLayout *form, const QString &captionName,
                                const QString &caption, const QString &suffix,
                                const QString &valueName, int captionWidth)
{
    QWidget *parent = form->parentWidget();
    // The caption is bold and carries the suffix; the value starts empty.
    QLabel *captionLabel = makeBodyLabel(captionName, caption + suffix, true, parent);
    if (captionWidth > 0)
        captionLabel->setFixedWidth(captionWidth);
    QLabel *value = makeBodyLabel(valueName, QString(), false, parent);
    // Values come from the unit, its key or the open library.
    value->setTextFormat(Qt::PlainText);
    form->addRow(captionLabel, value);
    return value;
}

void Device_Base::addOwnerRows(QFormLayout *form, const QStringList &captions)
{
    struct Row
    {
        const char *captionName;
        const char *valueName;
        const char *key;
    };
    // The captions are taken in this order: index 0 is the car brand, then model, licence and
    // owner name; a missing caption gives an empty one.
    static const Row rows[] = {
        {"__lab2", "lab_ownerCarBrand", kvdb::KeyOwnerCarBrand},
        {"__lab3", "lab_ownerCarModel", kvdb::KeyOwnerCarType},
        {"__lab4", "lab_ownerCarLicense", kvdb::KeyOwnerLicense},
        {"__lab1", "lab_ownerName", kvdb::KeyOwnerName},
    };
    m_ownerRows.clear();
    for (int i = 0; i < 4; ++i) {
        QLabel *value = addFormRow(form, rows[i].captionName, captions.value(i),
                                   QStringLiteral(":   "), rows[i].valueName);
        // The caption label is found again through the form to keep it with its value.
        auto *caption = qobject_cast<QLabel *>(form->labelForField(value));
        m_ownerRows.append({caption, value, rows[i].key});
    }
}

void Device_Base::showOwnerRows(bool libraryOpen)
{
    // The rows are shown only while a library is open; a failed read keeps the text shown.
    for (const OwnerRow &row : std::as_const(m_ownerRows)) {
        row.caption->setVisible(libraryOpen);
        row.value->setVisible(libraryOpen);
        // A value another program keeps from being read now is not blank: the text shown stays.
        QVariant value;
        if (libraryOpen &&
            readSetting(QString::fromLatin1(row.key), QSqlDatabase::database(), &value))
            row.value->setText(value.toString());
    }
}

// True when the import found the log already imported: the operation is ended if the device is
// gone, else the progress is cleared and askAgain runs. False lets the caller go on.
bool Device_Base::endedAsImportedMeanwhile(const std::function<void()> &askAgain)
{
    if (!m_importThread || !m_importThread->alreadyImported())
        return false;
    if (isDeviceGone()) {
        endOperation();
        return true;
    }
    // Nothing of it was written: no "successfully imported", no offer to erase the unit.
    Q_EMIT clearProgress(QString());
    askAgain();
    return true;
}

QString Device_Base::importFailedText(const QString &text) const
{
    // A failure caused by another holder of the library gets the library-busy text appended.
    if (m_importThread && heldByAnother(m_importThread->lastError()))
        return text + QStringLiteral("\n\n") + libraryBusyText();
    return text;
}

void Device_Base::readLastImportChecksum(std::function<void(const QString &)> then,
                                         std::function<void()> stopped)
{
    const QSqlDatabase library = QSqlDatabase::database();
    QVariant stored;
    QSqlError error;
    // On success then receives the stored checksum; on failure the user is asked to retry, without
    // blocking.
    if (readSetting(QString::fromLatin1(kvdb::KeyLastChecksum), library, &stored, &error)) {
        // The import reads it again under its write lock: a log imported since (by another
        // window or program) is not written twice unasked.
        if (m_importThread)
            m_importThread->setCheckedChecksum(stored.toString());
        then(stored.toString());
        return;
    }
    kvPromptRequest request;
    request.icon = QMessageBox::Warning;
    request.text = tr("Korvane Desktop cannot check now whether this log data has been imported "
                      "before.");
    // The informative text names the library as held elsewhere only when that is the cause.
    if (heldByAnother(error) || writeLockHeldElsewhere(library))
        request.informativeText = libraryHeldText();
    request.buttons = {{tr("Cancel"), QMessageBox::RejectRole},
                       {tr("Try again"), QMessageBox::AcceptRole}};
    request.defaultButton = 1;
    request.escapeButton = 0;
    // Answer 1 is "Try again"; it reads again unless the device is gone, and any other answer runs
    // stopped.
    kvprompt::askModeless(request, this, [this, then, stopped](int answer) {
        if (answer == 1 && !isDeviceGone())
            readLastImportChecksum(then, stopped);
        else
            stopped();
    });
}

// The same object name scopes the normal, pressed and disabled states.
QString Device_Base::buttonStyle(const QString &objectName, int bottomMargin)
{
    return QString("#%1 { padding: 3px; border-radius: 4px; border: 1px solid #858585; "
                   "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, "
                   "stop:0.5 #bdbbbc); font: 12px \"Lucida Grande\"; margin-bottom: %2px; }"
                   "#%1:pressed { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                   "stop:0 #ffffff, stop:0.5 #cccccc); }"
                   "#%1:disabled { color: #9a9a9a; }")
        .arg(objectName)
        .arg(bottomMargin);
}

namespace {

QVBoxLayout *plainColumn(QWidget *parent = nullptr)
{
    auto *column = new QVBoxLayout(parent);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

QFormLayout *plainForm(int spacing)
{
    auto *form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(spacing);
    return form;
}

// A column widget of the panels' middle width holding one form.
QWidget *formColumn(QFormLayout *form, QWidget *parent)
{
    auto *widget = new QWidget(parent);
    // The fixed width of the panels' middle column.
    widget->setFixedWidth(315);
    QVBoxLayout *column = plainColumn(widget);
    column->addLayout(form);
    return widget;
}

QHBoxLayout *paneRow()
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(50);
    return row;
}

} // namespace

// Builds the page top to bottom: device pane, software pane, speed-trap pane, option pane. The
// value labels land in values under their value names and the buttons in buttons under their
// object names.
Device_Base::PageWidgets Device_Base::buildStandardPage(const PageSpec &spec)
{
    PageWidgets w;
    QVBoxLayout *page = buildPage();

    auto addRows = [&](QFormLayout *form, const QList<PageSpec::Row> &rows) {
        for (const PageSpec::Row &row : rows) {
            // A row without a caption name is an empty spacer row.
            if (row.captionName.isEmpty()) {
                form->addRow(new QLabel(form->parentWidget()));
                continue;
            }
            w.values.insert(row.valueName, addFormRow(form, row.captionName, row.caption,
                                                      QStringLiteral(":    "), row.valueName, 200));
        }
    };
    auto introLabel = [](const QString &name, const QString &text, QWidget *parent) {
        QLabel *label = makeBodyLabel(name, text, false, parent);
        label->setWordWrap(true);
        label->setFixedWidth(250);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return label;
    };
    auto makeButton = [&](QPushButton *button, const QString &name, int bottomMargin) {
        button->setObjectName(name);
        button->setStyleSheet(buttonStyle(name, bottomMargin));
        button->setFixedWidth(190);
        w.buttons.insert(name, button);
        return button;
    };

    // The device: picture, owner data, memory and the device's own buttons.
    QFrame *device = addPane(page, "lmPane", "#f2f4f6");
    device->setMinimumWidth(760);
    device->setFixedHeight(spec.devicePaneHeight);
    QVBoxLayout *deviceLayout = plainColumn(device);
    QLabel *title = makeHeading(spec.titleName, spec.title, device);
    title->setFixedWidth(180);
    deviceLayout->addWidget(title);
    QHBoxLayout *deviceRow = paneRow();
    deviceLayout->addLayout(deviceRow);
    auto *picture = new QLabel(device);
    picture->setPixmap(QPixmap(spec.picture));
    picture->setFixedWidth(250);
    picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    deviceRow->addWidget(picture, 0, Qt::AlignTop);
    QFormLayout *ownerForm = plainForm(3);
    QWidget *ownerColumn = formColumn(ownerForm, device);
    addOwnerRows(ownerForm, spec.ownerCaptions);
    if (!spec.memoryCaption.isEmpty()) {
        // The owner column's layout is the QVBoxLayout that formColumn created.
        auto *column = static_cast<QVBoxLayout *>(ownerColumn->layout());
        column->addStretch();
        QFormLayout *memoryForm = plainForm(3);
        column->addLayout(memoryForm);
        w.values.insert("lab_displayStatus",
                        addFormRow(memoryForm, "__lab5", spec.memoryCaption, QStringLiteral(":   "),
                                   "lab_displayStatus"));
        column->addSpacing(30);
    }
    deviceRow->addWidget(ownerColumn);
    QVBoxLayout *deviceButtons = plainColumn();
    for (qsizetype i = 0; i < spec.deviceButtons.size(); ++i) {
        const auto &[name, text] = spec.deviceButtons.at(i);
        // The first device button gets an 18-pixel bottom margin, each later one 11.
        deviceButtons->addWidget(makeButton(new QPushButton(text, device), name, i ? 11 : 18));
    }
    deviceButtons->addStretch();
    deviceRow->addLayout(deviceButtons);
    deviceRow->addStretch();

    // A pane of heading, intro, a form of rows and a column for its button.
    auto addInfoPane =
        [&](const QString &name, const QString &background, int height, const QString &headingName,
            const QString &heading, const QString &introName, const QString &intro,
            const QList<PageSpec::Row> &rows, QWidget *button, int margin, QLabel *below) {
            QFrame *pane = addPane(page, name, background);
            pane->setFixedHeight(height);
            QVBoxLayout *layout = plainColumn(pane);
            layout->addWidget(makeHeading(headingName, heading, pane));
            QHBoxLayout *row = paneRow();
            layout->addLayout(row);
            row->addWidget(introLabel(introName, intro, pane));
            QFormLayout *form = plainForm(3);
            row->addWidget(formColumn(form, pane));
            addRows(form, rows);
            QVBoxLayout *buttonColumn = plainColumn();
            // The button and its label below, made without a parent, move into this pane.
            button->setParent(pane);
            buttonColumn->addWidget(
                makeButton(static_cast<QPushButton *>(button), button->objectName(), margin));
            if (below) {
                below->setParent(pane);
                buttonColumn->addWidget(below);
            }
            buttonColumn->addStretch();
            row->addLayout(buttonColumn);
            row->addStretch();
        };

    // Software versions and the update check.
    w.checkForUpdates = new ShiftSensitivePushButton(spec.checkText);
    w.checkForUpdates->setObjectName("checkForUpdates");
    w.lastUpdated = new QLabel;
    w.lastUpdated->setObjectName("lab_lastUpdated");
    w.lastUpdated->setStyleSheet("#lab_lastUpdated { padding: 0; padding-top: 8px; "
                                 "color: #838383; font: 12px \"Lucida Grande\"; }");
    addInfoPane("softwarePane", "#e0e8ec", 176, "lab_SoftwareUpdates", spec.softwareTitle,
                "lab_intro", spec.intro, spec.versionRows, w.checkForUpdates, 11, w.lastUpdated);
    // The last-updated label starts hidden.
    w.lastUpdated->hide();

    // Speed-trap lists (and sounds).
    w.updateTrapola = new QPushButton(spec.loadText);
    w.updateTrapola->setObjectName("updateTrapola");
    addInfoPane("extSoftwarePane", "#f2f4f6", 150, "lab_ExtSoftwareUpdates", spec.extTitle,
                "lab_extintro", spec.extIntro, spec.extRows, w.updateTrapola, 18, nullptr);

    // Options.
    QFrame *options = addPane(page, "optionPane", "#e0e8ec");
    options->setMinimumHeight(spec.optionPaneMinHeight);
    auto *optionRow = new QHBoxLayout(options);
    optionRow->setContentsMargins(0, 0, 0, 0);
    optionRow->setSpacing(0);
    QLabel *optionsTitle = makeHeading("lab_Options", spec.optionsTitle, options);
    optionsTitle->setFixedWidth(300);
    optionRow->addWidget(optionsTitle, 0, Qt::AlignTop);
    QFormLayout *optionForm = plainForm(0);
    w.autoCheck = new QCheckBox(options);
    optionForm->addRow(w.autoCheck,
                       makeBodyLabel("opt_lab_1", "  " + spec.optionText, false, options));
    optionRow->addLayout(optionForm);
    optionRow->addStretch();
    // The option pane takes up the page's spare height.
    page->setStretchFactor(options, 100);

    // A page without a "syncLog" button gets neither the import connection nor the menu action.
    QPushButton *syncLog = w.buttons.value("syncLog");
    if (syncLog)
        connect(syncLog, &QPushButton::clicked, this, &Device_Base::importLogData);
    connect(w.checkForUpdates, &ShiftSensitivePushButton::clickedWithShift, this,
            &Device_Base::manualUpdate);
    if (syncLog && !spec.importActionText.isEmpty()) {
        w.importAction = new QAction(spec.importActionText, this);
        connect(w.importAction, &QAction::triggered, this, &Device_Base::importLogData);
        addMenuAction(w.importAction, syncLog);
    }
    // The option is read before toggled() is connected, so setting the stored state does not write
    // it back.
    m_autoCheckKey = spec.autoCheckKey;
    m_notAvailable = spec.notAvailable;
    m_standardPage = w;
    readAutoCheckOption();
    connect(w.autoCheck, &QCheckBox::toggled, this, &Device_Base::setOption1);
    return w;
}

void Device_Base::readAutoCheckOption()
{
    // An option never stored counts as on.
    if (m_standardPage.autoCheck && !m_autoCheckKey.isEmpty())
        m_standardPage.autoCheck->setChecked(QSettings().value(m_autoCheckKey, true).toBool());
}

void Device_Base::setOption1(bool on)
{
    if (!m_autoCheckKey.isEmpty())
        QSettings().setValue(m_autoCheckKey, on);
}

void Device_Base::showComponentVersions(const QHash<int, QString> &valueByType)
{
    // Every listed value first shows the not-available text, so a type missing from the records
    // keeps it.
    for (const QString &name : valueByType)
        m_standardPage.values.value(name)->setText(m_notAvailable);
    const ComponentRecords records = m_api->componentRecords();
    for (const ComponentRecord &record : records) {
        const QString name = valueByType.value(record.type());
        if (!name.isEmpty())
            m_standardPage.values.value(name)->setText(record.versionText());
    }
}

QString Device_Base::componentIdText(int type, const QString &fallback) const
{
    QString id = fallback;
    // When several records have the type, the last one's identifier wins; none leaves the
    // fallback.
    const ComponentRecords records = m_api->componentRecords();
    for (const ComponentRecord &record : records) {
        if (record.type() == type)
            id = record.id().toString();
    }
    return id;
}

// The device refused an update write: the unit would not start it, or the file was not
// accepted.
void Device_Base::tellUpdateRefused(bool contentAccepted)
{
    // contentAccepted picks the message: the update could not start, or the file could not be
    // used.
    if (contentAccepted)
        kvprompt::tell(QMessageBox::Warning, tr("Update error"),
                       tr("The update can not be started."), tr("OK"),
                       kvprompt::lastingParent(this));
    else
        kvprompt::tell(QMessageBox::Warning, tr("Update file error"),
                       tr("The update file can not be used."), tr("OK"),
                       kvprompt::lastingParent(this));
}
