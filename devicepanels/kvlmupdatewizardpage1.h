#pragma once
// The update page of the Lumet firmware wizard: starts the transfer, shows its progress and
// reports the result. While the transfer runs the wizard's Finish button cannot be pressed.
#include <QByteArray>
#include <QWizardPage>

class Device_Api;
class QLabel;
class QProgressBar;
class QPushButton;

class kvLmUpdateWizardPage1 : public QWizardPage
{
    Q_OBJECT
public:
    kvLmUpdateWizardPage1(Device_Api *api, const QByteArray &firmware, QWidget *wizard);

    bool isComplete() const override;
    // The unit confirmed the new firmware (it restarts now).
    bool updateCompleted() const { return completed; }

public slots:
    void doUpdate();
    void updateDone();

private slots:
    void deviceLost();

private:
    void stopListening();

    bool busy = false;
    Device_Api *api = nullptr;
    QByteArray firmware;
    QPushButton *startButton = nullptr;
    QProgressBar *progressBar = nullptr;
    QLabel *label = nullptr;
    QWidget *wizard = nullptr;
    bool completed = false;
    QList<QMetaObject::Connection> connections;
};
