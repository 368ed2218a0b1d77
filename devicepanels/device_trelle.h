#pragma once
// The panel of the Trelle memory unit: its picture, the owner data of the open library, the
// versions of its software, of its two analyser modules and of its Trapola list, and the
// automatic update check option. From it the user imports the unit's log (asking before a
// repeated import; erased on the unit only once the import succeeded), writes a Trapola list,
// and checks for, downloads and writes updates, or writes an update file chosen on disk.
#include "devicepanels/kvupdatefilepanel.h"

class Device_Trelle : public kvUpdateFilePanel
{
    Q_OBJECT
public:
    Device_Trelle(kvImportRecords *importThread, Device_Api *api, QWidget *parent);
    ~Device_Trelle() override;

    QString manualUpdateFileFilter() const override;
    void startLogDataImport() override;

public Q_SLOTS:
    void progressImportStarted() override;
    void finishedInitializing() override;

    void action_importData();
    // Unpacks the downloaded archives and writes their files to the unit in list order.
    void writeUpdatesToTrelle(const QStringList &archives);
    void action_readData();
    // The unit reported a failed write.
    void updatingFailed();

protected:
    bool unitHasLog() const override;
    void refreshVersionInfo();
    void sendUpdateFile(const UpdateFile &file) override;
    void updatesWritten() override;

    void logImportEnded(bool succeeded) override;

private:
    void importLogData();
    void importFailed();
    // The repeat check on the log read from the unit, then its import (or not).
    void askBeforeRepeatedImport();

    QByteArray m_logData; // the log of the current import, whose checksum it stores
};
