#pragma once
// A simulated Trelle unit at the far end of its serial bridge: the controller's boot ROM
// (synchronisation, RAM upload, unlock, go) and, once started, the boot loader's text
// protocol over a flash memory of 64 KiB blocks. It sits behind a simulated bridge: bytes
// the host sends at another rate than the unit listens on are lost.
#include "support/simdevicemodel.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QtGlobal>
#include <functional>

class SimulatedTrelleUnit : public kvtest::SimDeviceModel
{
public:
    enum class State { BootRom, Loader, Unplugged };
    enum class Fault {
        Silence,    // the step gets no answer and is not carried out
        WrongReply, // the step gets "XERR" and is not carried out
        Unplug,     // the unit is pulled out at this step
        SlowReply,  // the step is carried out and answered 100 ms late (within a ping's 200 ms)
    };
    struct ListEntry
    {
        quint8 year = 0;
        quint8 version = 0;
        QByteArray letters; // three letters
    };

    SimulatedTrelleUnit();

    // What pulls the unit's bridge when a fault unplugs it; called without the unit's lock.
    void setUnplugHandler(std::function<void()> handler);

    void received(kvtest::SimBridge &bridge, const QByteArray &bytes) override;
    // Bytes the host wrote at hostBaud; returns the reply and its delay.
    QByteArray hostWrote(const QByteArray &bytes, int hostBaud, int *delayMs, bool *unplug);

    // Paced: the host's bytes take their line time before the unit sees them, and replies
    // go out at the line rate. Traffic counts both directions since the last reset.
    struct Traffic
    {
        double elapsedSeconds = 0; // from the first byte the host sent to now
        double wireSeconds = 0;    // what the bytes of both directions need on the line
        qint64 hostBytes = 0;
        qint64 unitBytes = 0;
    };
    void setPaced(bool paced);
    Traffic traffic() const;
    void resetTraffic();

    // Identity and the answers of the information queries.
    void setHardwareVersion(int version); // below 4: 2 MiB, else 4 MiB (flash is kept)
    void setSerialAnswer(const QByteArray &answer);
    void setRegionAnswer(const QByteArray &answer);
    void setSoftwareAnswer(const QByteArray &answer);

    // Power: a fresh unit answers its boot ROM; startLoader() is a unit whose loader runs.
    void powerOn();
    void startLoader();
    State state() const;
    int baudRate() const;

    // Faults: the occurrence-th step (1 = the next) whose text starts with prefix. A step's
    // text is the command line without CR LF, "?" for a ping or a sync, "<data>" for a
    // UU data line and "<sum>" for a checksum line.
    void addFault(Fault fault, const QByteArray &prefix, int occurrence = 1);
    // Runs action once, in the host's writing thread and without the unit's lock, when the
    // next step whose text starts with prefix has arrived, before its answer goes out: the
    // host's exchange is then certainly under way, however slow the machine.
    void onNextStep(const QByteArray &prefix, std::function<void()> action);
    void clearFaults(); // the step action too
    void setSilent(bool silent);
    void setListCommandDelay(int ms);

    // Flash, read and set directly (set bypasses the AND of programming).
    int memorySize() const;
    QByteArray flash() const;
    QByteArray block(int block) const;
    void setFlash(quint32 address, const QByteArray &bytes);
    void setUnitTable(const QList<QByteArray> &entries); // 16-byte entries
    void setUnitTableRaw(const QByteArray &header);
    void setListBlock(int block, const QByteArray &content);
    int eraseCount(int block) const;

    // What happened: every step text in order, and the RAM the boot ROM received.
    QList<QByteArray> steps() const;
    void clearSteps();
    QByteArray uploadedRam() const; // from 0x40000000
    int checksumCount() const;

    // A list file as the maker builds it: "KTL", a scrambled directory of the entries,
    // then filler up to size.
    static QByteArray listFile(const QList<ListEntry> &entries, qsizetype size,
                               const QByteArray &tag = "KTL");
    // A 16-byte unit table entry.
    static QByteArray unitEntry(quint8 type, const QByteArray &sevenBytes, const QByteArray &id);
    static QByteArray uuDecodeLine(const QByteArray &line, bool *ok);

private:
    struct Transfer
    {
        bool active = false;
        quint32 address = 0;
        qint64 remaining = 0;
        int lines = 0;
        quint64 sum = 0;
        bool expectChecksum = false;
        QByteArray pending;
        quint32 pendingAddress = 0;
    };

    void feed(char c, QByteArray &out);
    void processBootLine(const QByteArray &line, QByteArray &out);
    void processLoaderLine(const QByteArray &line, QByteArray &out);
    void processLoaderData(const QByteArray &line, QByteArray &out);
    bool takeFault(const QByteArray &step, QByteArray &out);
    void program(quint32 address, const QByteArray &bytes);

    mutable QMutex m_mutex;
    std::function<void()> m_unplug;
    bool m_unplugNow = false;
    QByteArray m_stepActionPrefix;
    std::function<void()> m_stepAction;
    std::function<void()> m_stepActionNow;
    int m_delayNow = 0;
    bool m_paced = false;
    QElapsedTimer m_trafficClock;
    Traffic m_traffic;

    State m_state = State::BootRom;
    int m_baud = 9600;
    int m_syncStage = 0; // boot ROM: 0 wait "?", 1 "Synchronized", 2 frequency, 3 commands
    bool m_echo = true;
    bool m_unlocked = false;
    bool m_silent = false;
    int m_cgDelay = 0;
    QByteArray m_line;
    Transfer m_transfer;
    QByteArray m_ram;
    int m_checksums = 0;

    int m_hardware = 3;
    QByteArray m_serial = "1.2.3.4.5.6.7.8";
    QByteArray m_region = "NL_ZRA";
    QByteArray m_software = "0.0.152";
    QByteArray m_flash;
    QMap<int, int> m_erases;
    QList<QByteArray> m_steps;
    struct FaultRule
    {
        Fault fault;
        QByteArray prefix;
        int countdown;
    };
    QList<FaultRule> m_faults;
};
