#include "support/testdevicepanel.h"

#include <QAction>
#include <QFormLayout>
#include <QFrame>
#include <QVBoxLayout>

namespace kvtest {

// The constructor's own updateLibraryInfo(false) is wiped from libraryInfo, but its
// updateButtons(true) stays as the first entry of buttonRules.
TestDevicePanel::TestDevicePanel(kvImportRecords *importThread, Device_Api *api, QWidget *parent)
    : Device_Base(importThread, api, parent)
{
    QVBoxLayout *page = buildPage();
    QFrame *pane = addPane(page, "lmPane", "#f2f4f6");
    auto *form = new QFormLayout(pane);
    addOwnerRows(form, {"Make of vehicle", "Model of vehicle", "Licence plate", "Name of driver"});
    importAction = new QAction("Import log to database", this);
    connect(importAction, &QAction::triggered, this, &Device_Base::importLogData);
    updateButtons(true);
    updateLibraryInfo(false);
    libraryInfo.clear();
}

QList<QAction *> TestDevicePanel::deviceMenuActions()
{
    // The import action is enabled only while the panel is initialized and not busy, and this is
    // rechecked each time the menu is built.
    importAction->setEnabled(isInitialized() && !isBusy());
    return {importAction};
}

void TestDevicePanel::finishedInitializing()
{
    // Each completed initialization is counted and then recorded as updateButtons(false).
    setInitialized();
    ++initializations;
    updateButtons(false);
}

void TestDevicePanel::updateLibraryInfo(bool libraryOpen)
{
    libraryInfo << libraryOpen;
    showOwnerRows(libraryOpen);
}

void TestDevicePanel::progressImportStarted()
{
    Q_EMIT initProgress(QStringLiteral("Importing log data"), QString());
}

void TestDevicePanel::progressImportFinished()
{
    endOperation();
}

void TestDevicePanel::updateButtons(bool allOff)
{
    buttonRules << allOff;
}

} // namespace kvtest
