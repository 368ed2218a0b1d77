#pragma once
// The only object through which the rest of the system talks to a device. Its thread owns
// the two serial ports and the serial workers; once a second it looks for a device, keeps
// the type of the one that is connected, relays the workers' results and offers the facade.
//
// Each unit (LM, Trelle, ZRT) keeps its state in its own struct and its code in its own file
// (device_api_lm.cpp, device_api_trelle.cpp, device_api_zrt.cpp), reached from here through
// the per-unit hooks below.
#include "devicelink/bridgebackend.h"
#include "devicelink/componentrecord.h"

#include <QByteArray>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

class KvFTD_Layer;
class VolumeSource;

class Device_Api : public QThread
{
    Q_OBJECT
public:
    enum DeviceType { NoDevice = 0, LmDevice = 1, TrelleDevice = 2, ZrtDevice = 3 };

    // The product's detection tick; tests may set a shorter one (setTickInterval).
    static constexpr int TickIntervalMs = 1000;
    // Longest a serial worker may take to stop.
    static constexpr int WorkerStopLimitMs = 5000;
    static inline const QString LmPortDescription = QStringLiteral("Korvane PC interface");
    static inline const QString TrellePortDescription = QStringLiteral("Korvane Trelle interface");

    // The bridge backend is the caller's choice; the default is the libftdi1 backend.
    explicit Device_Api(QObject *parent = nullptr, std::shared_ptr<BridgeBackend> backend = {});
    ~Device_Api() override;

    void setLmText(const QString &text);
    // The detection tick's interval; takes effect when the thread starts.
    void setTickInterval(int ms) { m_tickIntervalMs = ms; }
    int tickInterval() const { return m_tickIntervalMs; }
    // Detection ticks that have run to their end (skipped ones not counted).
    quint64 tickCount() const { return m_ticks; }
    // Ends the thread's event loop and waits, without a time limit, for run() to stop its
    // workers and ports and for a key request that is running (see runKeyRequest). The thread
    // is never left running: destroying it then would abort the program.
    void shutdown();

    int deviceType() const { return m_currentType; }

    // Facade: direct calls, each returns at once.
    QByteArray lastReadData() const;
    bool isBusy() const;
    bool supportsNewTrapola() const;
    ComponentRecords componentRecords() const;

    bool updateTrelleFirmware(const QByteArray &hexText, bool *accepted);
    // Downloads the log; nothing is erased until eraseTrelleLog() after the import.
    bool readTrelleLog();
    // Erases exactly the log blocks the last readTrelleLog() downloaded whole; false when
    // there was no such download. Completion is done().
    bool eraseTrelleLog();
    bool trelleHasLogData() const;
    bool writeTrelleUpdate(const QByteArray &data, const QString &fileName, bool *accepted);

    bool eraseLm();
    int lmFlashContent() const;
    bool readLmBanks();
    bool readLmHeader(int size);
    bool updateLmFirmware(const QByteArray &text, bool *accepted);
    // The check updateLmFirmware makes of the text, without starting anything.
    bool lmFirmwareFits(const QByteArray &text) const;
    bool writeLmUpdate(const QByteArray &data, const QString &fileName, bool *accepted);

    // ZRT key: the volumes are the caller's choice too (default: the system's mounted
    // volumes); set before start(). Takes ownership.
    void setVolumeSource(VolumeSource *source);
    bool writeZrtUpdate(const QByteArray &data, const QString &fileName, bool *accepted);
    bool readZrtMileageLog();
    bool zrtHasMileageLog() const;
    bool clearZrtMileageLog();
    // Runs a key request (an update write or the log rotation, each syncing every byte, which
    // takes seconds on a slow key) in a thread of the device link, one request at a time in
    // order; then finished runs in this object's thread (the GUI thread, like context) unless
    // context is gone by then. shutdown() and the destructor wait for the requests, so nothing
    // they use goes while they run.
    void runKeyRequest(std::function<void()> request, QObject *context,
                       std::function<void()> finished);

Q_SIGNALS:
    void done();
    void dataProgress(int percent);
    void initStart();
    void initDone();
    void interfaceConnected(int port);
    void interfaceDisconnected(int port);
    void deviceConnected(int type);
    void deviceDisconnected();
    void updateError();

public Q_SLOTS:
    void process_checkTimeOut();
    void process_LMInterfaceConnected();
    void process_TrelleInterfaceConnected();
    void process_LMInterfaceDisconnected();
    void process_TrelleInterfaceDisconnected();
    void process_LMDetected();
    void process_TrelleDetected();
    void process_ZRTDetected();
    void process_DeviceDisconnected();
    // A serial worker lost its unit: only that unit's session ends.
    void process_LMError();
    void process_TrelleError();
    // A serial unit's initialisation ended: announced only for the current device.
    void process_LMInitReady();
    void process_TrelleInitReady();

protected:
    void run() override;

private:
    // Changes the type from 0 to the found device in one step; false when another device
    // is already current.
    bool claim(DeviceType type);
    // Back to no device with both serial workers enabled; false when type was not current.
    bool release(DeviceType type);
    void enableSerialWorkers();

    // Per-unit hooks, defined in the unit's own file. *Init() makes the unit's state in the
    // constructor; the serial workers are created, wired, stopped and destroyed inside
    // run(); the key handler is created by zrtCreate() in the constructor.
    struct LmUnit;
    struct TrelleUnit;
    struct ZrtUnit;
    struct UnitDeleter
    {
        void operator()(LmUnit *unit) const;
        void operator()(TrelleUnit *unit) const;
        void operator()(ZrtUnit *unit) const;
    };

    void lmInit();
    void lmCreate(KvFTD_Layer *port);
    void lmConnect();
    void lmPoll();
    void lmSetEnabled(bool enabled);
    void lmStop();
    void lmDestroy();
    bool lmIsBusy() const;
    QByteArray lmLastReadData() const;
    bool lmSupportsNewTrapola() const;
    ComponentRecords lmComponentRecords() const;

    void trelleInit();
    void trelleCreate(KvFTD_Layer *port);
    void trelleConnect();
    void trellePoll();
    void trelleSetEnabled(bool enabled);
    void trelleStop();
    void trelleDestroy();
    bool trelleIsBusy() const;
    QByteArray trelleLastReadData() const;
    bool trelleSupportsNewTrapola() const;
    ComponentRecords trelleComponentRecords() const;

    void zrtCreate();
    void zrtConnect();
    void zrtScanDrives();
    QByteArray zrtLastReadData() const;
    ComponentRecords zrtComponentRecords() const;
    // A key still present when a serial unit's session ends is announced again.
    void zrtAnnounceKey();
    void zrtInitDone();
    void zrtStickDisconnected();
    void zrtWaitForRequests();

    std::unique_ptr<TrelleUnit, UnitDeleter> m_trelle;
    std::unique_ptr<LmUnit, UnitDeleter> m_lm;
    std::unique_ptr<ZrtUnit, UnitDeleter> m_zrt;
    QPointer<KvFTD_Layer> m_trellePort;
    QPointer<KvFTD_Layer> m_lmPort;
    QString m_greeting;
    int m_tickIntervalMs = TickIntervalMs;
    std::atomic<int> m_currentType{NoDevice};
    // Whether the key announced last began a session. The layer announces a key (detected,
    // then initialised) under its own lock, so the two never interleave with another
    // announcement.
    std::atomic<bool> m_zrtClaimed{false};
    QMutex m_tickMutex;
    std::atomic<quint64> m_ticks{0};
    const std::shared_ptr<BridgeBackend> m_backend;
};
