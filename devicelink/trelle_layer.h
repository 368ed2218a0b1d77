#pragma once
// The worker thread of the Trelle unit. It brings the unit up through the controller's boot
// ROM (synchronise, upload and start the boot loader), then runs numbered actions over the
// loader's text protocol: poll, software update, list and module writes, log download.
#include "devicelink/componentrecord.h"
#include "devicelink/kvdeviceworker.h"

#include <QByteArray>
#include <QMutex>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>

class HexImage;
class QTimer;
class SerialIODevice;

class Trelle_Layer : public KvDeviceWorker
{
    Q_OBJECT
public:
    enum Action {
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
        // Leaving the loop is the stop flag of stopWorker(), not an action.
        // Erases the log blocks the last download holds whole.
        EraseLog = 13,
    };
    // The loader's slowest answer to the requests that may go unanswered in a poll or a
    // transfer: after one, the line must have been quiet this long before the next request.
    static constexpr int SlowestReplyMs = 1000;
    static inline const VersionTriple NewTrapolaVersion{0, 0, 152};

    explicit Trelle_Layer(SerialIODevice *port);
    ~Trelle_Layer() override;

    // Hands an action to the worker; false at once when another action is pending or
    // running. A request made while only a poll runs is taken and runs right after it.
    bool requestAction(int code);
    // Software update from Intel HEX text; see the .cpp for what is accepted.
    bool updateTrelleFirmware(const QByteArray &hexText, bool *accepted);
    // A speed-trap list, TU or RK module firmware or CAU data, by its first bytes.
    bool startFileUpdate(const QByteArray &data);
    // Downloads the log ring; erases nothing.
    bool requestLogDownload();
    // Erases exactly the blocks the last download read whole (the current block included);
    // false when there was no such download.
    bool requestLogErase();

    bool supportsNewTrapola() const;
    bool hasLogData() const { return m_logPresent; }
    int memoryKind() const { return m_memoryKind; }
    VersionTriple softwareVersion() const;
    QByteArray data() const;
    ComponentRecords components() const;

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
    void progress_sim_timer_TimeOut();

protected:
    bool isPoll(int code) const override;
    bool runAction(int code) override;
    void actionFailed(int code) override;

private:
    // Request primitives (worker thread).
    bool sendContains(const QByteArray &request, const QByteArray &expected, QByteArray *reply,
                      int timeoutMs);
    bool sendExact(const QByteArray &request, const QByteArray &reply, int timeoutMs, bool echo,
                   bool crlf);
    bool sendUntil(const QByteArray &request, const QByteArray &terminator, QByteArray *data,
                   int timeoutMs);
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
    bool actionPoll();
    bool actionSoftware();
    bool actionList();
    bool finishAction();
    bool actionModule(int first, int last);
    bool actionLog();
    bool actionEraseLog();
    bool actionWipe();
    bool actionReadBlocks();
    bool actionEraseStartBlock();
    bool actionWriteStartBlocks();
    void setData(const QByteArray &data);
    void emitProgress(int percent, int *last);

    std::atomic<bool> m_logPresent{false};
    SerialIODevice *const m_port;
    mutable QMutex m_dataMutex; // data, components, software version, downloaded blocks
    QByteArray m_data;
    // Ring blocks (0 to 5) the last completed log download read whole, in download order.
    QList<int> m_downloadedBlocks;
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
