#pragma once
// The panel of the ZRT USB key: the owner data of the open library, the versions of the key's
// software components and its Trapola list, and the automatic update check option. From it the
// user imports the key's mileage log (asking before a repeated import, and offering to rotate
// the log on the key once the import succeeded), writes a Trapola list, and checks for,
// downloads and writes updates, or writes an update file chosen on disk.
//
// The key handler syncs every byte it writes, which takes seconds for a large file: writes and
// the log rotation run off the GUI thread while the panel shows its progress.
#include "devicepanels/kvupdatefilepanel.h"

#include <QMetaObject>
#include <functional>

class Device_ZRT : public kvUpdateFilePanel
{
    Q_OBJECT
public:
    Device_ZRT(kvImportRecords *importThread, Device_Api *api, QWidget *parent);
    ~Device_ZRT() override;

    QString manualUpdateFileFilter() const override;
    void startLogDataImport() override;

public Q_SLOTS:
    void progressImportStarted() override;
    void finishedInitializing() override;

    // Unpacks the downloaded archives and writes their files to the key in list order.
    void writeUpdatesToDevice(const QStringList &archives);
    void writeUpdateDataToDevice(const QByteArray &data, const QString &fileName);
    void checkDuplicity();
    void duplicateImportMsgResult(int answer);
    void processMileageLogData();
    void clearAfterImportMsgResult(int answer);
    void finishAction();

protected:
    bool unitHasLog() const override;
    void sendUpdateFile(const UpdateFile &file) override;
    void logImportEnded(bool succeeded) override;

private:
    // Runs one key request off the GUI thread (Device_Api::runKeyRequest). An accepted request
    // (true) ends with its done(), which may come before or after the result; onDone then runs
    // once. A refused one ends the operation and onRefused gets the content check's verdict.
    void runKeyRequest(std::function<bool(bool *accepted)> request, std::function<void()> onDone,
                       std::function<void(bool accepted)> onRefused);
    void keyRequestEnded();
    void importFailed();
    // The repeat check on the log read from the key, then its import (or not).
    void askBeforeRepeatedImport();

    QByteArray m_logData;

    quint64 m_keyRequest = 0;
    bool m_keyResultSeen = false;
    bool m_keyDoneSeen = false;
    std::function<void()> m_keyOnDone;
    QMetaObject::Connection m_keyDoneConnection;
};
