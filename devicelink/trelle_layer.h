#pragma once
// The worker thread of the Trelle unit. It brings the unit up through the controller's boot
// ROM (synchronise, upload and start the boot loader), then runs numbered actions over the
// loader's text protocol: poll, software update, list and module writes, log download.
#include "devicelink/componentrecord.h"

#include <QByteArray>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QWaitCondition>
#include <atomic>
#include <functional>
#include <memory>

class HexImage;
class QTimer;
class SerialIODevice;

class Trelle_Layer : public QThread
{
    Q_OBJECT
public:
    enum Action {
        NoAction = 0,
        Poll = 1,
        WriteSoftware = 2,
        WriteList = 3,
        WriteTu = 4,
        WriteRk = 5,
        WriteCau = 6,
        DownloadLog = 7,
        Wipe = 8,
        ReadBlocks = 9,
        EraseStartBlock = 10,
        WriteStartBlocks = 11,
        Stop = 12,
    };
    static constexpr int StopLimitMs = 5000;
    static inline const VersionTriple NewTrapolaVersion{0, 0, 152};

    explicit Trelle_Layer(SerialIODevice *port);
    ~Trelle_Layer() override;

    void setEnabled(bool enabled);
    // Hands an action to the worker; false at once when another action is pending or
    // running. A request made while only a poll runs is taken and runs right after it.
    bool requestAction(int code);
    // Software update from Intel HEX text; see the .cpp for what is accepted.
    bool updateTrelleFirmware(const QByteArray &hexText, bool *accepted);
    // A speed-trap list, TU or RK module firmware or CAU data, by its first bytes.
    bool startFileUpdate(const QByteArray &data);
    bool requestLogDownload();

    bool supportsNewTrapola() const;
    bool isBusy() const { return m_busy; }
    bool isFound() const { return m_found; }
    bool hasLogData() const { return m_logPresent; }
    int memoryKind() const { return m_memoryKind; }
    VersionTriple softwareVersion() const;
    QByteArray data() const;
    ComponentRecords components() const;

    // Lets a running action end (bounded), then ends the thread; never terminates it.
    void stopWorker();

Q_SIGNALS:
    void initBegin();
    void initReady();
    void trelleError();
    void trelleFound();
    void trelleProgress(int percent);
    void trelleDone();
    void updateError();
    void pollDone();
    void startProgressSim();
    void stopProgressSim();

public Q_SLOTS:
    void poll();
    void processDataReady();
    void progress_sim_timer_TimeOut();

protected:
    void run() override;

private:
    // Request primitives (worker thread).
    enum class Check { More, Done, Fail };
    bool transact(const QByteArray &request, int timeoutMs,
                  const std::function<Check(const QByteArray &)> &check);
    bool sendContains(const QByteArray &request, const QByteArray &expected, QByteArray *reply,
                      int timeoutMs);
    bool sendExact(const QByteArray &request, const QByteArray &reply, int timeoutMs, bool echo,
                   bool crlf);
    bool sendUntil(const QByteArray &request, const QByteArray &terminator, QByteArray *data,
                   int timeoutMs);
    bool writeRaw(const QByteArray &bytes);
    QByteArray drainPort();
    bool portUsable();
    bool writePort(const QByteArray &bytes);
    bool setBaud(int index);

    // Boot.
    bool ispSync();
    bool uploadBootLoader(int progressMaximum);
    bool loaderPing();
    bool loaderConnect();
    void loadBootLoaderImage();

    // Loader commands and composite operations.
    bool loaderMark(bool start);
    bool loaderErase(quint32 address);
    bool loaderWrite(quint32 address, const QByteArray &data, int progressBase, int progressSpan,
                     bool eraseFirst);
    bool loaderRead(quint32 address, quint32 length, QByteArray *out, int progressBase,
                    int progressSpan);
    bool loaderQuery(const QByteArray &request, const QByteArray &terminator, QByteArray *answer);
    bool readTrelleInfo();
    bool checkLogPresent();
    bool readDatabaseDirectory(ComponentRecords *list);
    bool writeBlocks(int first, int last, const QByteArray &data);
    bool readBlocks(int first, int last, QByteArray *out);
    quint32 memoryCapacity() const;
    bool isBlank(quint32 address, int length, bool *blank);

    // Actions.
    bool runAction(int code);
    bool actionPoll();
    bool actionSoftware();
    bool actionList();
    bool finishAction();
    bool actionModule(int first, int last);
    bool actionLog();
    bool actionWipe();
    bool actionReadBlocks();
    bool actionEraseStartBlock();
    bool actionWriteStartBlocks();
    bool takeAction(int code, const std::function<void()> &prepare);
    void setData(const QByteArray &data);
    void emitProgress(int percent, int *last);

    std::atomic<int> m_action{NoAction};
    int m_nextAction = NoAction; // guarded by the request mutex
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_found{false};
    std::atomic<bool> m_waiting{false};
    std::atomic<bool> m_logPresent{false};
    std::atomic<bool> m_enabled{false};
    std::atomic<bool> m_stopping{false};
    QMutex m_requestMutex;
    QMutex m_replyMutex;
    QWaitCondition m_replyCondition;
    bool m_replyArrived = false; // guarded by the reply mutex
    QMutex m_wakeMutex;
    QWaitCondition m_wakeCondition;
    SerialIODevice *m_port;
    // Recursive: a write that finds the link lost closes the port within the same call.
    QRecursiveMutex m_ioMutex;
    bool m_portClosed = true;   // guarded by the I/O mutex
    mutable QMutex m_dataMutex; // data, components, software version
    QByteArray m_data;
    std::unique_ptr<HexImage> m_loaderImage;
    std::unique_ptr<HexImage> m_softwareImage;
    ComponentRecords m_components;
    int m_startBlock = 0;
    int m_blockCount = 1;
    std::atomic<int> m_memoryKind{0};
    VersionTriple m_softwareVersion;
    std::atomic<int> m_simulatedProgress{0};
    std::atomic<int> m_simulationLimit{0};
    QPointer<QTimer> m_simulationTimer;
};
