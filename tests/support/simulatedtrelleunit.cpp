/*
 * Simulates a serial device for tests. Bytes arriving through a simulated bridge are first
 * filtered by rate, silence and plug state, then fed one character at a time into a line
 * assembler. Each line goes either to the boot ROM dialogue (sync, echo, baud change, RAM upload
 * in checksummed UU-encoded groups, unlock, go) or to the loader's commands over a flash image.
 * All mutable state sits behind one mutex: hostWrote holds it for the whole exchange, while
 * received releases it before running step actions, the unplug handler or the bridge reply. Fault
 * rules and a one-shot step action match on each step's text, and the unit records steps, erase
 * counts and checksums for inspection.
 */
#include "support/simulatedtrelleunit.h"

#include "devicelink/trelleprotocol.h"

#include "support/simbridgebackend.h"

#include <QMutexLocker>
#include <chrono>
#include <thread>
#include <utility>

namespace {
// The boot ROM's upload window: a W command must fit between RamBase and RamBase + RamSize, and
// m_ram holds bytes at offsets from RamBase.
constexpr quint32 RamBase = 0x40000000;
constexpr quint32 RamSize = 0x10000;
// Size of one flash block for erase, read-back and the table helpers; a 2 MiB flash has 32 blocks.
constexpr quint32 Block = 0x10000;
} // namespace

SimulatedTrelleUnit::SimulatedTrelleUnit()
{
    // Starts as 2 MiB of erased flash (every byte 0xFF), which matches the default hardware
    // version 3.
    m_flash = QByteArray(qsizetype(2 * 1024 * 1024), char(0xFF));
}

void SimulatedTrelleUnit::setUnplugHandler(std::function<void()> handler)
{
    QMutexLocker lock(&m_mutex);
    m_unplug = std::move(handler);
}

// Traffic counts and the pacing flag are read under the lock. The lock is released before the
// spin, the step action, the unplug handler and the bridge reply, so those callbacks can take it
// again without blocking on a lock this thread still holds.
void SimulatedTrelleUnit::received(kvtest::SimBridge &bridge, const QByteArray &bytes)
{
    const int baud = bridge.baudRate();
    bool paced = false;
    {
        QMutexLocker lock(&m_mutex);
        paced = m_paced;
        if (!m_trafficClock.isValid())
            m_trafficClock.start();
        if (baud > 0) {
            m_traffic.hostBytes += bytes.size();
            // Ten bit times per byte at the bridge's rate: 20 bytes at 9600 baud add 20 * 10 /
            // 9600 ≈ 0.0208 s.
            m_traffic.wireSeconds += bytes.size() * 10.0 / baud;
        }
    }
    if (paced && baud > 0) {
        // The bytes need their time on the line before the unit has them. A sleep would
        // overshoot by more than a short request lasts, so the wait spins.
        const auto until = std::chrono::steady_clock::now() +
                           std::chrono::microseconds(qint64(bytes.size()) * 10'000'000 / baud);
        // The same ten bits per byte in microseconds: 20 bytes at 9600 baud wait 20 * 10,000,000 /
        // 9600 = 20833 µs.
        while (std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
    }
    int delay = 0;
    bool unplug = false;
    // Runs the protocol under the lock and hands back the reply, any delay a SlowReply or cg step
    // asked for, and whether a fault pulled the plug.
    const QByteArray out = hostWrote(bytes, baud, &delay, &unplug);
    std::function<void()> action;
    {
        QMutexLocker lock(&m_mutex);
        // Taken out with exchange, so a triggered action runs once even if later steps match
        // again.
        action = std::exchange(m_stepActionNow, {});
    }
    if (action)
        action();
    // An unplug sends nothing, since hostWrote already returned an empty reply. The handler is
    // copied out under the lock so that it runs unlocked.
    if (unplug) {
        std::function<void()> handler;
        {
            QMutexLocker lock(&m_mutex);
            handler = m_unplug;
        }
        if (handler)
            handler();
        return;
    }
    if (out.isEmpty())
        return;
    {
        QMutexLocker lock(&m_mutex);
        // Reply bytes are counted only when something goes out, and their line time joins the
        // host's in wireSeconds.
        m_traffic.unitBytes += out.size();
        if (baud > 0)
            m_traffic.wireSeconds += out.size() * 10.0 / baud;
    }
    bridge.reply(out, delay, paced);
}

// Bytes are lost, as on a real line, when the unit is unplugged, set silent, or listening at
// another rate than the host wrote at. After the ROM's B command the host must switch rate before
// its next line is heard.
QByteArray SimulatedTrelleUnit::hostWrote(const QByteArray &bytes, int hostBaud, int *delayMs,
                                          bool *unplug)
{
    QByteArray out;
    QMutexLocker lock(&m_mutex);
    *delayMs = 0;
    *unplug = false;
    if (m_state == State::Unplugged || m_silent || hostBaud != m_baud)
        return {};
    for (char c : bytes) {
        feed(c, out);
        // A fault that unplugs mid-buffer drops the rest of the buffer.
        if (m_state == State::Unplugged)
            break;
    }
    *unplug = m_unplugNow;
    m_unplugNow = false;
    *delayMs = m_delayNow;
    m_delayNow = 0;
    return *unplug ? QByteArray() : out;
}

void SimulatedTrelleUnit::setPaced(bool paced)
{
    QMutexLocker lock(&m_mutex);
    m_paced = paced;
}

SimulatedTrelleUnit::Traffic SimulatedTrelleUnit::traffic() const
{
    QMutexLocker lock(&m_mutex);
    Traffic t = m_traffic;
    // Elapsed time runs from the first host byte received since the last reset, and is 0 if none
    // has arrived.
    t.elapsedSeconds = m_trafficClock.isValid() ? m_trafficClock.nsecsElapsed() / 1e9 : 0;
    return t;
}

void SimulatedTrelleUnit::resetTraffic()
{
    QMutexLocker lock(&m_mutex);
    m_traffic = Traffic();
    // With the clock invalid, the next received() call restarts it at that host byte.
    m_trafficClock.invalidate();
}

// Assembles CR LF terminated lines one character at a time, with two per-character exceptions: the
// ROM's autobaud '?' and the loader's ping. A complete line is dispatched by state: to the ROM, to
// the loader's data handler while a write is active, or otherwise as a loader command. An empty
// loader line is dropped.
void SimulatedTrelleUnit::feed(char c, QByteArray &out)
{
    if (m_state == State::BootRom && m_syncStage == 0) {
        // Before synchronising the ROM only listens for the autobaud character.
        if (c == '?' && !takeFault("?", out)) {
            m_steps.append("?");
            out += "Synchronized\r\n";
            // Stage 1 then waits for the host to send the word back as a line.
            m_syncStage = 1;
        }
        return;
    }
    if (m_state == State::Loader && m_line.isEmpty() && c == '?') {
        // The ping is answered at once; the CR LF of the connect form is an empty line. No
        // data line starts with '?' (at most 25 bytes), so a ping also ends a broken write.
        m_transfer = Transfer();
        if (!takeFault("?", out)) {
            m_steps.append("?");
            out += "QOK\r\n";
        }
        return;
    }
    m_line.append(c);
    if (!m_line.endsWith("\r\n"))
        return;
    // Lines are passed on without their CR LF; a lone CR or LF stays inside the line until a CR LF
    // arrives.
    const QByteArray line = m_line.chopped(2);
    m_line.clear();
    if (m_state == State::BootRom)
        processBootLine(line, out);
    else if (m_transfer.active)
        processLoaderData(line, out);
    else if (!line.isEmpty())
        processLoaderLine(line, out);
}

// Checks a step's text against the step action and the fault rules, and returns true when the step
// must not be carried out. A rule's countdown drops only on steps matching its prefix, so
// occurrence 2 with prefix "W" fires on the second W step. The first rule that reaches zero fires;
// later rules are not examined for this step.
bool SimulatedTrelleUnit::takeFault(const QByteArray &step, QByteArray &out)
{
    // The armed action moves to m_stepActionNow for received() to run after this write, whether or
    // not a fault also fires on the same step.
    if (m_stepAction && step.startsWith(m_stepActionPrefix))
        m_stepActionNow = std::exchange(m_stepAction, {});
    for (qsizetype i = 0; i < m_faults.size(); ++i) {
        FaultRule &rule = m_faults[i];
        if (!step.startsWith(rule.prefix) || --rule.countdown > 0)
            continue;
        const Fault fault = rule.fault;
        // Removed before acting, so each rule fires once.
        m_faults.removeAt(i);
        m_steps.append("fault:" + step);
        switch (fault) {
        case Fault::Silence:
            break;
        case Fault::WrongReply:
            out += "XERR\r\n";
            break;
        case Fault::Unplug:
            m_state = State::Unplugged;
            m_unplugNow = true;
            // Anything already answered earlier in the same buffer is dropped as well.
            out.clear();
            break;
        case Fault::SlowReply:
            // The step still proceeds; only its reply is held back 100 ms.
            m_delayNow = 100;
            return false; // carried out as usual
        }
        return true;
    }
    return false;
}

// While an upload is active, lines alternate between up to 20 UU data lines and one decimal
// checksum line holding the sum of the group's decoded byte values. Outside an upload, lines
// follow the sync stages and then the ROM commands; with echo on, each line is mirrored before its
// answer.
void SimulatedTrelleUnit::processBootLine(const QByteArray &line, QByteArray &out)
{
    if (m_transfer.active) {
        const QByteArray step = m_transfer.expectChecksum ? "<sum>" : "<data>";
        if (takeFault(step, out))
            return;
        m_steps.append(step);
        if (m_echo)
            out += line + "\r\n";
        if (m_transfer.expectChecksum) {
            bool ok = false;
            const quint64 sum = line.toULongLong(&ok);
            ++m_checksums;
            if (ok && sum == m_transfer.sum) {
                // Offsets into m_ram are relative to RamBase, and RAM grows zero-filled: a 45-byte
                // group at 0x40000100 makes RAM at least 0x12D bytes long.
                const quint32 at = m_transfer.pendingAddress - RamBase;
                if (m_ram.size() < qsizetype(at) + m_transfer.pending.size())
                    m_ram.resize(qsizetype(at) + m_transfer.pending.size(), char(0));
                m_ram.replace(at, m_transfer.pending.size(), m_transfer.pending);
                out += "OK\r\n";
            } else {
                out += "RESEND\r\n";
            }
            m_transfer.pendingAddress += quint32(m_transfer.pending.size());
            m_transfer.pending.clear();
            m_transfer.sum = 0;
            m_transfer.lines = 0;
            m_transfer.expectChecksum = false;
            if (m_transfer.remaining <= 0)
                m_transfer.active = false;
            return;
        }
        bool ok = false;
        const QByteArray bytes = uuDecodeLine(line, &ok);
        if (!ok)
            return; // the ROM has no answer to data lines; the checksum will not match
        for (char b : bytes)
            m_transfer.sum += quint8(b);
        m_transfer.pending += bytes;
        m_transfer.remaining -= bytes.size();
        // A checksum is due after 20 data lines or once the announced length is used up, whichever
        // comes first.
        if (++m_transfer.lines == 20 || m_transfer.remaining <= 0)
            m_transfer.expectChecksum = true;
        return;
    }

    // Stage 1 wants the word back: the exact word is answered with itself and OK, and anything
    // else sends the ROM back to waiting for '?'.
    if (m_syncStage == 1) {
        if (takeFault(line, out))
            return;
        m_steps.append(line);
        if (line == "Synchronized") {
            out += line + "\r\nOK\r\n";
            m_syncStage = 2;
        } else {
            m_syncStage = 0;
        }
        return;
    }
    if (takeFault(line, out))
        return;
    m_steps.append(line);
    if (m_echo)
        out += line + "\r\n";
    if (m_syncStage == 2) {
        out += "OK\r\n"; // the crystal frequency
        m_syncStage = 3;
        return;
    }
    const QList<QByteArray> words = line.split(' ');
    const QByteArray cmd = words.value(0);
    // A with 0 turns echo off, and any other argument turns it on.
    if (cmd == "A" && words.size() == 2) {
        m_echo = words[1] != "0";
        out += "0\r\n";
    } else if (cmd == "B" && words.size() == 3) {
        const int rate = words[1].toInt();
        if (rate == 9600 || rate == 19200 || rate == 38400 || rate == 57600 || rate == 115200) {
            out += "0\r\n";
            m_baud = rate; // the answer still goes out at the old rate
        } else {
            out += "6\r\n";
        }
    } else if (cmd == "W" && words.size() == 3) {
        bool okA = false, okL = false;
        const quint64 address = words[1].toULongLong(&okA);
        const qint64 length = words[2].toLongLong(&okL);
        // The whole range must lie inside the RAM window: 65536 bytes at 0x40000000 fit, one more
        // byte is refused with 13.
        if (!okA || !okL || length <= 0 || address < RamBase ||
            address + quint64(length) > RamBase + RamSize) {
            out += "13\r\n";
            return;
        }
        // A fresh Transfer drops any unfinished upload; the checksummed data lines follow.
        m_transfer = Transfer();
        m_transfer.active = true;
        m_transfer.address = quint32(address);
        m_transfer.pendingAddress = quint32(address);
        m_transfer.remaining = length;
        out += "0\r\n";
    } else if (cmd == "U" && words.size() == 2) {
        // Only the exact code unlocks, and any other code locks the ROM again.
        m_unlocked = words[1] == "15774";
        out += m_unlocked ? "0\r\n" : "19\r\n";
    } else if (cmd == "G" && words.size() == 3) {
        if (!m_unlocked) {
            out += "14\r\n";
        } else if (words[1].toULongLong() != RamBase || words[2] != "A" || m_ram.isEmpty()) {
            out += "13\r\n";
        } else {
            // The success answer ends in CR only. From here the loader listens at 115200 baud, so
            // the host's later bytes count only at that rate.
            out += "0\r";
            m_state = State::Loader;
            m_baud = 115200;
            m_line.clear();
        }
    } else {
        out += "1\r\n";
    }
}

// Answers one loader command line with its own success text or an error text. Read-back answers
// end in LF only; all the others end in CR LF.
void SimulatedTrelleUnit::processLoaderLine(const QByteArray &line, QByteArray &out)
{
    if (takeFault(line, out))
        return;
    m_steps.append(line);
    const QList<QByteArray> words = line.split(' ');
    const QByteArray cmd = words.value(0);
    if (line == "lb" || line == "ln") {
        out += "LOK\r\n";
    } else if (cmd == "E" && words.size() == 2) {
        bool ok = false;
        const int b = words[1].toInt(&ok);
        // Block b must lie wholly inside flash: with 2 MiB, blocks 0..31 are accepted and 32 gets
        // EERR.
        if (!ok || b < 0 || qint64(b + 1) * Block > m_flash.size()) {
            out += "EERR\r\n";
            return;
        }
        m_flash.replace(qsizetype(b) * Block, Block, QByteArray(Block, char(0xFF)));
        // eraseCount() reports this per block until clearSteps().
        ++m_erases[b];
        out += "EOK\r\n";
    } else if (cmd == "W" && words.size() == 3) {
        bool okA = false, okL = false;
        const quint64 address = words[1].toULongLong(&okA);
        const qint64 length = words[2].toLongLong(&okL);
        // Only the end of the range is checked against the flash size; the data is later ANDed in,
        // so targets that were not erased keep their zero bits.
        if (!okA || !okL || length <= 0 || address + quint64(length) > quint64(m_flash.size())) {
            out += "WERR\r\n";
            return;
        }
        m_transfer = Transfer();
        m_transfer.active = true;
        m_transfer.address = quint32(address);
        m_transfer.pendingAddress = quint32(address);
        m_transfer.remaining = length;
        // An accepted write is answered by echoing its command line.
        out += line + "\r\n";
    } else if (cmd.startsWith('r') && words.size() == 2) {
        bool okA = false, okL = false;
        // Address and length are hex, with the address joined to the 'r': "r1F000 100" sends 0x100
        // raw bytes from 0x1F000, then ROK.
        const quint64 address = cmd.mid(1).toULongLong(&okA, 16);
        const qint64 length = words[1].toLongLong(&okL, 16);
        if (!okA || !okL || length <= 0 || address + quint64(length) > quint64(m_flash.size())) {
            out += "RERR\n";
            return;
        }
        out += m_flash.mid(qsizetype(address), length) + "ROK\n";
    } else if (line == "SN") {
        out += m_serial + "SOK\r\n";
    } else if (line == "VH") {
        out += QByteArray::number(m_hardware) + " HVOK\r\n";
    } else if (line == "VR") {
        out += m_region + " RVOK\r\n";
    } else if (line == "VS") {
        out += m_software + " SVOK\r\n";
    } else if (line == "cg") {
        // The cg answer is held back by the configured delay, through the same path SlowReply
        // uses.
        m_delayNow = m_cgDelay;
        out += "COK\r\n";
    } else {
        out += "ERR\r\n";
    }
}

// Handles a line while a loader write is active. Each UU data line of 1 to 25 bytes gets DOK;
// after 20 lines or the last byte, a decimal checksum line of the group's byte sum programs the
// group into flash. A bad data line gets DERR and changes nothing, so it can be sent again; a bad
// checksum ends the whole write with WERR.
void SimulatedTrelleUnit::processLoaderData(const QByteArray &line, QByteArray &out)
{
    Transfer &t = m_transfer;
    const QByteArray step = t.expectChecksum ? "<sum>" : "<data>";
    if (takeFault(step, out))
        return;
    m_steps.append(step);
    if (t.expectChecksum) {
        bool ok = false;
        const quint64 sum = line.toULongLong(&ok);
        ++m_checksums;
        if (!ok || sum != t.sum) {
            out += "WERR\r\n";
            t.active = false;
            return;
        }
        program(t.pendingAddress, t.pending);
        t.pendingAddress += quint32(t.pending.size());
        t.pending.clear();
        t.sum = 0;
        t.lines = 0;
        t.expectChecksum = false;
        // WWOK marks the end of the whole write, WOK only the end of one group.
        if (t.remaining <= 0) {
            t.active = false;
            out += "WWOK\r\n";
        } else {
            out += "WOK\r\n";
        }
        return;
    }
    bool ok = false;
    const QByteArray bytes = uuDecodeLine(line, &ok);
    // A line may not exceed the bytes still announced: with 10 remaining, a 25-byte line is
    // refused.
    if (!ok || bytes.isEmpty() || bytes.size() > 25 || bytes.size() > t.remaining) {
        out += "DERR\r\n";
        return;
    }
    for (char b : bytes)
        t.sum += quint8(b);
    t.pending += bytes;
    t.remaining -= bytes.size();
    if (++t.lines == 20 || t.remaining == 0)
        t.expectChecksum = true;
    out += "DOK\r\n";
}

void SimulatedTrelleUnit::program(quint32 address, const QByteArray &bytes)
{
    // Flash programming can only clear bits: writing over unerased bytes shows.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const qsizetype at = qsizetype(address) + i;
        // AND per byte: 0xF0 written over 0x0F gives 0x00, so only bytes that are still 0xFF take
        // the data unchanged.
        m_flash[at] = char(quint8(m_flash.at(at)) & quint8(bytes.at(i)));
    }
}

// Decodes one UU line. The first character gives the byte count n, and each later group of four
// six-bit characters gives three bytes. The length must match n exactly: n = 45 needs 1 + 15 * 4 =
// 61 characters, and n = 1 needs 5. left(n) cuts the last group's padding; ok stays false on an
// empty line, a bad count or a character outside the alphabet.
QByteArray SimulatedTrelleUnit::uuDecodeLine(const QByteArray &line, bool *ok)
{
    *ok = false;
    auto value = [](char c) -> int {
        // Backquote stands for zero, as space does.
        if (c == '`')
            return 0;
        if (c < 32 || c > 95)
            return -1;
        return c - 32;
    };
    if (line.isEmpty())
        return {};
    const int n = value(line.at(0));
    if (n < 0 || n > 45 || line.size() != 1 + (n + 2) / 3 * 4)
        return {};
    QByteArray out;
    for (qsizetype i = 1; i < line.size(); i += 4) {
        quint32 group = 0;
        for (int k = 0; k < 4; ++k) {
            const int v = value(line.at(i + k));
            if (v < 0)
                return {};
            group = (group << 6) | quint32(v);
        }
        out.append(char(group >> 16)).append(char(group >> 8)).append(char(group));
    }
    *ok = true;
    return out.left(n);
}

void SimulatedTrelleUnit::setHardwareVersion(int version)
{
    QMutexLocker lock(&m_mutex);
    m_hardware = version;
    // Resizing keeps existing content: growing to 4 MiB pads with 0xFF, and a version below 4
    // truncates to 2 MiB.
    m_flash.resize(qsizetype(version >= 4 ? 4 : 2) * 1024 * 1024, char(0xFF));
}

void SimulatedTrelleUnit::setSerialAnswer(const QByteArray &answer)
{
    QMutexLocker lock(&m_mutex);
    m_serial = answer;
}

void SimulatedTrelleUnit::setRegionAnswer(const QByteArray &answer)
{
    QMutexLocker lock(&m_mutex);
    m_region = answer;
}

void SimulatedTrelleUnit::setSoftwareAnswer(const QByteArray &answer)
{
    QMutexLocker lock(&m_mutex);
    m_software = answer;
}

void SimulatedTrelleUnit::powerOn()
{
    QMutexLocker lock(&m_mutex);
    m_state = State::BootRom;
    // Resets the ROM to 9600 baud, unsynchronised, echoing, locked and with empty RAM. Flash,
    // fault rules and recorded steps are kept.
    m_baud = 9600;
    m_syncStage = 0;
    m_echo = true;
    m_unlocked = false;
    m_line.clear();
    m_transfer = Transfer();
    m_ram.clear();
}

void SimulatedTrelleUnit::startLoader()
{
    QMutexLocker lock(&m_mutex);
    // Unlike powerOn(), this keeps echo, unlock, sync stage and RAM; only the line buffer and any
    // transfer are dropped.
    m_state = State::Loader;
    m_baud = 115200;
    m_line.clear();
    m_transfer = Transfer();
}

SimulatedTrelleUnit::State SimulatedTrelleUnit::state() const
{
    QMutexLocker lock(&m_mutex);
    return m_state;
}

int SimulatedTrelleUnit::baudRate() const
{
    QMutexLocker lock(&m_mutex);
    return m_baud;
}

void SimulatedTrelleUnit::addFault(Fault fault, const QByteArray &prefix, int occurrence)
{
    QMutexLocker lock(&m_mutex);
    // An occurrence below 1 counts as the next matching step.
    m_faults.append({fault, prefix, qMax(1, occurrence)});
}

void SimulatedTrelleUnit::onNextStep(const QByteArray &prefix, std::function<void()> action)
{
    QMutexLocker lock(&m_mutex);
    // Only one action can wait, so a second call replaces the first.
    m_stepActionPrefix = prefix;
    m_stepAction = std::move(action);
}

void SimulatedTrelleUnit::clearFaults()
{
    QMutexLocker lock(&m_mutex);
    m_faults.clear();
    // Also drops an action that has been triggered but has not yet run.
    m_stepAction = {};
    m_stepActionNow = {};
}

void SimulatedTrelleUnit::setSilent(bool silent)
{
    QMutexLocker lock(&m_mutex);
    m_silent = silent;
}

void SimulatedTrelleUnit::setListCommandDelay(int ms)
{
    QMutexLocker lock(&m_mutex);
    m_cgDelay = ms;
}

int SimulatedTrelleUnit::memorySize() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_flash.size());
}

QByteArray SimulatedTrelleUnit::flash() const
{
    QMutexLocker lock(&m_mutex);
    return m_flash;
}

QByteArray SimulatedTrelleUnit::block(int block) const
{
    QMutexLocker lock(&m_mutex);
    return m_flash.mid(qsizetype(block) * Block, Block);
}

void SimulatedTrelleUnit::setFlash(quint32 address, const QByteArray &bytes)
{
    QMutexLocker lock(&m_mutex);
    // Writes the bytes as given, with no AND of programming and no erase count.
    m_flash.replace(address, bytes.size(), bytes);
}

void SimulatedTrelleUnit::setUnitTable(const QList<QByteArray> &entries)
{
    // A 16-byte header of five fixed bytes, the entry count as one byte and ten bytes of 0xFF,
    // followed by each entry cut or zero-padded to 16 bytes.
    QByteArray table("DEV\x01\x01", 5);
    table.append(char(entries.size()));
    table.append(QByteArray(10, char(0xFF)));
    for (const QByteArray &e : entries)
        table.append(e.leftJustified(16, char(0), true));
    setUnitTableRaw(table);
}

void SimulatedTrelleUnit::setUnitTableRaw(const QByteArray &table)
{
    QMutexLocker lock(&m_mutex);
    // The table fills its block: any space after it is 0xFF, and a table longer than a block is
    // cut.
    m_flash.replace(qsizetype(trelle::UnitTableBlock) * Block, Block,
                    table.leftJustified(Block, char(0xFF), true));
}

void SimulatedTrelleUnit::setListBlock(int block, const QByteArray &content)
{
    QMutexLocker lock(&m_mutex);
    m_flash.replace(qsizetype(block) * Block, Block,
                    content.leftJustified(Block, char(0xFF), true));
}

int SimulatedTrelleUnit::eraseCount(int block) const
{
    QMutexLocker lock(&m_mutex);
    return m_erases.value(block);
}

QList<QByteArray> SimulatedTrelleUnit::steps() const
{
    QMutexLocker lock(&m_mutex);
    return m_steps;
}

void SimulatedTrelleUnit::clearSteps()
{
    QMutexLocker lock(&m_mutex);
    m_steps.clear();
    m_erases.clear();
    // Erase counts and the checksum count are cleared along with the step list.
    m_checksums = 0;
}

QByteArray SimulatedTrelleUnit::uploadedRam() const
{
    QMutexLocker lock(&m_mutex);
    return m_ram;
}

int SimulatedTrelleUnit::checksumCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_checksums;
}

QByteArray SimulatedTrelleUnit::listFile(const QList<ListEntry> &entries, qsizetype size,
                                         const QByteArray &tag)
{
    // The directory starts as all 0xFF, and every slot is written over below, so unused slots also
    // hold scrambled bytes.
    QByteArray directory(trelle::DirectoryEntries * trelle::DirectoryEntrySize, char(0xFF));
    // The scramble chain carries from one entry to the next, so the slots must be scrambled in
    // order.
    quint8 chain = 0;
    for (int i = 0; i < trelle::DirectoryEntries; ++i) {
        quint8 entry[8];
        std::fill(entry, entry + 8, 0xFF);
        if (i == 0) {
            // The first entry's stored bytes begin with the tag: find the plain bytes that
            // scramble to it (each stored byte depends only on those before it).
            quint8 probe[8] = {quint8('K'), quint8('T'), quint8('L'), 0, 0, 0, 0, 0};
            quint8 c = 0;
            descrambleEntry(probe, 0, c);
            std::copy(probe, probe + 3, entry);
        } else {
            // Every slot after the first begins with three zero bytes.
            std::fill(entry, entry + 3, 0);
        }
        if (i < entries.size()) {
            const ListEntry &e = entries[i];
            // Slot layout: three leading bytes, then year, version and three letters padded with
            // spaces; slots past the given entries keep 0xFF there.
            entry[3] = e.year;
            entry[4] = e.version;
            for (int k = 0; k < 3; ++k)
                entry[5 + k] = quint8(e.letters.leftJustified(3, ' ').at(k));
        }
        scrambleEntry(entry, i * trelle::DirectoryEntrySize, chain);
        directory.replace(i * 8, 8, reinterpret_cast<const char *>(entry), 8);
    }
    QByteArray file = directory;
    // Filler that is never blank, so a written list block never looks empty.
    while (file.size() < size)
        file.append(char(file.size() % 251));
    // Filler values cycle through 0..250 and so never hold 0xFF. The truncation also cuts the
    // directory when size is smaller than it. With size 0x18000, the tag is then written at
    // offsets 0 and 0x10000.
    file.truncate(size);
    // Every 64 KiB piece of a list starts with its tag.
    for (qsizetype at = 0; at < file.size(); at += Block)
        file.replace(at, qMin<qsizetype>(3, file.size() - at), tag.left(3));
    return file;
}

QByteArray SimulatedTrelleUnit::unitEntry(quint8 type, const QByteArray &sevenBytes,
                                          const QByteArray &id)
{
    // One type byte, 7 bytes cut or zero-padded, and 8 id bytes: 16 bytes in all, the entry size
    // setUnitTable expects.
    QByteArray e;
    e.append(char(type));
    e.append(sevenBytes.leftJustified(7, char(0), true));
    e.append(id.leftJustified(8, char(0), true));
    return e;
}
