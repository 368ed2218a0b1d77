#pragma once
// A simulated LM display unit: the far end of the "Korvane PC interface" bridge. It answers
// the framed commands of the LM protocol, keeps memory banks and a component table in bank 0,
// runs the raw firmware loader, and records what the host showed and asked.
//
// It knows nothing of the product's code: frames are decoded and built here from the protocol
// description alone. Plugged into the simulated bridge backend it answers on the bridge (paced
// at the line rate when asked); fed through hostWrote() it answers through the reply sink.
// Thread-safe: any thread may configure, inspect or feed it.
#include "support/simdevicemodel.h"
#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>

#include <functional>

namespace kvtest {

class SimulatedLmUnit : public SimDeviceModel
{
public:
    static constexpr quint8 HostAddress = 0x01;
    static constexpr quint8 UnitAddress = 0x66;

    struct GreetingLine
    {
        int x = 0;
        int y = 0;
        QString text;
        bool operator==(const GreetingLine &) const = default;
    };

    // One entry of the component table in bank 0 (table layout).
    struct Component
    {
        quint8 type = 0;
        quint8 bytes[7] = {}; // hardware major, minor, version major, minor, build, two more
        quint8 id[8] = {};
    };

    SimulatedLmUnit();

    // Where replies go (the bridge's receive queue) and what pulls the plug. A sink that
    // takes a delay gets delayed replies with their delay; the other gets them at once.
    void setReplySink(std::function<void(const QByteArray &)> sink);
    void setReplySink(std::function<void(const QByteArray &, int delayMs)> sink);
    void setUnplugHook(std::function<void()> unplug);

    // Bytes the host wrote, one write call at a time.
    void hostWrote(const QByteArray &bytes);
    // The same, arriving over a simulated bridge; replies are queued on the bridge.
    void received(SimBridge &bridge, const QByteArray &bytes) override;
    // Replies paced at the line rate; with requestTime, each request also takes its own wire
    // time before the answer starts.
    void setPacing(bool paced, bool requestTime = false);

    // Geometry answered to command 54; the memory is laid out anew (all banks erased).
    void setGeometry(quint8 firstBank, quint8 lastBank, quint8 sizeExponent, quint8 readChunk);
    int lastBank() const;
    int bankSize() const;
    // Puts data at the start of a bank (the rest of the bank is left as it was).
    void setBankData(int bank, const QByteArray &data);
    QByteArray bankData(int bank) const;
    bool bankErased(int bank) const;
    // Fills banks first..last with a mileage-log-like pattern without zero bytes.
    void fillBanks(int first, int last, quint8 seed = 1);

    void setFirmwareVersion(quint8 major, quint8 minor, quint8 build);
    void setHardwareVersion(quint8 major, quint8 minor);
    void setIdentity(const QByteArray &id8);
    void setTypeByte(quint8 byte);
    // Writes the table layout ("DEV" header) into bank 0.
    void setComponentTable(const QList<Component> &components);
    // Writes 32-byte entries of the older layout into bank 0.
    void setLegacyComponentTable(const QList<Component> &components, quint8 typeSpecific = 0);

    // Switches.
    void setSilent(bool silent);               // answers nothing at all
    void setAcceptsHost(bool accepts);         // command 12 answers bit 7 clear
    void setRefused(quint8 cmd, bool refused); // answers the command with a refusal
    void setCorruptChecks(int frames);         // next n reply frames get a bad check byte (-1: all)
    void unplugOn(quint8 cmd, int occurrence); // pulls the plug at the nth such command
    void deferReplyTo(quint8 cmd);             // holds the next such reply until the next request
    // The nth such command (from now) is answered delayMs late.
    void delayReply(quint8 cmd, int occurrence, int delayMs);
    // Reply frames carry this command byte instead of the request's (-1: the request's).
    void setReplyCommand(int cmd);
    // Runs (in the writer's thread, without the unit's lock) when the nth such command
    // (from now) arrives, before it is answered.
    void onCommand(quint8 cmd, int occurrence, std::function<void()> hook);
    void setReplyPayload(quint8 cmd, const QByteArray &payload); // overrides the reply once set
    void setLoaderNaks(int records);          // answers the first n records without "ACK"
    void setLoaderReboots(bool reboots);      // false: never answers "REBO"
    void setLoaderSilent(bool silent);        // the loader answers nothing
    void setLoaderRecordsSilent(bool silent); // the loader answers handshakes, no records
    void setLoaderReplyDelay(int ms);         // the loader answers records this much late
    void unplugOnLoaderRecord(int occurrence);
    void setFirmwareAfterReboot(quint8 major, quint8 minor, quint8 build);
    // The unit is switched off and on: it leaves the firmware loader and starts afresh.
    void restart();

    // What happened.
    QList<quint8> commands() const; // every framed command received, in order
    int commandCount(quint8 cmd) const;
    QList<QByteArray> requestPayloads(quint8 cmd) const;
    QList<GreetingLine> greeting() const; // the lines of the last greeting drawn
    bool inLoader() const;
    QList<QByteArray> loaderRecords() const;
    int handshakes() const;
    int reboots() const;
    void clearLog();

    // The record that ends a loader text: the unit restarts when it has taken it.
    static QByteArray endRecord() { return QByteArray::fromHex("00000001FF"); }

private:
    struct Out
    {
        QList<QByteArray> replies;
        QList<int> delays;
        bool unplug = false;
        QList<std::function<void()>> hooks;
        void add(const QByteArray &reply, int delayMs = 0)
        {
            replies.append(reply);
            delays.append(delayMs);
        }
    };
    void process(const QByteArray &bytes, const std::function<void(const QByteArray &, int)> &sink);
    void takeFrameBytes(const QByteArray &bytes, Out &out);
    void handleFrame(quint8 cmd, const QByteArray &payload, Out &out);
    void handleLoader(const QByteArray &bytes, Out &out);
    QByteArray answer(quint8 cmd, const QByteArray &payload);
    QByteArray frame(quint8 cmd, const QByteArray &payload);
    QByteArray &bank(int bank);
    bool isErased(int bank) const;
    int sizeOfBank() const;

    mutable QMutex m_mutex;
    std::function<void(const QByteArray &, int)> m_sink;
    std::function<void()> m_unplug;

    // Receiver of host frames.
    QByteArray m_rx;

    quint8 m_firstBank = 0;
    quint8 m_lastBank = 7;
    quint8 m_sizeExponent = 16;
    quint8 m_readChunk = 240;
    QList<QByteArray> m_banks;

    quint8 m_fw[3] = {2, 1, 12};
    quint8 m_fwAfterReboot[3] = {0, 0, 0};
    bool m_fwAfterRebootSet = false;
    quint8 m_hw[2] = {1, 3};
    QByteArray m_id = QByteArray::fromHex("0102030405060708");
    quint8 m_typeByte = 5;

    bool m_paced = false;
    bool m_requestTime = false;
    bool m_silent = false;
    bool m_acceptsHost = true;
    QList<quint8> m_refused;
    int m_corrupt = 0;
    quint8 m_unplugCmd = 0;
    int m_unplugAt = 0;
    int m_unplugSeen = 0;
    int m_deferCmd = -1;
    QByteArray m_deferred;
    QList<QPair<quint8, QByteArray>> m_overrides;
    struct Trigger
    {
        quint8 cmd = 0;
        int remaining = 0;
        int delayMs = 0;
        std::function<void()> hook;
    };
    QList<Trigger> m_delays;
    QList<Trigger> m_hooks;
    int m_replyCommand = -1;
    bool m_recordsSilent = false;
    int m_loaderDelayMs = 0;

    bool m_loader = false;
    int m_loaderNaks = 0;
    bool m_loaderReboots = true;
    bool m_loaderSilent = false;
    int m_loaderUnplugAt = 0;

    QList<quint8> m_commands;
    QList<QPair<quint8, QByteArray>> m_requests;
    QList<GreetingLine> m_greeting;
    bool m_greetingDone = true;
    QList<QByteArray> m_records;
    int m_handshakes = 0;
    int m_reboots = 0;
};

} // namespace kvtest
