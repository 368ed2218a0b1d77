#pragma once
// The update page of the Lumet firmware wizard: starts the transfer, shows its progress and
// reports the result. While the transfer runs the wizard's Finish button cannot be pressed.
#include <QByteArray>
#include <QElapsedTimer>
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
    // The update was started and has not ended: nothing may close the wizard now.
    bool isRunning() const { return busy; }
    // Data the unit's memory holds is erased when the user starts the update and the firmware
    // fits the unit, right before the transfer; not when the wizard ends before that.
    void setEraseFirst(bool erase) { eraseFirst = erase; }

public slots:
    void doUpdate();
    void updateDone();

private slots:
    void deviceLost();

private:
    // The unit's worker turns requests away while it pings the unit: a refused start is
    // tried again for this long before the user is told.
    static constexpr int StartRetryLimitMs = 2000;
    static constexpr int StartRetryIntervalMs = 100;

    void tryStart();
    void tryErase();
    void refuseStart(bool accepted);
    void stopListening();

    bool busy = false;
    Device_Api *api = nullptr;
    QByteArray firmware;
    QPushButton *startButton = nullptr;
    QProgressBar *progressBar = nullptr;
    QLabel *label = nullptr;
    QWidget *wizard = nullptr;
    bool completed = false;
    bool started = false;
    bool eraseFirst = false;
    // Erasing before the transfer; eraseTaken once the unit took the erase.
    bool erasing = false;
    bool eraseTaken = false;
    QElapsedTimer startTimer;
    QList<QMetaObject::Connection> connections;
};
