#pragma once
// The worker thread that speaks to the LM display unit over its serial port: detection,
// greeting, keep-alive, memory geometry, bank contents and component table, and the long
// memory and firmware actions that Device_Api hands it as numbered action codes.
#include "devicelink/componentrecord.h"
#include "devicelink/kvdeviceworker.h"

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <atomic>
#include <memory>

class QIODevice;
class Kv_DeviceProtocolStack;

class LM_Layer : public KvDeviceWorker
{
    Q_OBJECT
public:
    enum Action {
        DetectAction = 1,
        PingAction = 2,
        UploadAction = 3,
        ReadBanksAction = 4,
        ReadHeaderAction = 5,
        EraseAction = 6,
        FirmwareAction = 8,
    };

    // Unit commands.
    enum Command : quint8 {
        CmdScreenSetup = 11,
        CmdPing = 12,
        CmdText = 15,
        CmdRelease = 16,
        CmdScreenClear = 19,
        CmdScreenMode = 45,
        CmdWrite = 51,
        CmdRead = 52,
        CmdErase = 53,
        CmdGeometry = 54,
        CmdBankContent = 56,
        CmdFirmwareVersion = 203,
        CmdHardwareVersion = 204,
        CmdIdentity = 206,
        CmdRefused = 207,
        CmdTypeByte = 208,
        CmdScreenOn = 209,
        CmdLoaderOld = 217,
        CmdLoaderNew = 233,
    };

    // Bank offsets travel as 16 bits, so only 64 KiB banks can be addressed whole.
    static constexpr quint8 SupportedSizeExponent = 16;
    static constexpr int BlockSize = 1024;
    static constexpr int BlocksPerBank = 64;
    static constexpr int MaxWriteChunk = 80;
    // A loader line is sent at most this many times before the update is given up.
    static constexpr int MaxLineSends = 8;
    // The unit's slowest reply (erase, loader start): after an unanswered request the line
    // must have been quiet this long before the next one.
    static constexpr int SlowestReplyMs = 1000;

    struct ScreenLine
    {
        int x = 0;
        int y = 0;
        QString text;
        bool operator==(const ScreenLine &) const = default;
    };

    explicit LM_Layer(QIODevice *port);
    ~LM_Layer() override;

    void setGreeting(const QString &greeting);

    // Requests: false when refused (always while another action is pending).
    bool requestErase();
    bool requestReadBanks();
    bool requestReadHeader(int size);
    bool startDataUpload(const QByteArray &data);
    bool startFirmwareUpdate(const QByteArray &text, bool *accepted);
    // The firmware text is one this unit's generation takes (its tag line and the trailer).
    bool firmwareFits(const QByteArray &text) const;

    int flashContent() const;
    bool isInitialised() const { return m_initialised; }
    bool supportsNewTrapola() const;
    QByteArray data() const;
    ComponentRecords componentRecords() const;
    QByteArray bankTable() const;

    // The greeting as screen lines of the 128 x 64 pixel screen (6 x 8 pixel characters).
    static QList<ScreenLine> layoutGreetingLines(const QString &greeting);
    // One loader record line as the bytes sent to the unit.
    static QByteArray loaderRecordBytes(const QByteArray &line);

public Q_SLOTS:
    void poll_LM_Connected();

Q_SIGNALS:
    void displayFound();
    void displayError();
    void dataProgress(int percent);
    void initBegin();
    void initReady(int content);
    void ready();

protected:
    bool isPoll(int code) const override;
    bool runAction(int code) override;
    void actionFailed(int code) override;
    // Releases the unit's screen.
    void finalWords() override;
    // The port closed (also on link loss): the unit counts as gone.
    void portClosed() override;

private:
    bool request(int action, const QByteArray *data = nullptr);

    // minReplyPayload: the fewest payload bytes the answer can have.
    bool lmExchange(quint8 cmd, const QByteArray &payload, QByteArray *reply, int timeoutMs,
                    int minReplyPayload = 0);
    bool lmRawExchange(const QByteArray &bytes, QByteArray *expectedOrReply, int timeoutMs,
                       int minLength);
    void send(quint8 cmd, const QByteArray &payload = {}, int timeoutMs = 200);

    bool detectUnit();
    bool pingUnit();
    void layoutGreeting();
    bool initUnit();
    bool bankContent(int bank, int *code);
    bool readUnitInfo();
    bool readChunk(int bank, int offset, int length, QByteArray *out);
    bool writeChunk(int bank, int offset, const QByteArray &data);
    bool eraseBanks();
    bool readBanks();
    bool readHeader(int size);
    bool writeBanks();
    bool runFirmwareLoader();
    bool loaderHandshake();
    void forgetUnit();
    int firstUsedBank() const;

    std::unique_ptr<Kv_DeviceProtocolStack> m_stack;
    QByteArray m_data;
    QByteArray m_bankTable;
    QString m_greeting;
    int m_headerSize = 0;
    quint8 m_firstBank = 0;
    quint8 m_lastBank = 0;
    quint8 m_sizeExponent = 0;
    quint8 m_readChunkSize = 0;
    quint32 m_bankSize = 0;
    std::atomic<bool> m_initialised{false};
    int m_pingFailures = 0;
    std::atomic<int> m_generation3{0};
    std::atomic<int> m_newLoader{0};
    ComponentRecords m_components;
    VersionTriple m_mainUnitVersion;
    // Guards the data buffer, bank table, component list and version read by other threads.
    mutable QMutex m_stateMutex;
};
