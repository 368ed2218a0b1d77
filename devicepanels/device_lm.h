#pragma once
// The panel of the LM display unit (the Lumet): the owner data of the open library, what the
// unit's memory holds, the versions of its components and the automatic update check option.
#include "devicepanels/device_base.h"

class kvloadsoundsktl;

class Device_Lm : public Device_Base
{
    Q_OBJECT
public:
    Device_Lm(kvImportRecords *importThread, Device_Api *api, QWidget *parent);
    ~Device_Lm() override;

    // "%1:%2" of the main unit's and the Lumet firmware's identifiers; ":" before
    // initialisation.
    QVariant deviceId() const override;
    QList<QAction *> deviceMenuActions() override;
    void checkForUpdatesOnConnect() override;
    QString manualUpdateFileFilter() const override;
    void manualUpdateFromFile(const QString &path) override;
    void startLogDataImport() override;

    // The text of a memory content code (FlashContent).
    static QString flashContentText(int code);

public Q_SLOTS:
    void progressImportStarted() override;
    void progressImportFinished() override;
    void finishedInitializing() override;
    void updateLibraryInfo(bool libraryOpen) override;
    void updateOptions() override;

protected:
    void updateButtons(bool allOff) override;
    void setFlashContent(int code);

    PageWidgets m_page;
    int m_contentCode = -1;
    kvloadsoundsktl *m_trapolaPicker = nullptr;
};
