#include "shell/korvanedesktop.h"

#include "devicelink/device_api.h"
#include "devicelink/volumesource.h"
#include "devicepanels/device_base.h"
#include "devicepanels/updateservices.h"
#include "library/kvcollectioninfo.h"
#include "library/kvhelpers.h"
#include "library/kvimportrecords.h"
#include "library/kvlibraryprefetch.h"
#include "library/kvprompt.h"
#include "library/kvrulecodes.h"
#include "library/postalcodedatabase.h"
#include "shell/kvappinfo.h"
#include "shell/kvcollectionwidget.h"
#include "shell/kvlibrarygate.h"
#include "shell/kvregionwizard.h"
#include "shell/kvreportactions.h"
#include "shell/mainprogressview.h"
#include "views/focusawarelineedit.h"
#include "views/kvcollectionlabel.h"
#include "views/kvcomboeditdelegate.h"
#include "views/kvdateeditdelegate.h"
#include "views/kvlineeditdelegate.h"
#include "views/kvlocalizedtimeeditdelegate.h"
#include "views/kvsearchlineedit.h"
#include "views/kvtimeeditdelegate.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QSplitter>
#include <QStackedLayout>
#include <QThread>
#include <QVBoxLayout>
#include <utility>

namespace {

const QString listStyleSheet = QStringLiteral(
    "QListView { border-style:none; border-bottom:2px solid qlineargradient(x1:0, y1:0, x2:0, "
    "y2:1, stop:0 #bfc9cd, stop:0.5 #D2DADD); text-align:left; font-family:\"Lucida Grande\"; "
    "background-color:#cbd4d8; } "
    "QListView::item { padding-left:15px; font-family:\"Lucida Grande\"; font-size:12px; "
    "margin:0; border:0; height:23px; background-color:#cbd4d8; color:#000; } "
    "QListView::item:selected { height:23px; color:#fff; "
    "background-image:url(:/images/list_highlight.png); border:0; }");

QString captionStyle(const QString &name)
{
    return QStringLiteral("#%1 { padding-left:15px; padding-top:20px; font-size:11px; "
                          "font-weight:bold; font-family:\"Lucida Grande\"; "
                          "background-color:#cbd4d8; }")
        .arg(name);
}

QString statusStyle(const QString &name)
{
    return QStringLiteral("#%1 { padding-left:15px; padding-top:5px; padding-bottom:5px; "
                          "height:23px; font-size:12px; font-family:\"Lucida Grande\"; "
                          "color:#999999; background-color:#cbd4d8; }")
        .arg(name);
}

void setupSideList(kvCollectionWidget *list, const QString &name, const QSize &iconSize)
{
    list->setObjectName(name);
    list->setIconSize(iconSize);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setStyleSheet(listStyleSheet);
}

// A frame rectangle is usable when a good part of its title strip lies on some screen: the
// user can then still grab and move the window.
bool titleStripOnScreen(const QRect &frame)
{
    const QRect strip(frame.topLeft(), QSize(frame.width(), 30));
    const int needed = qMin(100, frame.width());
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (const QScreen *screen : screens) {
        const QRect shared = screen->availableGeometry().intersected(strip);
        if (shared.width() >= needed && shared.height() >= 10)
            return true;
    }
    return false;
}

} // namespace

KorvaneDesktop::KorvaneDesktop(QWidget *parent, KorvaneDesktopSetup setup)
    : QMainWindow(parent)
    , m_gate(new kvLibraryGate(this))
{
    libraryInfo.setOpen(false);
    writeFirstStartDefaults();

    if (!setup.servicesFile.isEmpty())
        setServicesFilePath(setup.servicesFile);
    applyProxySettings();

    setMouseTracking(true);
    setObjectName(QStringLiteral("KorvaneDesktop"));
    setWindowTitle(QStringLiteral("%1 Beta").arg(QCoreApplication::applicationName()));

    mileageLogFields = mileageLogFieldNames();
    alertBookFields = alertBookFieldNames();

    pasteEnabled = false;
    readAppSettings();
    libraryInfo.setOpen(false);

    createItemDelegates();
    createWorkerJobs(setup);
    buildColumnHeaderTables();

    setStyleSheet(
        QStringLiteral("QMainWindow { background-color: #000;border:0;margin:0;padding:0; }"));
    buildWidgetTree();

    createDeviceApi(setup);

    createMenus();
    printMenuAction->setEnabled(false);
    exportAction->setEnabled(false);

    // The search field starts unfocused, so it shows its "Search" hint.
    headerPanel->setFocus(Qt::OtherFocusReason);

    m_deviceApi->start(QThread::InheritPriority);
}

KorvaneDesktop::~KorvaneDesktop()
{
    // Not later: after the quit no event loop runs, and their temporary folders go only with them.
    for (const QPointer<QDialog> &dialog : std::as_const(m_updateDialogs))
        delete dialog.data();
    // The child widgets go after this object, and QWidget's destructor still moves the focus:
    // a line editor (search field, name editor) losing it must not call into the window.
    const QList<focusawareLineEdit *> editors = findChildren<focusawareLineEdit *>();
    for (focusawareLineEdit *editor : editors)
        disconnect(editor, nullptr, this, nullptr);
    // Nothing may run on when its object goes: a read ahead of the start-up library, the
    // device thread and its workers, then a running import (rolled back).
    kvLibraryPrefetch::discard();
    if (m_deviceApi) {
        if (m_deviceApi->isRunning())
            m_deviceApi->shutdown();
        m_deviceApi.reset();
    }
    if (m_importer) {
        m_importer->abortAndWait();
        // Unsaved edits were offered to the library by the close before quitting; what is
        // left of an open library goes without writing.
        if (libraryInfo.isOpen()) {
            tearDownLibraryViews();
            libraryInfo.setOpen(false);
            closeDefaultConnection();
        }
        m_importer.reset();
    }
    deleteItemDelegates();
    qDeleteAll(mileageLogColumns);
    qDeleteAll(alertBookColumns);
}

void KorvaneDesktop::writeFirstStartDefaults()
{
    QSettings settings;
    if (settings.value(QStringLiteral("korvanedevice_firststartup"), false).toBool())
        return;
    settings.setValue(QStringLiteral("korvanedesktop_opendefaultlib"), true);
    settings.setValue(QStringLiteral("korvanedesktop_checkforupdates"), true);
    settings.setValue(QStringLiteral("korvanedevice_firststartup"), true);
    settings.setValue(QStringLiteral("korvanedesktop_runregionwizard"), true);
}

void KorvaneDesktop::createItemDelegates()
{
    // Shared by every trip view, so they belong to no view.
    dateEditDelegate = new kvDateEditDelegate;
    timeEditDelegate = new kvTimeEditDelegate;
    localizedTimeEditDelegate = new kvLocalizedTimeEditDelegate;
    lineEditDelegate = new kvLineEditDelegate;
    comboEditDelegate = new kvComboEditDelegate;
}

void KorvaneDesktop::deleteItemDelegates()
{
    // The views using them are gone by now.
    delete dateEditDelegate;
    delete timeEditDelegate;
    delete localizedTimeEditDelegate;
    delete lineEditDelegate;
    delete comboEditDelegate;
    dateEditDelegate = nullptr;
    timeEditDelegate = nullptr;
    localizedTimeEditDelegate = nullptr;
    lineEditDelegate = nullptr;
    comboEditDelegate = nullptr;
}

void KorvaneDesktop::createWorkerJobs(const KorvaneDesktopSetup &setup)
{
    m_reports = new kvReportActions(this, this);
    const QString postalFolder =
        setup.postalFolder.isEmpty() ? applicationDir() : setup.postalFolder;
    m_postalFolder = postalFolder;
    m_importer =
        std::make_unique<kvImportRecords>(setup.mapShapePath, setup.mapIsoCodesPath, postalFolder);
    connect(m_importer.get(), &kvImportRecords::importFinished, this,
            &KorvaneDesktop::updateModels);
}

void KorvaneDesktop::buildWidgetTree()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    central->setStyleSheet(QStringLiteral("#centralWidget { border:0;margin:0;padding:0;}"));
    auto *grid = new QGridLayout(central);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);

    grid->addWidget(buildHeaderPanel(), 0, 0);

    splitter = new QSplitter(Qt::Horizontal, central);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->setHandleWidth(1);
    splitter->setChildrenCollapsible(false);
    splitter->setStyleSheet(
        QStringLiteral("#splitter::handle { width:1px; background-color:#000; color:#000; }"));
    splitter->addWidget(buildLeftPanel());
    splitter->addWidget(buildPageArea());
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 10000);
    splitter->setSizes({m_splitterLeft, width() - m_splitterLeft});
    grid->addWidget(splitter, 1, 0);

    grid->addWidget(buildFooterPanel(), 2, 0);
    grid->setRowMinimumHeight(0, 61);
    grid->setRowStretch(0, 0);
    grid->setColumnStretch(0, 0);

    setCentralWidget(central);
}

QWidget *KorvaneDesktop::buildHeaderPanel()
{
    headerPanel = new QFrame;
    headerPanel->setObjectName(QStringLiteral("headerPanel"));
    headerPanel->setFixedHeight(78);
    headerPanel->setStyleSheet(QStringLiteral(
        "#headerPanel { border:0;border-bottom:1px solid #000; margin:0;padding:0;"
        "background-color: qlineargradient(x1:0, y1: 0, x2: 0, y2: 1, stop: 0 #484848, stop: 1 "
        "#252525); }"));
    auto *layout = new QHBoxLayout(headerPanel);

    auto *logo = new QLabel(headerPanel);
    logo->setObjectName(QStringLiteral("logo"));
    logo->setBackgroundRole(QPalette::Base);
    logo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    logo->setPixmap(QPixmap(QStringLiteral(":/images/korvane_logo_black.png")));
    layout->addWidget(logo);

    progressFrame = new QFrame(headerPanel);
    progressFrame->setObjectName(QStringLiteral("progressFrame"));
    progressFrame->setFrameShadow(QFrame::Sunken);
    progressFrame->setFrameShape(QFrame::Panel);
    progressFrame->setLineWidth(13);
    progressFrame->setStyleSheet(
        QStringLiteral("#progressFrame { border:0;padding:0;margin:0;width:420px;height:49px;"
                       "background-image:url(:/images/bg_status.png); }"));
    progressFrame->setFixedSize(420, 49);
    m_progressView = new MainProgressView(progressFrame);
    m_progressView->setFixedHeight(49);
    m_progressView->hide();
    layout->addWidget(progressFrame);

    searchArea = new kvSearchLineEdit(headerPanel);
    searchArea->setObjectName(QStringLiteral("searcharea"));
    searchArea->setFixedSize(155, 23);
    searchArea->setEnabled(false);
    searchArea->setStyleSheet(QStringLiteral(
        "#searcharea { padding:0;margin:0;border:0;font-size:10px;background:url(:/images/"
        "bg_search.png) no-repeat; } #searcharea:disabled { background:url(:/images/"
        "bg_search_inactive.png) no-repeat; }"));
    searchField = new focusawareLineEdit(searchArea);
    searchField->setObjectName(QStringLiteral("searchField"));
    searchField->setFixedSize(124, 20);
    searchField->move(9, 1);
    searchField->setStyleSheet(QStringLiteral(
        "#searchField { padding:0;margin:0;border:0;color:#343434;font-size:10px;background:url(:"
        "/images/bg_search_edit.png) no-repeat;} #searchField:disabled { color:#666; }"));
    searchField->setText(tr("Search"));
    searchField->setContextMenuPolicy(Qt::CustomContextMenu);
    searchField->setEnabled(false);
    layout->addWidget(searchArea, 0, Qt::AlignRight);

    connect(searchField, &QWidget::customContextMenuRequested, this,
            &KorvaneDesktop::showWidgetContextMenu);
    connect(searchField, &focusawareLineEdit::focusLost, this, &KorvaneDesktop::updateSearchField);
    connect(searchField, &focusawareLineEdit::focusGained, this,
            &KorvaneDesktop::updateSearchFieldF);
    connect(searchArea, &kvSearchLineEdit::clicked, this, &KorvaneDesktop::performSearch);
    connect(searchField, &QLineEdit::returnPressed, this, &KorvaneDesktop::performSearch);
    connect(searchField, &focusawareLineEdit::focusGained, this,
            &KorvaneDesktop::treeEdit_updateActions);
    connect(searchField, &QLineEdit::selectionChanged, this,
            &KorvaneDesktop::treeEdit_updateActions);
    return headerPanel;
}

QWidget *KorvaneDesktop::buildLeftPanel()
{
    mainScroller = new QScrollArea;
    mainScroller->setObjectName(QStringLiteral("mainScroller"));
    mainScroller->setStyleSheet(
        QStringLiteral("#mainScroller {border:0;margin:0;padding:0;background-color: #cbd4d8;}"));
    mainScroller->setAutoFillBackground(true);
    mainScroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *layout = new QVBoxLayout(mainScroller);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignTop);
    layout->setSizeConstraint(QLayout::SetMinAndMaxSize);

    auto label = [this](const QString &name, const QString &text, bool caption) {
        auto *l = new QLabel(text, mainScroller);
        // The library status names the library file.
        l->setTextFormat(Qt::PlainText);
        l->setObjectName(name);
        l->setStyleSheet(caption ? captionStyle(name) : statusStyle(name));
        return l;
    };

    deviceCaption = label(QStringLiteral("lab_device"), tr("KORVANE DEVICE"), true);
    layout->addWidget(deviceCaption, 0, Qt::AlignTop);
    deviceStatus = label(QStringLiteral("lab_deviceNone"), tr("No device connected"), false);
    layout->addWidget(deviceStatus, 0, Qt::AlignTop);

    deviceList = new kvCollectionWidget(mainScroller);
    setupSideList(deviceList, QStringLiteral("col_device"), QSize(23, 13));
    deviceList->setFixedHeight(17);
    deviceEntry = new kvCollectionWidgetItem(QString());
    deviceList->addItem(deviceEntry);
    deviceEntry->setHidden(true);
    layout->addWidget(deviceList, 0, Qt::AlignTop);

    libraryCaption = label(QStringLiteral("lab_library"), tr("DATABASE"), true);
    layout->addWidget(libraryCaption, 0, Qt::AlignTop);
    libraryStatus = label(QStringLiteral("lab_libraryStatus"), tr("No database open"), false);
    layout->addWidget(libraryStatus, 0, Qt::AlignTop);

    libraryList = new kvCollectionWidget(mainScroller);
    setupSideList(libraryList, QStringLiteral("col_library"), QSize(23, 13));
    mileageLogEntry = new kvCollectionWidgetItem(tr("MileageLog"));
    mileageLogEntry->setIcon(
        QPixmap::fromImage(QImage(QStringLiteral(":/images/ritregistratie.png"))));
    libraryList->addItem(mileageLogEntry);
    alertBookEntry = new kvCollectionWidgetItem(tr("AlertBook"));
    alertBookEntry->setIcon(QPixmap::fromImage(QImage(QStringLiteral(":/images/alertbook.png"))));
    libraryList->addItem(alertBookEntry);
    libraryList->setSelectionRectVisible(false);
    libraryList->setSelectionMode(QAbstractItemView::SingleSelection);
    libraryList->setFixedHeight(68);
    libraryList->hide();
    layout->addWidget(libraryList, 0, Qt::AlignTop);

    folderCaption = new kvCollectionLabel(tr("MILEAGELOG FOLDERS"), mainScroller);
    folderCaption->setObjectName(QStringLiteral("lab_mileagelogfolders"));
    folderCaption->setStyleSheet(captionStyle(folderCaption->objectName()));
    folderCaption->hide();
    layout->addWidget(folderCaption, 0, Qt::AlignTop);

    folderList = new kvCollectionWidget(mainScroller);
    setupSideList(folderList, QStringLiteral("col_mileagelogfolders"), QSize(23, 16));
    folderList->setMinimumHeight(0);
    folderList->setMaximumHeight(1666666);
    folderList->setFixedHeight(20);
    folderList->hide();
    layout->addWidget(folderList, 0, Qt::AlignTop);

    connect(folderList, &kvCollectionWidget::collectionChanged, this,
            &KorvaneDesktop::updateCollectionView);
    connect(folderList, &kvCollectionWidget::collectionGone, this,
            [this](int id) { folderGoneFromFile(id, kvCollectionInfo::Folder); });
    connect(deviceList, &QListWidget::currentItemChanged, this,
            &KorvaneDesktop::processItemFolderUpdate);
    connect(deviceList, &QListWidget::itemClicked, this, &KorvaneDesktop::folder_removeEditor);
    return mainScroller;
}

QWidget *KorvaneDesktop::buildPageArea()
{
    auto *area = new QWidget;
    area->setObjectName(QStringLiteral("pageArea"));
    viewStack = new QStackedLayout(area);

    emptyView = new QFrame;
    emptyView->setObjectName(QStringLiteral("emptyView"));
    emptyView->setStyleSheet(QStringLiteral("#emptyView { background-color:#bac3c8; }"));
    auto *layout = new QHBoxLayout(emptyView);
    auto *picture = new QLabel(emptyView);
    picture->setObjectName(QStringLiteral("emptyPicture"));
    picture->setPixmap(QPixmap(QStringLiteral(":/images/emptybg.png")));
    layout->addStretch();
    layout->addWidget(picture);
    layout->addStretch();
    viewStack->addWidget(emptyView);

    connect(viewStack, &QStackedLayout::currentChanged, this,
            &KorvaneDesktop::stackedLayoutCurrentWidgetChanged);
    return area;
}

QWidget *KorvaneDesktop::buildFooterPanel()
{
    footerPanel = new QFrame;
    footerPanel->setObjectName(QStringLiteral("footerPanel"));
    footerPanel->setFixedHeight(30);
    footerPanel->setStyleSheet(QStringLiteral(
        "#footerPanel { border:0;margin:0;padding:0;border-top:1px solid #000;margin:0;padding:0;"
        "background-color: qlineargradient(x1:0, y1: 0, x2: 0, y2: 1, stop: 0 #484848, stop: 0.7 "
        "#252525); }"));
    auto *layout = new QHBoxLayout(footerPanel);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addSpacing(10);
    layout->setContentsMargins(0, 0, 0, 0);

    addFolderButton = new QPushButton(footerPanel);
    addFolderButton->setObjectName(QStringLiteral("toolbar_AddFolder"));
    addFolderButton->setEnabled(false);
    addFolderButton->setFixedSize(37, 17);
    addFolderButton->setStyleSheet(QStringLiteral(
        "#toolbar_AddFolder { border:0;margin:0;padding:0;image:url(:/images/button_addcol.png);} "
        "#toolbar_AddFolder::pressed { image:url(:/images/button_addcol_h.png) }"));
    layout->addWidget(addFolderButton, 0, Qt::AlignVCenter);

    auto *inner = new QHBoxLayout;
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    inner->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    footerText = new QLabel(footerPanel);
    footerText->setObjectName(QStringLiteral("footerText"));
    footerText->setFixedHeight(18);
    footerText->setStyleSheet(QStringLiteral(
        "#footerText { font-family:\"Lucida Grande\"; font-size:12px; color:#b5b5b5; }"));
    footerText->setAlignment(Qt::AlignTop);
    inner->addWidget(footerText);
    layout->addLayout(inner, 100);

    connect(addFolderButton, &QPushButton::clicked, this, &KorvaneDesktop::addEmptyFolder);
    return footerPanel;
}

void KorvaneDesktop::createDeviceApi(KorvaneDesktopSetup &setup)
{
    m_deviceApi = std::make_unique<Device_Api>(nullptr, setup.bridgeBackend);
    if (setup.volumeSource) {
        m_deviceApi->setVolumeSource(setup.volumeSource);
        setup.volumeSource = nullptr;
    }
    currentDeviceType = 0;
    m_deviceApi->setLmText(tr("Connected to\nKorvane Desktop", "LM text"));

    if (setup.deviceTickIntervalMs > 0)
        m_deviceApi->setTickInterval(setup.deviceTickIntervalMs);

    // Queued also for the USB key, whose signals come from inside the key handler's locked
    // call, where no box may run and no panel may go.
    connect(m_deviceApi.get(), &Device_Api::deviceConnected, this,
            &KorvaneDesktop::device_Connected, Qt::QueuedConnection);
    connect(m_deviceApi.get(), &Device_Api::deviceDisconnected, this,
            &KorvaneDesktop::device_DisConnected, Qt::QueuedConnection);
    connect(m_deviceApi.get(), &Device_Api::initDone, this, &KorvaneDesktop::device_initDone,
            Qt::QueuedConnection);
    connect(m_deviceApi.get(), &Device_Api::dataProgress, m_progressView,
            qOverload<int>(&MainProgressView::setProgress));
    connect(m_deviceApi.get(), &Device_Api::done, m_progressView,
            qOverload<>(&MainProgressView::clear));

    // The report jobs' progress, their end and the busy state behind the two menu entries.
    connect(m_reports, &kvReportActions::progressStarted, this,
            qOverload<const QString &, const QString &>(&KorvaneDesktop::setupMainProgress));
    connect(m_reports, &kvReportActions::progressChanged, m_progressView,
            qOverload<int, const QString &>(&MainProgressView::setProgress));
    connect(m_reports, &kvReportActions::progressCleared, m_progressView,
            qOverload<const QString &>(&MainProgressView::clear));
    connect(m_reports, &kvReportActions::busyChanged, this,
            [this] { updatePrintMenu(currentListItem); });
}

void KorvaneDesktop::setPendingLibraryPath(const QString &path)
{
    m_pendingLibraryPath = path;
}

void KorvaneDesktop::afterShowStartup()
{
    QSettings settings;
    if (settings.value(QStringLiteral("korvanedesktop_runregionwizard")).toBool() &&
        !settings.value(QStringLiteral("korvanedesktop_regionwizarddone")).toBool()) {
        kvRegionWizard wizard(nullptr);
        // Rejected: nothing is written, so it runs again at the next start.
        if (kvprompt::runDialog(&wizard) == QDialog::Accepted) {
            wizard.saveRegionAnswers();
            settings.setValue(QStringLiteral("korvanedesktop_regionwizarddone"), true);
            settings.setValue(QStringLiteral("korvanedesktop_runregionwizard"), false);
        }
    }

    if (postalCodeCountries(m_postalFolder).isEmpty()) {
        kvprompt::ask(
            {QMessageBox::Information,
             QCoreApplication::translate("QObject", "Cannot locate Postal Code database"),
             QCoreApplication::translate(
                 "QObject",
                 "The Postal Code database is missing. As a result Korvane Desktop will not be "
                 "able to match Postal Codes when importing new Log data.\n\nWe suggest "
                 "re-installing the Korvane Desktop application to fix this issue. The latest "
                 "version of the Korvane Desktop application can be downloaded from",
                 "zipcode database initialisation") +
                 QLatin1Char(' ') + QLatin1String(kvMakerWebAddress) +
                 QCoreApplication::translate("QObject", " under 'Downloads'.",
                                             "zipcode database initialisation"),
             QString(),
             {{QCoreApplication::translate("QObject", "Ok"), QMessageBox::RejectRole}},
             0,
             0,
             nullptr});
    }

    if (!m_pendingLibraryPath.isEmpty()) {
        // The library asked for wins; the last one is not tried even when it fails.
        libraryOpen(m_pendingLibraryPath);
    } else if (settings.value(QStringLiteral("korvanedesktop_opendefaultlib")).toBool()) {
        const QString last = settings.value(QStringLiteral("defaultlib")).toString();
        if (!last.isEmpty()) {
            if (QFileInfo::exists(last)) {
                libraryOpen(last);
            } else {
                kvprompt::ask(
                    {QMessageBox::Information,
                     QCoreApplication::applicationName(),
                     QCoreApplication::translate("QObject",
                                                 "Unable to open the default database \"%1\".",
                                                 "default database initialisation")
                         .arg(last.section(QLatin1Char('/'), -1)),
                     QString(),
                     {{QCoreApplication::translate("QObject", "Ok"), QMessageBox::RejectRole}},
                     0,
                     0,
                     nullptr});
            }
        }
    }

    // What the start-up read ahead served this open only.
    kvLibraryPrefetch::discard();
    startSilentUpdateCheck();
}

void KorvaneDesktop::readAppSettings()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("MainWindow"));
    const QPoint pos = settings.value(QStringLiteral("pos"), QPoint(DefaultX, DefaultY)).toPoint();
    const QSize size =
        settings.value(QStringLiteral("size"), QSize(DefaultWidth, DefaultHeight)).toSize();
    m_splitterLeft = settings.value(QStringLiteral("splitterLeft"), DefaultSplitterLeft).toInt();
    settings.endGroup();

    setBaseSize(DefaultWidth, DefaultHeight);
    setMinimumSize(MinimumWidth, MinimumHeight);
    // "pos" is the frame position writeAppSettings() stored: restoring it as the frame
    // position keeps the window where it was (placing the client area there would move it
    // down by the title bar at every start).
    const QSize client = size.expandedTo(QSize(MinimumWidth, MinimumHeight));
    QPoint frame = pos;
    if (!titleStripOnScreen(QRect(frame, client))) {
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect available = screen->availableGeometry();
            frame =
                available.topLeft() + QPoint(qMax(0, (available.width() - client.width()) / 2),
                                             qMax(0, (available.height() - client.height()) / 2));
        }
    }
    resize(client);
    move(frame);
    if (splitter)
        splitter->setSizes({m_splitterLeft, width() - m_splitterLeft});
}

void KorvaneDesktop::writeAppSettings()
{
    const QList<int> sizes = splitter ? splitter->sizes() : QList<int>();
    QSettings settings;
    settings.beginGroup(QStringLiteral("MainWindow"));
    settings.setValue(QStringLiteral("size"), size());
    settings.setValue(QStringLiteral("pos"), pos());
    settings.setValue(QStringLiteral("splitterLeft"),
                      sizes.isEmpty() ? m_splitterLeft : sizes.first());
    settings.endGroup();
}

void KorvaneDesktop::quitApplication()
{
    // Under way already (its question or the library's close still open), or done: Qt's own
    // close of the window as the application quits lands here again and changes nothing.
    if (m_quitStage != QuitStage::None)
        return;
    // A dialog that shows the library's values (Preferences under the update's dialog, say)
    // finishes first: what its OK stores lands before the library closes; and a menu, drag or
    // box whose loop runs returns first, since the close deletes the views it works on. A stop
    // has ended them all.
    if (m_stopQuit == StopQuit::None && !m_gate->isFree()) {
        m_gate->whenFree([this] { quitApplication(); });
        return;
    }
    // The quit's question and the close are an end of the library like any other: a device's
    // answer given meanwhile waits, and runs when the quit is called off.
    const kvLibraryGate::Hold hold(m_gate);
    m_quitStage = QuitStage::Running;
    // The self-update asks before it starts the installer; it is not asked twice. A stop signal
    // asks nothing: nobody may be there to answer.
    const bool confirmed = std::exchange(m_quitConfirmed, false) || m_stopQuit != StopQuit::None;
    if (!confirmed && !confirmQuitWhenBusy()) {
        // A stop signal that ended the question quits all the same, once its loop has returned.
        m_quitStage = QuitStage::None;
        return;
    }

    // Only a library the user closed is forgotten; one that could not be opened this time (held
    // by another program, say) is tried again at the next start.
    if (!libraryInfo.isOpen() && m_libraryClosedByUser)
        QSettings().remove(QStringLiteral("defaultlib"));
    writeAppSettings();
    // A running import is rolled back (the log stays on the device) before the library goes.
    // The user may keep the library open when its changes could not be saved: then the
    // window, the library and the device detection all stay as they are. A stop signal tries
    // again while another program holds the file, and otherwise ends without them.
    if (!endLibrary(LibraryEnd::Quit) && m_stopQuit != StopQuit::GivingUp) {
        m_quitStage = QuitStage::None;
        return;
    }
    if (m_deviceApi && m_deviceApi->isRunning())
        m_deviceApi->shutdown();
    // A layout or export still running is cancelled and waited for: its thread must not
    // outlive the window, and nothing of it is wanted any more.
    m_reports->shutdown();
    m_quitStage = QuitStage::Done;
    QCoreApplication::quit();
}

bool KorvaneDesktop::quitOnStopSignal(bool giveUpUnsaved)
{
    if (m_quitStage == QuitStage::None) {
        m_stopQuit = giveUpUnsaved ? StopQuit::GivingUp : StopQuit::Saving;
        quitApplication();
        if (m_quitStage == QuitStage::None && m_stopQuit == StopQuit::Saving) {
            // Not saved. Another program usually lets go of the library within seconds, and the
            // session's own kill bounds the wait: tried again until then. Any other failure
            // stays, however long the stop waits.
            if (heldByAnotherProgram(unsavedChangesError())) {
                tellStopWaits();
            } else {
                m_stopQuit = StopQuit::GivingUp;
                quitApplication();
            }
        }
        if (m_quitStage == QuitStage::Done)
            tellEndedWithoutEdits(unsavedChangesError().text());
        m_stopQuit = StopQuit::None;
    }
    return m_quitStage == QuitStage::Done;
}

void KorvaneDesktop::closeEvent(QCloseEvent *event)
{
    // The window goes only with the quit; Qt's own close of it as the application quits finds
    // the quit done.
    if (m_quitStage == QuitStage::None)
        quitApplication();
    event->setAccepted(m_quitStage == QuitStage::Done);
}

void KorvaneDesktop::setupMainProgress(const QString &message, const QString &id)
{
    m_progressView->setMessage(message, id);
    m_progressView->show();
}

void KorvaneDesktop::setupMainProgress(const QString &message)
{
    setupMainProgress(message, QString());
}

void KorvaneDesktop::disableLibraryMenu()
{
    newLibraryAction->setEnabled(false);
    openLibraryAction->setEnabled(false);
    closeLibraryAction->setEnabled(false);
}

void KorvaneDesktop::enableLibraryMenu()
{
    newLibraryAction->setEnabled(true);
    openLibraryAction->setEnabled(true);
    closeLibraryAction->setEnabled(libraryInfo.isOpen());
}
