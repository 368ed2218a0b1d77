/*
 * Decodes the host's framed commands, answers them from simulated memory banks and settings, and
 * runs a raw loader mode that treats each write as one record. Every entry point takes the single
 * mutex only while it reads or changes state. hostWrote() and received() both lead into process().
 * process() decodes under the lock into an Out collection of replies, delays, hooks and an unplug
 * flag. It then runs hooks, the unplug hook and the sink with the lock released, so these
 * callbacks may call back into the unit. Frames go through takeFrameBytes(), handleFrame(),
 * answer() and frame(). Once answer() enters loader mode, writes go to handleLoader() instead.
 */
#include "support/simulatedlmunit.h"

#include "support/simbridgebackend.h"

namespace kvtest {

namespace {

// The length byte carries the wire size plus 7 and must fit in one byte, so a reply's stuffed
// payload may take at most 248 bytes.
constexpr int MaxWire = 255 - 7;

// Wire size of a payload when zero runs travel as 00 N.
int stuffedSize(const QByteArray &payload)
{
    // Worked example: payload 00 00 00 05 becomes 00 03 05, so the size is 3. A run of 256 zeros
    // costs 4 bytes, because a new 00 N pair starts after 255.
    int size = 0;
    int run = 0;
    for (const char c : payload) {
        if (c == 0) {
            if (run == 0 || run == 255) {
                size += 2;
                run = 0;
            }
            ++run;
        } else {
            run = 0;
            ++size;
        }
    }
    return size;
}

// Mirrors stuffedSize(): every zero run of up to 255 bytes becomes a zero followed by the run
// length, so a stuffed zero is never followed by a zero count.
QByteArray stuff(const QByteArray &payload)
{
    QByteArray wire;
    for (qsizetype i = 0; i < payload.size();) {
        if (payload.at(i) != 0) {
            wire.append(payload.at(i++));
            continue;
        }
        int run = 0;
        while (i < payload.size() && payload.at(i) == 0 && run < 255) {
            ++run;
            ++i;
        }
        wire.append('\0').append(char(run));
    }
    return wire;
}

} // namespace

SimulatedLmUnit::SimulatedLmUnit()
{
    // Lays out the default memory of banks 0..7 at 64 KiB each, all erased, and a read chunk of
    // 240.
    setGeometry(0, 7, 16, 240);
}

void SimulatedLmUnit::setReplySink(std::function<void(const QByteArray &)> sink)
{
    QMutexLocker lock(&m_mutex);
    // The wrapper drops each reply's delay, so replies reach a one-argument sink at once. A null
    // sink is tolerated because the wrapper itself is never null.
    m_sink = [sink](const QByteArray &reply, int) {
        if (sink)
            sink(reply);
    };
}

void SimulatedLmUnit::setReplySink(std::function<void(const QByteArray &, int)> sink)
{
    QMutexLocker lock(&m_mutex);
    m_sink = std::move(sink);
}

void SimulatedLmUnit::setUnplugHook(std::function<void()> unplug)
{
    QMutexLocker lock(&m_mutex);
    m_unplug = std::move(unplug);
}

void SimulatedLmUnit::hostWrote(const QByteArray &bytes)
{
    std::function<void(const QByteArray &, int)> sink;
    {
        QMutexLocker lock(&m_mutex);
        // The sink is copied under the lock so that it can be called from process() after the lock
        // is released.
        sink = m_sink;
    }
    process(bytes, sink);
}

void SimulatedLmUnit::received(SimBridge &bridge, const QByteArray &bytes)
{
    // The unit listens at 57600 baud only.
    const int rate = bridge.baudRate();
    // A rate of 0 means the host has not configured the line yet, and bytes are still accepted
    // then.
    if (rate != 0 && rate != 57600)
        return;
    bool paced = false;
    int delayMs = 0;
    {
        QMutexLocker lock(&m_mutex);
        paced = m_paced;
        // Wire time of the request at 10 bits per byte, rounded up: 12 bytes at 57600 baud give
        // (120000 + 57599) / 57600 = 3 ms.
        if (m_requestTime && rate > 0)
            delayMs = int((qint64(bytes.size()) * 10 * 1000 + rate - 1) / rate);
    }
    process(bytes, [&bridge, paced, delayMs](const QByteArray &reply, int lateMs) {
        // Each reply is queued with the request's own wire time plus any extra delay set by
        // delayReply() or the loader.
        bridge.reply(reply, delayMs + lateMs, paced);
    });
}

void SimulatedLmUnit::setPacing(bool paced, bool requestTime)
{
    QMutexLocker lock(&m_mutex);
    m_paced = paced;
    m_requestTime = requestTime;
}

void SimulatedLmUnit::process(const QByteArray &bytes,
                              const std::function<void(const QByteArray &, int)> &sink)
{
    Out out;
    std::function<void()> unplug;
    {
        QMutexLocker lock(&m_mutex);
        if (m_loader)
            handleLoader(bytes, out);
        else
            takeFrameBytes(bytes, out);
        // The unplug hook is copied inside the same locked section, because it is called after the
        // lock is released.
        unplug = m_unplug;
    }
    for (const auto &hook : std::as_const(out.hooks))
        hook();
    // An unplug suppresses every reply of this write, including those decoded before the frame
    // that pulled the plug.
    if (out.unplug) {
        if (unplug)
            unplug();
        return;
    }
    if (sink) {
        for (qsizetype i = 0; i < out.replies.size(); ++i)
            sink(out.replies.at(i), out.delays.at(i));
    }
}

void SimulatedLmUnit::takeFrameBytes(const QByteArray &bytes, Out &out)
{
    m_rx.append(bytes);
    for (;;) {
        // A frame starts at two zero bytes. Extra zeros are skipped, and j then points at the
        // first address byte.
        const qsizetype start = m_rx.indexOf(QByteArray(2, '\0'));
        if (start < 0) {
            // With no preamble in the buffer, a single trailing zero is kept because it may pair
            // with the first byte of the next write.
            m_rx = m_rx.endsWith('\0') ? QByteArray(1, '\0') : QByteArray();
            return;
        }
        qsizetype j = start + 2;
        while (j < m_rx.size() && m_rx.at(j) == 0)
            ++j;
        // The address, sender, length and command bytes are not all here yet. Bytes before the
        // preamble are dropped and the rest waits for more input.
        if (j + 3 >= m_rx.size()) {
            m_rx.remove(0, start);
            return;
        }
        const auto at = [this](qsizetype k) { return quint8(m_rx.at(k)); };
        // Only frames whose first address byte is UnitAddress are taken, and the second byte is
        // not checked. On a bad address or a length below 7, everything up to and including j is
        // dropped, and the search restarts past this preamble.
        if (at(j) != UnitAddress || at(j + 2) < 7) {
            m_rx.remove(0, j + 1);
            continue;
        }
        const int wireSize = at(j + 2) - 7;
        // Example: a length byte of 10 gives a wire size of 3, so the check byte sits at j + 7.
        const qsizetype end = j + 4 + wireSize; // index of the check byte
        if (end >= m_rx.size()) {
            m_rx.remove(0, start);
            return;
        }
        quint8 check = 0;
        // The XOR check covers the address, sender, length, command and stuffed bytes, but not the
        // zero preamble.
        for (qsizetype k = j; k < end; ++k)
            check ^= at(k);
        const quint8 cmd = at(j + 3);
        QByteArray payload;
        bool good = check == at(end);
        for (qsizetype k = j + 4; good && k < end; ++k) {
            if (at(k) != 0) {
                payload.append(char(at(k)));
            } else if (k + 1 < end && at(k + 1) != 0) {
                payload.append(qsizetype(at(k + 1)), '\0');
                ++k;
            } else {
                good = false;
            }
        }
        if (!good) {
            m_rx.remove(0, j + 1);
            continue;
        }
        m_rx.remove(0, end + 1);
        handleFrame(cmd, payload, out);
        if (out.unplug)
            return;
    }
}

void SimulatedLmUnit::handleFrame(quint8 cmd, const QByteArray &payload, Out &out)
{
    // Every decoded frame is logged, even when the unit is silent, unplugs or answers late.
    m_commands.append(cmd);
    m_requests.append({cmd, payload});
    for (Trigger &t : m_hooks) {
        // Hook triggers count down only on their own command. Fired triggers are removed, and so
        // are triggers made with an occurrence of 0 or less.
        if (t.cmd == cmd && --t.remaining == 0)
            out.hooks.append(t.hook);
    }
    m_hooks.removeIf([](const Trigger &t) { return t.remaining <= 0; });
    // The plug is pulled before the command is answered, and the unplug counter is disarmed so
    // that it fires only once.
    if (m_unplugAt > 0 && cmd == m_unplugCmd && ++m_unplugSeen == m_unplugAt) {
        m_unplugAt = 0;
        out.unplug = true;
        return;
    }
    if (m_silent)
        return;
    // answer() runs before the deferral check, so its side effects (memory writes, entering the
    // loader) happen even for a held reply.
    QByteArray reply = frame(cmd, answer(cmd, payload));
    if (!m_deferred.isEmpty()) {
        // A reply held earlier goes out ahead of the reply to the current request.
        out.add(m_deferred);
        m_deferred.clear();
    }
    if (m_deferCmd == cmd) {
        m_deferCmd = -1;
        m_deferred = reply;
        return;
    }
    int late = 0;
    for (Trigger &t : m_delays) {
        // If several delay triggers for this command reach zero together, the last one's delay
        // wins.
        if (t.cmd == cmd && --t.remaining == 0)
            late = t.delayMs;
    }
    m_delays.removeIf([](const Trigger &t) { return t.remaining <= 0; });
    out.add(reply, late);
}

QByteArray SimulatedLmUnit::answer(quint8 cmd, const QByteArray &p)
{
    // Overrides take precedence over every other rule, including refusals.
    for (const auto &o : std::as_const(m_overrides)) {
        if (o.first == cmd)
            return o.second;
    }
    const bool refused = m_refused.contains(cmd);
    // Reading past the payload gives -1, which the range checks below reject.
    const auto arg = [&p](int i) { return i < p.size() ? int(quint8(p.at(i))) : -1; };
    switch (cmd) {
    case 12:
        // Bit 7 set means the host is accepted. A refusal clears it in the same way as
        // setAcceptsHost(false).
        return QByteArray(1, char(m_acceptsHost && !refused ? 0x80 : 0x00));
    case 19:
        // Marks that the next greeting line starts a new greeting.
        m_greetingDone = false;
        return {};
    case 15: {
        if (!m_greetingDone) {
            m_greeting.clear();
            m_greetingDone = true;
        }
        if (p.size() >= 4) {
            // Bytes 0 and 1 are the position and bytes 2 and 3 are ignored. Each text byte from 4
            // on is a character code less 32.
            QString text;
            for (qsizetype i = 4; i < p.size(); ++i)
                text.append(QChar(quint8(p.at(i)) + 32));
            m_greeting.append({arg(0), arg(1), text});
        }
        return {};
    }
    case 54: {
        if (refused)
            return {};
        QByteArray g;
        g.append(char(m_firstBank)).append(char(m_lastBank)).append(char(m_sizeExponent));
        g.append(char(m_readChunk));
        return g;
    }
    case 56: {
        const int b = arg(0);
        if (refused || b < 0 || b > m_lastBank)
            return QByteArray(1, '\0');
        // 1 means the bank is erased, 2 means it holds data, and a lone zero is the refusal.
        return QByteArray(1, char(isErased(b) ? 1 : 2));
    }
    case 52: {
        const int b = arg(0);
        // The offset is big-endian in bytes 1 and 2. The count is capped at the read chunk.
        const int offset = (arg(1) << 8) | arg(2);
        const int n = qMin(arg(3), int(m_readChunk));
        if (refused || p.size() != 4 || b > m_lastBank || offset + n > sizeOfBank())
            return QByteArray(1, '\0');
        QByteArray reply(1, 1);
        const QByteArray &mem = bank(b);
        // Return as many bytes as one frame holds.
        int take = 0;
        while (take < n) {
            reply.append(mem.at(offset + take));
            // The reply starts with status byte 1, and memory bytes are added until the stuffed
            // reply would overflow a frame. Zero-rich memory therefore stuffs small and can return
            // more bytes per frame than memory with few zeros.
            if (stuffedSize(reply) > MaxWire) {
                reply.chop(1);
                break;
            }
            ++take;
        }
        return reply;
    }
    case 51: {
        const int b = arg(0);
        const int offset = (arg(1) << 8) | arg(2);
        const int n = arg(3);
        // The payload must be exactly the four header bytes plus n data bytes.
        if (refused || n < 0 || p.size() != 4 + n || b > m_lastBank || offset + n > sizeOfBank())
            return QByteArray(1, '\0');
        QByteArray &mem = bank(b);
        // Flash only clears bits: unerased memory keeps what it held.
        for (int i = 0; i < n; ++i)
            mem[offset + i] = char(quint8(mem.at(offset + i)) & quint8(p.at(4 + i)));
        return QByteArray(1, 1);
    }
    case 53: {
        const int b = arg(0);
        if (refused || b < 0 || b > m_lastBank)
            return QByteArray(1, '\0');
        bank(b).fill(char(0xFF));
        return QByteArray(1, 1);
    }
    case 203:
        return refused ? QByteArray() : QByteArray(reinterpret_cast<const char *>(m_fw), 3);
    case 204:
        return refused ? QByteArray() : QByteArray(reinterpret_cast<const char *>(m_hw), 2);
    case 206:
        return refused ? QByteArray() : m_id;
    case 208:
        return refused ? QByteArray() : QByteArray(1, char(m_typeByte));
    case 217:
    case 233: {
        // Firmware from 2.0.6 on has the newer loader, older firmware the other.
        const bool newer = m_fw[0] > 2 || (m_fw[0] == 2 && (m_fw[1] > 0 || m_fw[2] >= 6));
        if (refused || (cmd == 233) != newer)
            return QByteArray(1, '\0');
        // From here on, writes bypass frame decoding and go to handleLoader(). The reply to this
        // command is still sent framed.
        m_loader = true;
        return QByteArray(1, 1);
    }
    default:
        return {};
    }
}

QByteArray SimulatedLmUnit::frame(quint8 cmd, const QByteArray &payload)
{
    const QByteArray wire = stuff(payload);
    Q_ASSERT(wire.size() <= MaxWire);
    QByteArray f;
    // Reply frames put HostAddress first, the reverse of the order the receiver checks in host
    // frames.
    f.append('\0').append('\0').append(char(HostAddress)).append(char(UnitAddress));
    f.append(char(wire.size() + 7))
        .append(char(m_replyCommand < 0 ? cmd : quint8(m_replyCommand)))
        .append(wire);
    quint8 check = 0;
    for (const char c : f)
        check ^= quint8(c);
    if (m_corrupt != 0) {
        check ^= 0x5A;
        // A negative count never decrements, so -1 corrupts every following frame.
        if (m_corrupt > 0)
            --m_corrupt;
    }
    f.append(char(check));
    return f;
}

void SimulatedLmUnit::handleLoader(const QByteArray &bytes, Out &out)
{
    // Each write call is taken as one whole loader message: a write of exactly "Y" is a handshake,
    // and any other write is a record.
    if (bytes == "Y") {
        ++m_handshakes;
        if (!m_silent && !m_loaderSilent)
            out.add("Y");
        return;
    }
    // Records are logged before the unplug, silence and NAK checks, so loaderRecords() also shows
    // unanswered records.
    m_records.append(bytes);
    if (m_loaderUnplugAt > 0 && m_records.size() == m_loaderUnplugAt) {
        m_loaderUnplugAt = 0;
        out.unplug = true;
        return;
    }
    if (m_silent || m_loaderSilent || m_recordsSilent)
        return;
    if (m_loaderNaks > 0) {
        --m_loaderNaks;
        out.add(QByteArray("\x15NAK", 4));
        return;
    }
    // The end record makes the unit leave the loader and drop any partial frame bytes. If a
    // firmware version was set for after the reboot, it takes effect here.
    if (m_loaderReboots && bytes == endRecord()) {
        out.add("REBO");
        m_loader = false;
        m_rx.clear();
        ++m_reboots;
        if (m_fwAfterRebootSet)
            std::copy(m_fwAfterReboot, m_fwAfterReboot + 3, m_fw);
        return;
    }
    // Loader answers are sent raw, without framing, and only an ACK takes the configured loader
    // delay.
    out.add(QByteArray("\x06"
                       "ACK",
                       4),
            m_loaderDelayMs);
}

QByteArray &SimulatedLmUnit::bank(int b)
{
    // The bank index is used without a range check, so callers pass only indexes already validated
    // against the last bank.
    return m_banks[b];
}

void SimulatedLmUnit::setGeometry(quint8 firstBank, quint8 lastBank, quint8 sizeExponent,
                                  quint8 readChunk)
{
    QMutexLocker lock(&m_mutex);
    m_firstBank = firstBank;
    m_lastBank = lastBank;
    m_sizeExponent = sizeExponent;
    m_readChunk = readChunk;
    // Example: exponent 16 gives 65536-byte banks. The exponent is capped at 20, so a bank holds
    // at most 1 MiB.
    const int size = 1 << qMin(int(sizeExponent & 31), 20);
    // Banks run from 0 to lastBank inclusive. firstBank is only reported in the reply to command
    // 54.
    m_banks = QList<QByteArray>(lastBank + 1, QByteArray(size, char(0xFF)));
}

int SimulatedLmUnit::lastBank() const
{
    QMutexLocker lock(&m_mutex);
    return m_lastBank;
}

int SimulatedLmUnit::bankSize() const
{
    QMutexLocker lock(&m_mutex);
    return sizeOfBank();
}

int SimulatedLmUnit::sizeOfBank() const
{
    // Every bank has the same size, so the first bank stands for all of them. Callers must already
    // hold the lock.
    return m_banks.isEmpty() ? 0 : int(m_banks.first().size());
}

void SimulatedLmUnit::setBankData(int b, const QByteArray &data)
{
    QMutexLocker lock(&m_mutex);
    // Only the first data.size() bytes are overwritten, and the data must fit within the bank.
    m_banks[b].replace(0, data.size(), data);
}

QByteArray SimulatedLmUnit::bankData(int b) const
{
    QMutexLocker lock(&m_mutex);
    // An out-of-range bank reads as an empty array.
    return m_banks.value(b);
}

bool SimulatedLmUnit::bankErased(int b) const
{
    QMutexLocker lock(&m_mutex);
    return isErased(b);
}

bool SimulatedLmUnit::isErased(int b) const
{
    const QByteArray &mem = m_banks.at(b);
    // An empty bank also counts as erased.
    return std::all_of(mem.cbegin(), mem.cend(), [](char c) { return quint8(c) == 0xFF; });
}

void SimulatedLmUnit::fillBanks(int first, int last, quint8 seed)
{
    QMutexLocker lock(&m_mutex);
    for (int b = first; b <= last; ++b) {
        QByteArray &mem = m_banks[b];
        for (qsizetype i = 0; i < mem.size(); ++i)
            mem[i] = char((i * 31 + b * 7 + seed) % 250 + 2);
    }
}

void SimulatedLmUnit::setFirmwareVersion(quint8 major, quint8 minor, quint8 build)
{
    QMutexLocker lock(&m_mutex);
    m_fw[0] = major;
    m_fw[1] = minor;
    m_fw[2] = build;
}

void SimulatedLmUnit::restart()
{
    QMutexLocker lock(&m_mutex);
    m_loader = false;
    // Bank memory, settings and logs are kept; only the loader mode and any partial frame are
    // dropped.
    m_rx.clear();
}

void SimulatedLmUnit::setFirmwareAfterReboot(quint8 major, quint8 minor, quint8 build)
{
    QMutexLocker lock(&m_mutex);
    m_fwAfterReboot[0] = major;
    m_fwAfterReboot[1] = minor;
    m_fwAfterReboot[2] = build;
    m_fwAfterRebootSet = true;
}

void SimulatedLmUnit::setHardwareVersion(quint8 major, quint8 minor)
{
    QMutexLocker lock(&m_mutex);
    m_hw[0] = major;
    m_hw[1] = minor;
}

void SimulatedLmUnit::setIdentity(const QByteArray &id8)
{
    QMutexLocker lock(&m_mutex);
    m_id = id8;
}

void SimulatedLmUnit::setTypeByte(quint8 byte)
{
    QMutexLocker lock(&m_mutex);
    m_typeByte = byte;
}

void SimulatedLmUnit::setComponentTable(const QList<Component> &components)
{
    // The header is the five-byte tag and a one-byte component count, padded with zeros to 16
    // bytes. Each entry then takes 16 bytes: the type, the seven bytes and the eight id bytes.
    QByteArray table("DEV\x01\x01", 5);
    table.append(char(components.size()));
    table.resize(16, '\0');
    for (const Component &c : components) {
        table.append(char(c.type));
        table.append(reinterpret_cast<const char *>(c.bytes), 7);
        table.append(reinterpret_cast<const char *>(c.id), 8);
    }
    QMutexLocker lock(&m_mutex);
    // Bank 0 is erased first, so nothing from an earlier table survives past the new one.
    m_banks[0].fill(char(0xFF));
    m_banks[0].replace(0, table.size(), table);
}

void SimulatedLmUnit::setLegacyComponentTable(const QList<Component> &components,
                                              quint8 typeSpecific)
{
    QByteArray table;
    for (const Component &c : components) {
        // Legacy entries are 32 bytes: the type at 0, the first five component bytes at 7..11, the
        // id at 12..19, the type-specific byte at 26, and zeros elsewhere.
        QByteArray e(32, '\0');
        e[0] = char(c.type);
        for (int i = 0; i < 5; ++i)
            e[7 + i] = char(c.bytes[i]);
        for (int i = 0; i < 8; ++i)
            e[12 + i] = char(c.id[i]);
        e[26] = char(typeSpecific);
        table.append(e);
    }
    QMutexLocker lock(&m_mutex);
    m_banks[0].fill(char(0xFF));
    m_banks[0].replace(0, table.size(), table);
}

void SimulatedLmUnit::setSilent(bool silent)
{
    QMutexLocker lock(&m_mutex);
    m_silent = silent;
}

void SimulatedLmUnit::setAcceptsHost(bool accepts)
{
    QMutexLocker lock(&m_mutex);
    m_acceptsHost = accepts;
}

void SimulatedLmUnit::setRefused(quint8 cmd, bool refused)
{
    QMutexLocker lock(&m_mutex);
    // Removing before appending keeps each command in the list at most once.
    m_refused.removeAll(cmd);
    if (refused)
        m_refused.append(cmd);
}

void SimulatedLmUnit::setCorruptChecks(int frames)
{
    QMutexLocker lock(&m_mutex);
    m_corrupt = frames;
}

void SimulatedLmUnit::unplugOn(quint8 cmd, int occurrence)
{
    QMutexLocker lock(&m_mutex);
    m_unplugCmd = cmd;
    m_unplugAt = occurrence;
    // The occurrence count restarts from the next matching command.
    m_unplugSeen = 0;
}

void SimulatedLmUnit::deferReplyTo(quint8 cmd)
{
    QMutexLocker lock(&m_mutex);
    m_deferCmd = cmd;
}

void SimulatedLmUnit::delayReply(quint8 cmd, int occurrence, int delayMs)
{
    QMutexLocker lock(&m_mutex);
    m_delays.append({cmd, occurrence, delayMs, {}});
}

void SimulatedLmUnit::setReplyCommand(int cmd)
{
    QMutexLocker lock(&m_mutex);
    m_replyCommand = cmd;
}

void SimulatedLmUnit::onCommand(quint8 cmd, int occurrence, std::function<void()> hook)
{
    QMutexLocker lock(&m_mutex);
    m_hooks.append({cmd, occurrence, 0, std::move(hook)});
}

void SimulatedLmUnit::setLoaderReplyDelay(int ms)
{
    QMutexLocker lock(&m_mutex);
    m_loaderDelayMs = ms;
}

void SimulatedLmUnit::setLoaderRecordsSilent(bool silent)
{
    QMutexLocker lock(&m_mutex);
    m_recordsSilent = silent;
}

void SimulatedLmUnit::setReplyPayload(quint8 cmd, const QByteArray &payload)
{
    QMutexLocker lock(&m_mutex);
    // Replaces any earlier override for the same command instead of stacking overrides.
    m_overrides.removeIf([cmd](const auto &o) { return o.first == cmd; });
    m_overrides.append({cmd, payload});
}

void SimulatedLmUnit::setLoaderNaks(int records)
{
    QMutexLocker lock(&m_mutex);
    m_loaderNaks = records;
}

void SimulatedLmUnit::setLoaderReboots(bool reboots)
{
    QMutexLocker lock(&m_mutex);
    m_loaderReboots = reboots;
}

void SimulatedLmUnit::setLoaderSilent(bool silent)
{
    QMutexLocker lock(&m_mutex);
    m_loaderSilent = silent;
}

void SimulatedLmUnit::unplugOnLoaderRecord(int occurrence)
{
    QMutexLocker lock(&m_mutex);
    // The count is compared with the total number of records logged since the last clearLog(), not
    // with records seen from now on.
    m_loaderUnplugAt = occurrence;
}

QList<quint8> SimulatedLmUnit::commands() const
{
    QMutexLocker lock(&m_mutex);
    return m_commands;
}

int SimulatedLmUnit::commandCount(quint8 cmd) const
{
    QMutexLocker lock(&m_mutex);
    return int(m_commands.count(cmd));
}

QList<QByteArray> SimulatedLmUnit::requestPayloads(quint8 cmd) const
{
    QMutexLocker lock(&m_mutex);
    QList<QByteArray> result;
    for (const auto &r : m_requests) {
        if (r.first == cmd)
            result.append(r.second);
    }
    return result;
}

QList<SimulatedLmUnit::GreetingLine> SimulatedLmUnit::greeting() const
{
    QMutexLocker lock(&m_mutex);
    return m_greeting;
}

bool SimulatedLmUnit::inLoader() const
{
    QMutexLocker lock(&m_mutex);
    return m_loader;
}

QList<QByteArray> SimulatedLmUnit::loaderRecords() const
{
    QMutexLocker lock(&m_mutex);
    return m_records;
}

int SimulatedLmUnit::handshakes() const
{
    QMutexLocker lock(&m_mutex);
    return m_handshakes;
}

int SimulatedLmUnit::reboots() const
{
    QMutexLocker lock(&m_mutex);
    return m_reboots;
}

void SimulatedLmUnit::clearLog()
{
    QMutexLocker lock(&m_mutex);
    m_commands.clear();
    m_requests.clear();
    m_records.clear();
    // The greeting and the reboot count are kept.
    m_handshakes = 0;
}

} // namespace kvtest
