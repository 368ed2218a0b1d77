/*
 * Drives one LM unit from a worker thread over the device protocol stack. The public request
 * methods check state under m_stateMutex and queue an action. runAction then detects, pings,
 * initialises, reads, writes or erases banks, or runs the firmware loader, using framed lmExchange
 * calls or raw loader bytes. Results go into shared fields (bank table, data, component records)
 * that the query methods read, and completion is signalled through whenIdle. A failed action
 * forgets the unit, so it has to be detected and initialised again before data requests are
 * accepted.
 */
#include "devicelink/lm_layer.h"

#include "devicelink/flashcontent.h"
#include "devicelink/kv_deviceprotocolstack.h"
#include "devicelink/validateupdatefile.h"

#include <QDeadlineTimer>
#include <QIODevice>
#include <QRegularExpression>
#include <QtDebug>

namespace {

// Screen size and character cell in pixels; LineChars is how many cells fit on one screen line (21
// × 6 = 126 of 128).
constexpr int ScreenWidth = 128;
constexpr int ScreenHeight = 64;
constexpr int CharWidth = 6;
constexpr int CharHeight = 8;
constexpr int LineChars = 21;

// The tag a firmware text must start with, chosen by the unit's generation.
const QByteArray TagLm("LM eerste regel");
const QByteArray TagLm3("LM3eerste regel");

// Calls attempt up to three times and stops at the first success.
template<typename F>
bool threeAttempts(F attempt)
{
    for (int i = 0; i < 3; ++i) {
        if (attempt())
            return true;
    }
    return false;
}

// Request payload of bank, offset high byte, offset low byte and length; bank 3, offset 0x0140, 16
// bytes gives 03 01 40 10.
QByteArray bankOffsetRequest(int bank, int offset, int n)
{
    QByteArray p;
    p.append(char(bank)).append(char(offset >> 8)).append(char(offset & 0xFF)).append(char(n));
    return p;
}

} // namespace

// m_stack is built in the initialiser list, before start() lets the worker use it.
LM_Layer::LM_Layer(QIODevice *port)
    : KvDeviceWorker(port, SlowestReplyMs)
    , m_stack(std::make_unique<Kv_DeviceProtocolStack>(port, Kv_DeviceProtocolStack::HostMode))
{
    setObjectName(QStringLiteral("LM_Layer"));
    start();
}

LM_Layer::~LM_Layer()
{
    finishThread();
}

void LM_Layer::setGreeting(const QString &greeting)
{
    QMutexLocker lock(&m_stateMutex);
    m_greeting = greeting;
}

// ---- requests ---------------------------------------------------------------------------

bool LM_Layer::request(int action, const QByteArray *data)
{
    // The data is handed over only with a request that is taken.
    return takeAction(action, [&] {
        if (data) {
            QMutexLocker state(&m_stateMutex);
            m_data = *data;
        }
    });
}

// Returns the lowest bank from 1 up whose code is nonzero, or 0 when there is none. Bank 0 holds
// the unit information and is never counted. Every caller holds m_stateMutex.
int LM_Layer::firstUsedBank() const
{
    for (int b = 1; b < m_bankTable.size(); ++b) {
        if (m_bankTable.at(b) != 0)
            return b;
    }
    return 0;
}

bool LM_Layer::requestErase()
{
    if (!m_initialised)
        return false;
    return request(EraseAction);
}

bool LM_Layer::requestReadBanks()
{
    {
        QMutexLocker lock(&m_stateMutex);
        // Refused when nothing is stored, so readBanks always has a run to read.
        if (!m_initialised || firstUsedBank() == 0)
            return false;
    }
    return request(ReadBanksAction);
}

bool LM_Layer::requestReadHeader(int size)
{
    {
        QMutexLocker state(&m_stateMutex);
        // size must fit in one bank, because the header is read from the first used bank only.
        if (!m_initialised || firstUsedBank() == 0 || size <= 0 || quint32(size) > m_bankSize)
            return false;
    }
    return takeAction(ReadHeaderAction, [&] { m_headerSize = size; });
}

bool LM_Layer::startDataUpload(const QByteArray &data)
{
    {
        // Checked under the lock because initUnit writes the geometry from the worker thread.
        // Uploading needs an erased unit, and capacity is m_lastBank banks counted from bank 1;
        // for example, 30 banks of 65 536 bytes hold 1 966 080 bytes.
        QMutexLocker lock(&m_stateMutex);
        if (!m_initialised || firstUsedBank() != 0)
            return false;
        // Refused before anything is written when the data does not fit the unit.
        if (m_bankSize == 0 || quint64(data.size()) > quint64(m_lastBank) * m_bankSize)
            return false;
    }
    return request(UploadAction, &data);
}

// *accepted reports whether the text suits this unit's generation, separately from whether the
// update could start.
bool LM_Layer::startFirmwareUpdate(const QByteArray &text, bool *accepted)
{
    if (accepted)
        *accepted = false;
    if (!firmwareFits(text))
        return false;
    if (accepted)
        *accepted = true;
    if (!m_initialised)
        return false;
    return request(FirmwareAction, &text);
}

bool LM_Layer::firmwareFits(const QByteArray &text) const
{
    // The generation is set by readUnitInfo from the firmware version.
    const QByteArray &tag = m_generation3 == 1 ? TagLm3 : TagLm;
    return text.startsWith(tag) && endsWithFirmwareTrailer(text);
}

// Called repeatedly; isPoll() marks both of these actions as polls.
void LM_Layer::poll_LM_Connected()
{
    request(isFound() ? PingAction : DetectAction);
}

void LM_Layer::portClosed()
{
    // A unit behind a closed port may come back as another unit, or the same one restarted:
    // it has to be detected and announced again.
    forgetFound();
    m_initialised = false;
    QMutexLocker lock(&m_stateMutex);
    m_mainUnitVersion.clear();
    m_components.clear();
}

// ---- queries ----------------------------------------------------------------------------

int LM_Layer::flashContent() const
{
    QMutexLocker lock(&m_stateMutex);
    if (!m_initialised)
        return -1;
    const int b = firstUsedBank();
    return b == 0 ? 0 : int(m_bankTable.at(b));
}

// The main unit version comes from the component record of type ComponentKos and is compared
// against 2.1.12.
bool LM_Layer::supportsNewTrapola() const
{
    QMutexLocker lock(&m_stateMutex);
    return isFound() && m_mainUnitVersion >= VersionTriple(2, 1, 12);
}

QByteArray LM_Layer::data() const
{
    QMutexLocker lock(&m_stateMutex);
    // A deep copy, so the caller's bytes don't share storage with the buffer the worker appends
    // to.
    return QByteArray(m_data.constData(), m_data.size());
}

ComponentRecords LM_Layer::componentRecords() const
{
    QMutexLocker lock(&m_stateMutex);
    return m_components;
}

QByteArray LM_Layer::bankTable() const
{
    QMutexLocker lock(&m_stateMutex);
    return m_bankTable;
}

// ---- worker loop ------------------------------------------------------------------------

bool LM_Layer::isPoll(int code) const
{
    return code == DetectAction || code == PingAction;
}

// Returns false when the unit is to be treated as lost. A detection that finds nothing returns
// true, since there was no unit to lose.
bool LM_Layer::runAction(int code)
{
    switch (code) {
    case DetectAction:
        if (!detectUnit())
            return true;
        // Set once a unit has answered, before the long initialisation.
        m_busy = true;
        return initUnit();
    case PingAction:
        return pingUnit();
    case UploadAction:
        m_busy = true;
        return writeBanks();
    case ReadBanksAction:
        m_busy = true;
        return readBanks();
    case ReadHeaderAction: {
        m_busy = true;
        const bool ok = readHeader(m_headerSize);
        // Cleared so that a later request has to set its own size.
        m_headerSize = 0;
        return ok;
    }
    case EraseAction:
        m_busy = true;
        return eraseBanks();
    case FirmwareAction:
        m_busy = true;
        runFirmwareLoader();
        // The unit restarts with the new firmware (or is left in its loader): it must be
        // found again.
        return false;
    default:
        return true;
    }
}

void LM_Layer::actionFailed(int)
{
    // Only a unit this worker had announced is reported lost; one disabled meanwhile (another
    // device became current) or given up by a stop is not.
    const bool wasFound = isFound();
    forgetUnit();
    if (wasFound && isEnabled() && !abortRequested())
        whenIdle([this] { Q_EMIT displayError(); });
}

void LM_Layer::finalWords()
{
    // Releases the unit with a last command whose reply is ignored.
    send(CmdRelease);
}

void LM_Layer::forgetUnit()
{
    // Nothing may be accepted on what a lost unit said.
    forgetFound();
    m_initialised = false;
    // The ping failure count starts again at zero for whatever unit is found next.
    m_pingFailures = 0;
    QMutexLocker lock(&m_stateMutex);
    m_mainUnitVersion.clear();
    m_bankTable.clear();
    m_components.clear();
}

// ---- exchanges --------------------------------------------------------------------------

bool LM_Layer::lmExchange(quint8 cmd, const QByteArray &payload, QByteArray *reply, int timeoutMs,
                          int minReplyPayload)
{
    // The reply's source and command are not compared with the request's: a late answer is
    // kept out by the quiet line before every request instead.
    const QByteArray frame = Kv_DeviceProtocolStack::buildFrame(
        Kv_DeviceProtocolStack::LmAddress, Kv_DeviceProtocolStack::HostAddress, cmd, payload);
    // An empty frame is not sent and counts as a failed exchange.
    if (frame.isEmpty())
        return false;
    // Clears any partial frame state left by an earlier exchange.
    m_stack->resetReceiver();
    // exchange hands over everything received so far; fed marks how much the stack has already
    // seen, so only new bytes are fed. After calls with 5 and then 12 bytes, the second call feeds
    // bytes 5 to 11.
    qsizetype fed = 0;
    return exchange(
        frame, timeoutMs,
        [&](const QByteArray &received) {
            Kv_Frame answer;
            const bool complete = m_stack->receiveFrame(received.mid(fed), &answer);
            fed = received.size();
            if (!complete)
                return Check::More;
            if (reply)
                *reply = answer.payload;
            return Check::Done;
        },
        Kv_DeviceProtocolStack::frameSize(minReplyPayload));
}

// Waits for a reply or the timeout but ignores the outcome.
void LM_Layer::send(quint8 cmd, const QByteArray &payload, int timeoutMs)
{
    QByteArray ignored;
    lmExchange(cmd, payload, &ignored, timeoutMs);
}

// Works in two modes. With minLength 0 it succeeds when the bytes received equal *expectedOrReply.
// With minLength above 0 it succeeds once that many bytes have come, and returns them in
// *expectedOrReply.
bool LM_Layer::lmRawExchange(const QByteArray &bytes, QByteArray *expectedOrReply, int timeoutMs,
                             int minLength)
{
    // Copied first, because the same argument is overwritten with the reply.
    const QByteArray expected = *expectedOrReply;
    QByteArray collected;
    const bool ok = exchange(
        bytes, timeoutMs,
        [&](const QByteArray &received) {
            collected = received;
            if (minLength > 0)
                return received.size() >= minLength ? Check::Done : Check::More;
            return received == expected ? Check::Done : Check::More;
        },
        minLength > 0 ? minLength : expected.size());
    if (ok && minLength > 0)
        *expectedOrReply = collected;
    return ok;
}

// ---- detection, ping, greeting ----------------------------------------------------------

bool LM_Layer::detectUnit()
{
    QByteArray reply;
    if (!lmExchange(CmdPing, {}, &reply, 200) || reply.isEmpty())
        return false;
    // A reply without its top bit set is answered with CmdRefused and is not counted as found.
    if (!(quint8(reply.at(0)) & 0x80)) {
        forgetFound();
        send(CmdRefused);
        return false;
    }
    // Sets up and switches on the screen, then writes the greeting; each send ignores its reply.
    send(CmdScreenClear);
    send(CmdScreenSetup, QByteArray(2, '\0'));
    send(CmdScreenSetup, QByteArray("\x01\x00", 2));
    send(CmdScreenMode, QByteArray("\x00\x02", 2));
    send(CmdScreenOn);
    send(CmdRelease);
    layoutGreeting();
    m_pingFailures = 0;
    // Disabled meanwhile (another device became current): nothing is announced.
    return announceFound([this] { Q_EMIT displayFound(); });
}

// One missed ping is tolerated and the second in a row fails: going from 0 to 1 failures passes,
// from 1 to 2 does not.
bool LM_Layer::pingUnit()
{
    QByteArray reply;
    if (lmExchange(CmdPing, {}, &reply, 200)) {
        m_pingFailures = 0;
        return true;
    }
    return ++m_pingFailures <= 1;
}

// Splits the greeting into screen lines and centres them. Newlines split it into parts. A part
// longer than 21 characters is refilled word by word, with each run of separators turned into one
// blank.
QList<LM_Layer::ScreenLine> LM_Layer::layoutGreetingLines(const QString &greeting)
{
    QStringList lines;
    // A run of newlines breaks the text only once.
    const QStringList parts = greeting.split(QRegularExpression(QStringLiteral("\\n+")));
    for (const QString &part : parts) {
        if (part.size() <= LineChars) {
            lines << part;
            continue;
        }
        QString line;
        // Words are letters and digits of any script ("für" is one word).
        static const QRegularExpression separators(QStringLiteral("[^\\p{L}\\p{N}]+"));
        // Punctuation in a refilled part is lost, because separators are dropped and replaced by
        // single blanks.
        const QStringList words = part.split(separators);
        for (QString word : words) {
            // A word wider than the screen is cut into screen-wide pieces.
            while (word.size() > LineChars) {
                if (!line.isEmpty())
                    lines << line;
                lines << word.left(LineChars);
                line.clear();
                word = word.mid(LineChars);
            }
            // A pending line of 18 characters plus a 4-letter word makes 22, which is more than
            // 21, so the pending line is pushed first.
            if (line.size() + word.size() > LineChars) {
                lines << line;
                line.clear();
            }
            line += word;
            // The separating blank only where the screen line has room for it.
            if (line.size() < LineChars)
                line += QLatin1Char(' ');
        }
        // The last line may end with a blank.
        if (!line.isEmpty())
            lines << line;
    }
    QList<ScreenLine> result;
    const int n = int(lines.size());
    // x centres each line, so 10 characters give (128 − 60) / 2 = 34. y centres the block, so 3
    // lines start at (64 − 24) / 2 = 20, then 28 and 36.
    for (int i = 0; i < n; ++i) {
        const int length = int(lines.at(i).size());
        result.append({(ScreenWidth - CharWidth * length) / 2,
                       (ScreenHeight - CharHeight * n) / 2 + CharHeight * i, lines.at(i)});
    }
    return result;
}

void LM_Layer::layoutGreeting()
{
    QString greeting;
    {
        QMutexLocker lock(&m_stateMutex);
        greeting = m_greeting;
    }
    for (const ScreenLine &line : layoutGreetingLines(greeting)) {
        QByteArray p;
        // Payload of x, y, 0 and 2, then each character shifted down by 32, so a blank becomes 0;
        // toLatin1 turns characters outside Latin-1 into '?'.
        p.append(char(line.x)).append(char(line.y)).append('\0').append(char(2));
        for (const char c : line.text.toLatin1())
            p.append(char(quint8(c) - 32));
        send(CmdText, p, 300);
    }
}

// ---- initialisation ---------------------------------------------------------------------

bool LM_Layer::initUnit()
{
    Q_EMIT initBegin();
    QByteArray geometry;
    // The geometry reply needs four bytes: first bank, last bank, size exponent and read chunk.
    if (!threeAttempts(
            [&] { return lmExchange(CmdGeometry, {}, &geometry, 200) && geometry.size() >= 4; }))
        return false;
    const quint8 first = quint8(geometry.at(0));
    const quint8 last = quint8(geometry.at(1));
    const quint8 exponent = quint8(geometry.at(2));
    const quint8 chunk = quint8(geometry.at(3));
    // Only the low five bits of the exponent set the bank size (an exponent of 16 would mean 65
    // 536-byte banks); the whole byte is kept in m_sizeExponent.
    if ((exponent & 31) != SupportedSizeExponent || chunk == 0 || last < 1 || first > last) {
        qWarning("LM_Layer: unsupported memory geometry (banks %d to %d, size exponent %d, "
                 "read chunk %d)",
                 first, last, exponent, chunk);
        return false;
    }
    {
        // The requests read the geometry in the caller's thread.
        QMutexLocker lock(&m_stateMutex);
        m_firstBank = first;
        m_lastBank = last;
        m_sizeExponent = exponent;
        m_readChunkSize = chunk;
        m_bankSize = quint32(1) << (exponent & 31);
        // Indexed by bank number, so it holds every bank up to the last.
        m_bankTable = QByteArray(m_lastBank + 1, '\0');
    }
    // Holds the run code so far. An empty bank ends a run. A mileage-log bank continues the
    // current run's code, or starts a log run when there is none. Any other code starts a new run.
    // Codes 5, log, log, 0, log give 5, 5, 5, 0, log.
    int running = 0;
    for (int b = 1; b <= m_lastBank; ++b) {
        int code = 0;
        if (!threeAttempts([&] { return bankContent(b, &code); }))
            return false;
        if (code == 0)
            running = 0;
        else if (code == FlashMileageLog)
            running = running == 0 ? FlashMileageLog : running;
        else if (code != running)
            running = code;
        {
            QMutexLocker lock(&m_stateMutex);
            if (b < m_bankTable.size())
                m_bankTable[b] = char(running);
        }
        // Bank scanning raises progress to at most 94, leaving the rest for the unit information;
        // bank 10 shows 30.
        Q_EMIT dataProgress(qMin(3 * b, 94));
        // A cancel returns false, the same as a failure.
        if (cancelRequested())
            return false;
    }
    Q_EMIT dataProgress(95);
    if (!readUnitInfo()) {
        qWarning("LM_Layer: the unit's information could not be read");
        return false;
    }
    Q_EMIT dataProgress(100);
    // Set only after everything has been read, so data requests are refused until the bank table
    // and the records are complete.
    m_initialised = true;
    const int content = flashContent();
    // The content code is taken now and delivered when the worker is idle.
    whenIdle([this, content] { Q_EMIT initReady(content); });
    return true;
}

// A first reply byte other than 2 counts as an empty bank (code 0); otherwise the bank's first
// eight bytes are classified.
bool LM_Layer::bankContent(int bank, int *code)
{
    QByteArray reply;
    if (!lmExchange(CmdBankContent, QByteArray(1, char(bank)), &reply, 600))
        return false;
    if (reply.isEmpty() || reply.at(0) != 2) {
        *code = 0;
        return true;
    }
    QByteArray head;
    if (!readChunk(bank, 0, 8, &head))
        return false;
    *code = classifyContent(head);
    return true;
}

// Collects the unit's own versions and identity, then the component list from bank 0: either as
// 16-byte entries after a DEV header, or as 32-byte records. Nothing is stored unless every
// required read succeeds.
bool LM_Layer::readUnitInfo()
{
    ComponentRecords records;
    VersionTriple mainUnit;
    quint8 own[7] = {}; // hardware major, minor, version major, minor, build, byte 9, byte 10
    ComponentId ownId;

    QByteArray reply;
    if (!threeAttempts([&] { return lmExchange(CmdFirmwareVersion, {}, &reply, 200); }))
        return false;
    // A short reply leaves these fields at zero and the generation flags unchanged.
    if (reply.size() >= 3) {
        own[2] = quint8(reply.at(0));
        own[3] = quint8(reply.at(1));
        own[4] = quint8(reply.at(2));
        const VersionTriple firmware(own[2], own[3], own[4]);
        // Firmware 2.0.0 and later expects the LM3 tag; 2.0.6 and later uses the new loader
        // command.
        m_generation3 = firmware >= VersionTriple(2, 0, 0) ? 1 : 0;
        m_newLoader = firmware >= VersionTriple(2, 0, 6) ? 1 : 0;
    }
    if (!threeAttempts([&] { return lmExchange(CmdHardwareVersion, {}, &reply, 200); }))
        return false;
    if (reply.size() >= 2) {
        own[0] = quint8(reply.at(0));
        own[1] = quint8(reply.at(1));
    }
    // The identity ties the unit to its library: without all eight bytes there is none.
    if (!threeAttempts(
            [&] { return lmExchange(CmdIdentity, {}, &reply, 200) && reply.size() >= 8; }))
        return false;
    for (int i = 0; i < 8; ++i)
        ownId.setByte(quint8(reply.at(i)), i);
    if (!threeAttempts([&] { return lmExchange(CmdTypeByte, {}, &reply, 200); }))
        return false;
    // The unit's own record is added only when the type byte came back.
    if (!reply.isEmpty()) {
        own[5] = quint8(reply.at(0));
        records.append(ComponentRecord(ComponentLmFirmware, own[2], own[3], own[4], own[0], own[1],
                                       own[5], own[6], ownId));
    }

    QByteArray head;
    if (!threeAttempts([&] { return readChunk(0, 0, 16, &head); }))
        return false;
    // A header of DEV, 01, 01 followed by a count byte marks the table layout.
    const bool tableLayout = head.size() >= 6 && head.startsWith(QByteArray("DEV\x01\x01", 5));
    if (tableLayout) {
        // The count is signed, so a byte above 127 gives no entries. Entry i is read at (i + 1) ×
        // 16, so entry 2 is at 48.
        const int count = qint8(head.at(5));
        for (int i = 0; i < count; ++i) {
            QByteArray e;
            if (!threeAttempts([&] { return readChunk(0, (i + 1) * 16, 16, &e); }))
                return false;
            const auto b = [&e](int k) { return quint8(e.at(k)); };
            ComponentId id;
            for (int k = 0; k < 8; ++k)
                id.setByte(b(8 + k), k);
            const ComponentRecord r(b(0), b(3), b(4), b(5), b(1), b(2), b(6), b(7), id);
            if (r.type() == ComponentKos)
                mainUnit = r.version();
            records.append(r);
        }
    } else {
        QByteArray content;
        if (!threeAttempts(
                [&] { return lmExchange(CmdBankContent, QByteArray(1, '\0'), &content, 600); }))
            return false;
        if (!content.isEmpty() && content.at(0) == 2) {
            // Walks 32-byte records until a type of 0 or -1 (byte 0xFF), the end of the bank, or a
            // failed read; a 4096-byte bank holds at most 128 records.
            for (quint32 offset = 0; offset + 32 <= m_bankSize; offset += 32) {
                QByteArray e;
                if (!readChunk(0, int(offset), 32, &e))
                    break;
                const qint8 type = qint8(e.at(0));
                if (type == 0 || type == -1)
                    break;
                // The unit's own record was built from its direct replies instead.
                if (type == ComponentLmFirmware)
                    continue;
                const auto b = [&e](int k) { return quint8(e.at(k)); };
                ComponentId id;
                for (int k = 0; k < 8; ++k)
                    id.setByte(b(12 + k), k);
                const ComponentRecord r(type, b(9), b(10), b(11), b(7), b(8), b(26), 0, id);
                if (r.type() == ComponentKos)
                    mainUnit = r.version();
                records.append(r);
            }
        }
    }
    QMutexLocker lock(&m_stateMutex);
    m_components = records;
    m_mainUnitVersion = mainUnit;
    return true;
}

// ---- memory -----------------------------------------------------------------------------

bool LM_Layer::readChunk(int bank, int offset, int length, QByteArray *out)
{
    // The range must lie within one bank: offset 4090 with length 16 in a 4096-byte bank is
    // refused.
    if (bank > m_lastBank || offset < 0 || length < 0 ||
        quint64(offset) + quint64(length) > m_bankSize)
        return false;
    out->clear();
    if (length == 0)
        return true;
    const int end = offset + length;
    while (offset < end) {
        // Stops as soon as the unit no longer counts as found.
        if (!isFound())
            return false;
        // Reads in pieces of at most the unit's read chunk; with a chunk of 64, a length of 150
        // reads 64, 64 and 22.
        const int n = qMin(int(m_readChunkSize), end - offset);
        QByteArray reply;
        // The answer: a status byte and the n bytes.
        if (!lmExchange(CmdRead, bankOffsetRequest(bank, offset, n), &reply, 500, n + 1))
            return false;
        // Fewer bytes than asked fail the attempt: the read is repeated from its start.
        if (reply.size() < n + 1 || reply.at(0) != 1)
            return false;
        out->append(reply.mid(1, n));
        offset += n;
    }
    return true;
}

bool LM_Layer::writeChunk(int bank, int offset, const QByteArray &data)
{
    // Same range rule as readChunk; each piece of at most MaxWriteChunk bytes must be confirmed by
    // a first reply byte of 1.
    if (bank > m_lastBank || offset < 0 || quint64(offset) + quint64(data.size()) > m_bankSize)
        return false;
    qsizetype pos = 0;
    while (pos < data.size()) {
        if (!isFound())
            return false;
        const int n = int(qMin<qsizetype>(MaxWriteChunk, data.size() - pos));
        QByteArray reply;
        if (!lmExchange(CmdWrite, bankOffsetRequest(bank, offset, n) + data.mid(pos, n), &reply,
                        500))
            return false;
        if (reply.isEmpty() || reply.at(0) != 1)
            return false;
        offset += n;
        pos += n;
    }
    return true;
}

// Erases banks 1 to the last, giving each up to three tries, then empties the whole bank table.
bool LM_Layer::eraseBanks()
{
    for (int b = 1; b <= m_lastBank; ++b) {
        QByteArray reply;
        if (!threeAttempts([&] {
                return lmExchange(CmdErase, QByteArray(1, char(b)), &reply, 1000) &&
                       !reply.isEmpty() && reply.at(0) == 1;
            }))
            return false;
        // Progress is capped at 99 until ready() follows.
        Q_EMIT dataProgress(qMin(3 * b, 99));
    }
    {
        QMutexLocker lock(&m_stateMutex);
        m_bankTable = QByteArray(m_lastBank + 1, '\0');
    }
    whenIdle([this] { Q_EMIT ready(); });
    return true;
}

bool LM_Layer::readBanks()
{
    int first = 0;
    int run = 0;
    {
        QMutexLocker lock(&m_stateMutex);
        // The run starts at the first bank that holds data, even when bank 1 is empty.
        first = firstUsedBank();
        if (first == 0)
            return false;
        const char code = m_bankTable.at(first);
        // The run covers each following bank with the same code: a table of 0, 0, 7, 7, 7, 3 gives
        // first 2 and run 3.
        while (first + run < m_bankTable.size() && m_bankTable.at(first + run) == code)
            ++run;
        m_data.clear();
        // Reserved for the whole run so that appending does not reallocate.
        m_data.reserve(qint64(run) * BlocksPerBank * BlockSize);
    }
    const qint64 total = qint64(run) * BlocksPerBank * BlockSize;
    qint64 received = 0;
    for (int b = first; b < first + run; ++b) {
        for (int block = 0; block < BlocksPerBank; ++block) {
            QByteArray chunk;
            if (!threeAttempts([&] { return readChunk(b, block * BlockSize, BlockSize, &chunk); }))
                return false;
            received += chunk.size();
            {
                QMutexLocker lock(&m_stateMutex);
                m_data.append(chunk);
            }
            Q_EMIT dataProgress(int(received * 100 / total));
            // A cancel keeps what has been read and returns success without ready().
            if (cancelRequested())
                return true;
        }
    }
    whenIdle([this] { Q_EMIT ready(); });
    return true;
}

bool LM_Layer::readHeader(int size)
{
    int bank = 0;
    {
        QMutexLocker lock(&m_stateMutex);
        m_data.clear();
        // The same bank the log read starts at.
        bank = firstUsedBank();
    }
    if (size <= 0 || bank == 0)
        return false;
    // Reads in pieces of min(size, 256) bytes; a size of 100 is a single read of 100 bytes.
    const int block = qMin(size, 256);
    for (int offset = 0; offset < size; offset += block) {
        QByteArray chunk;
        if (!threeAttempts([&] { return readChunk(bank, offset, block, &chunk); }))
            return false;
        {
            QMutexLocker lock(&m_stateMutex);
            m_data.append(chunk);
        }
        // Progress uses the offset before the piece, so the last value shown is below 100.
        Q_EMIT dataProgress(int(qint64(offset) * 100 / size));
        if (cancelRequested())
            return true;
    }
    whenIdle([this] { Q_EMIT ready(); });
    return true;
}

bool LM_Layer::writeBanks()
{
    QByteArray d;
    {
        QMutexLocker lock(&m_stateMutex);
        d = m_data;
    }
    int code = FlashEmpty;
    // The first eight bytes classify the whole upload. The table is cleared first so that only the
    // banks written below carry a code.
    if (d.size() > 7) {
        QMutexLocker lock(&m_stateMutex);
        m_bankTable.fill('\0');
        code = classifyContent(d.left(8));
    } else if (!d.isEmpty()) {
        // Short data still occupies its bank, which must be erased before the next upload.
        code = FlashMileageLog;
    }
    const qint64 size = d.size();
    // Banks are rounded up: 70 000 bytes in 65 536-byte banks need 2. startDataUpload has already
    // refused a bank size of 0.
    const qint64 banks = size / m_bankSize + (size % m_bankSize ? 1 : 0);
    qint64 written = 0;
    for (int b = 1; b <= banks; ++b) {
        {
            QMutexLocker lock(&m_stateMutex);
            if (b < m_bankTable.size())
                m_bankTable[b] = char(code);
        }
        // Stops inside a bank once all the data is written; the last piece may be shorter than
        // BlockSize.
        for (int block = 0; block < BlocksPerBank && written < size; ++block) {
            const QByteArray chunk = d.mid(written, BlockSize);
            if (!threeAttempts([&] { return writeChunk(b, block * BlockSize, chunk); }))
                return false;
            written += chunk.size();
            Q_EMIT dataProgress(int(written * 100 / size));
            if (cancelRequested())
                return true;
        }
    }
    whenIdle([this] { Q_EMIT ready(); });
    return true;
}

// ---- firmware ---------------------------------------------------------------------------

bool LM_Layer::loaderHandshake()
{
    // Sends Y and waits up to 500 ms for a Y echo.
    const auto once = [this] {
        QByteArray echo("Y");
        return lmRawExchange("Y", &echo, 500, 0);
    };
    bool ok = false;
    // Needs a first echo within five tries, then a second within two more.
    for (int i = 0; i < 5 && !ok; ++i)
        ok = once();
    if (!ok)
        return false;
    return once() || once();
}

// Turns a line of hex digit pairs into bytes. A pair that does not parse gives 0, and an odd last
// digit stands alone: "0A1F" gives 0x0A 0x1F, and "0G" gives 0.
QByteArray LM_Layer::loaderRecordBytes(const QByteArray &line)
{
    const QByteArray digits = line.trimmed();
    QByteArray bytes;
    for (qsizetype i = 0; i < digits.size(); i += 2) {
        bool ok = false;
        const int value = digits.mid(i, 2).toInt(&ok, 16);
        bytes.append(char(ok ? value : 0));
    }
    return bytes;
}

bool LM_Layer::runFirmwareLoader()
{
    QByteArray text;
    {
        QMutexLocker lock(&m_stateMutex);
        text = m_data;
    }
    // m_newLoader is set by readUnitInfo from the firmware version.
    const quint8 cmd = m_newLoader == 1 ? CmdLoaderNew : CmdLoaderOld;
    QByteArray reply;
    // The loader command must be acknowledged by a first reply byte of 1 before the handshake.
    if (!threeAttempts([&] {
            return lmExchange(cmd, {}, &reply, 1000) && !reply.isEmpty() && reply.at(0) == 1;
        }))
        return false;
    if (!loaderHandshake())
        return false;

    const qsizetype size = text.size();
    // Returns the next line with its newline, or the rest of the text, and moves *pos past it.
    const auto nextLine = [&text, size](qsizetype *pos) {
        const qsizetype nl = text.indexOf('\n', *pos);
        const qsizetype end = nl < 0 ? size : nl + 1;
        const QByteArray line = text.mid(*pos, end - *pos);
        *pos = end;
        return line;
    };
    qsizetype pos = 0;
    nextLine(&pos); // the tag line
    int percent = -1;
    bool rebooted = false;
    while (pos < size && !rebooted) {
        const QByteArray line = nextLine(&pos);
        // Progress counts bytes consumed, so position 5 000 of 20 000 shows 25; dataProgress is
        // emitted only when the percentage changes.
        const int now = int(qint64(pos) * 100 / size);
        if (now != percent) {
            percent = now;
            Q_EMIT dataProgress(percent);
        }
        // The last line is the trailer, which is never sent.
        if (pos >= size)
            break;
        // A blank line gives no bytes and is skipped.
        const QByteArray record = loaderRecordBytes(line);
        if (record.isEmpty())
            continue;
        bool accepted = false;
        // Each record goes out up to MaxLineSends times. A timeout re-runs the handshake before
        // the next send; any other answer that is neither an ACK nor a restart is simply resent.
        for (int sends = 0; sends < MaxLineSends && !accepted && !rebooted; ++sends) {
            if (abortRequested())
                return false;
            QByteArray answer;
            // Waits for four bytes of answer.
            if (!lmRawExchange(record, &answer, 500, 4)) {
                loaderHandshake();
                continue;
            }
            // Byte 0 of the answer is not compared; bytes 1 to 3 must read ACK. An answer starting
            // with REBO ends the transfer.
            if (answer.mid(1, 3) == "ACK")
                accepted = true;
            else if (answer.left(4) == "REBO")
                rebooted = true;
        }
        if (!accepted && !rebooted) {
            qWarning("LM_Layer: the firmware loader did not take a record; update abandoned");
            return false;
        }
    }
    // Reaching the end of the text without a REBO answer counts as a failure.
    if (!rebooted) {
        qWarning("LM_Layer: the unit did not restart after the firmware update");
        return false;
    }
    whenIdle([this] { Q_EMIT ready(); });
    return true;
}
