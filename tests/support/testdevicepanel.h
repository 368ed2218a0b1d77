#pragma once
// A small device panel for tests of the window and of the panel base: it records what the
// window asks of it, lets the test choose its identity, busy state and filter, and opens the
// base's operation and request helpers to the test.
#include "devicepanels/device_base.h"

#include <QList>
#include <QStringList>

namespace kvtest {

class TestDevicePanel : public Device_Base
{
    Q_OBJECT
public:
    TestDevicePanel(kvImportRecords *importThread, Device_Api *api, QWidget *parent);

    QVariant deviceId() const override { return id; }
    QList<QAction *> deviceMenuActions() override;
    void checkForUpdatesOnConnect() override { ++updateChecks; }
    QString manualUpdateFileFilter() const override { return fileFilter; }
    void manualUpdateFromFile(const QString &path) override { manualUpdatePaths << path; }
    void startLogDataImport() override { ++importStarts; }

    using Device_Base::beginOperation;
    using Device_Base::endOperation;
    using Device_Base::extractedFiles;
    using Device_Base::requestDevice;
    using Device_Base::requestPending;
    using Device_Base::RequestResult;
    using Device_Base::retryUnlessAccepted;
    using Device_Base::setBusy;
    using Device_Base::writeRequestResult;

    // What the test sets.
    QString id;
    QString fileFilter = QStringLiteral("*.kvsu *.tlx");

    // What the window (or the base) did to the panel, in order.
    int initializations = 0;
    int updateChecks = 0;
    int importStarts = 0;
    int optionUpdates = 0;
    QList<bool> libraryInfo; // arguments of updateLibraryInfo
    QList<bool> buttonRules; // arguments of updateButtons
    QStringList manualUpdatePaths;
    QAction *importAction = nullptr;

public Q_SLOTS:
    void finishedInitializing() override;
    void updateLibraryInfo(bool libraryOpen) override;
    void updateOptions() override { ++optionUpdates; }
    void progressImportStarted() override;
    void progressImportFinished() override;

protected:
    void updateButtons(bool allOff) override;
};

} // namespace kvtest
