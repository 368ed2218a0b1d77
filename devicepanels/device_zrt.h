#pragma once
// The panel of the ZRT USB key: the owner data of the open library, the versions of the key's
// software components and its Trapola list, and the automatic update check option.
#include "devicepanels/device_base.h"

class kvloadktl;

class Device_ZRT : public Device_Base
{
    Q_OBJECT
public:
    Device_ZRT(kvImportRecords *importThread, Device_Api *api, QWidget *parent);
    ~Device_ZRT() override;

    QVariant deviceId() const override;
    QList<QAction *> deviceMenuActions() override;
    void checkForUpdatesOnConnect() override;
    QString manualUpdateFileFilter() const override;
    void manualUpdateFromFile(const QString &path) override;
    void startLogDataImport() override;

public Q_SLOTS:
    void progressImportStarted() override;
    void progressImportFinished() override;
    void finishedInitializing() override;
    void updateLibraryInfo(bool libraryOpen) override;
    void updateOptions() override;

protected:
    void updateButtons(bool allOff) override;

    PageWidgets m_page;
    kvloadktl *m_trapolaPicker = nullptr;
};
