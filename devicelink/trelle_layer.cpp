/*
 * Drives the Trelle unit from a worker thread. Requests from any thread (poll, firmware, list and
 * module files, log download and erase) are checked and queued through takeAction, and runAction
 * then dispatches them to action methods on the worker. When no unit is known, a poll first tries
 * the unit's boot ROM at 9600 baud, uploads the bundled loader image as uuencoded lines with
 * running sums, and then talks to that loader at 115200 baud; a unit whose loader already answers
 * is only read and announced. Each action that changes memory runs between the loader's start and
 * end marks, erasing 64 KiB blocks before writing them in checksummed 25-byte lines and reading
 * them back in 32-byte requests. The data buffer, software version, component list and downloaded
 * log blocks are shared with other threads under m_dataMutex, and results leave the worker as
 * signals, most of them deferred through whenIdle.
 */
#include "devicelink/trelle_layer.h"

#include "devicelink/heximage.h"
#include "devicelink/hexreader.h"
#include "devicelink/kvftd_layer_base.h"
#include "devicelink/trelleprotocol.h"

#include <QBuffer>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

using namespace trelle;

namespace {
// Indices into the SIOBaudRateType table: 5 is 9600, 8 is 38400 and 10 is 115200 baud.
constexpr int BaudIndex9600 = 5;
constexpr int BaudIndex38400 = 8;
constexpr int BaudIndex115200 = 10;
// Capacities handed to the two HexImage buffers; a parsed image must fit inside them.
constexpr quint32 LoaderCapacity = 0x10000;
constexpr quint32 SoftwareCapacity = 0x200000;
constexpr quint16 SoftwareSplit = 32;
constexpr quint32 RamBase = 0x40000000;
// Accepted software images lie in blocks 0 to 6.
constexpr quint32 SoftwareBaseLowest = 0x80000000;
constexpr quint32 SoftwareBaseHighest = 0x80060000;
// With 64 KiB blocks this is 458752 (0x70000): a software segment ending beyond it is refused,
// e.g. start 0x6FFF0 with length 0x20 ends at 0x70010.
constexpr quint32 SoftwareEnd = 7 * BlockSize;
// Raw bytes per uuencoded line: 45 for the boot ROM upload, 25 for loader writes. A running sum is
// sent after every LinesPerChecksum lines and at the end.
constexpr int IspLineBytes = 45;
constexpr int LoaderLineBytes = 25;
constexpr int LinesPerChecksum = 20;
constexpr int ReadChunk = 32;
// Only this many leading bytes are read to decide whether a log block, or its last record, is
// blank.
constexpr int LogProbeBytes = 10;
constexpr quint32 LastRecordOffset = BlockSize - 40; // 65496: the last 24-byte record

struct ListBlock
{
    int block;
    bool writable;
};
// The blocks where a speed-trap list may live; only the first eight (16 to 23) are ever written,
// while all twelve are scanned for the directory and erased when they hold a list.
constexpr ListBlock ListBlocks[] = {{16, true},  {17, true},  {18, true},  {19, true},
                                    {20, true},  {21, true},  {22, true},  {23, true},
                                    {24, false}, {25, false}, {30, false}, {31, false}};
// Must equal the number of writable entries above; it caps the size of a list file at eight blocks
// (524288 bytes).
constexpr int WritableListBlocks = 8;

// Erased flash reads 0xFF, so a range of all 0xFF counts as blank; an empty range also counts as
// blank.
bool allBlank(const QByteArray &bytes)
{
    for (char c : bytes) {
        if (quint8(c) != 0xFF)
            return false;
    }
    return true;
}

// Module data and where it goes: action, first and last block.
struct ModuleTarget
{
    int action;
    int first;
    int last;
};
// Tu and Rk each get two blocks (131072 bytes); Cau gets 32 blocks, up to block 63, which lies
// inside memoryCapacity only for memory kind 1.
constexpr ModuleTarget TuTarget{Trelle_Layer::WriteTu, 26, 27};
constexpr ModuleTarget RkTarget{Trelle_Layer::WriteRk, 28, 29};
constexpr ModuleTarget CauTarget{Trelle_Layer::WriteCau, 32, 63};

// Example: Tu spans blocks 26 to 27, so (27 - 26 + 1) * 65536 = 131072 bytes.
qsizetype targetCapacity(const ModuleTarget &t)
{
    return qsizetype(t.last - t.first + 1) * BlockSize;
}
} // namespace

Trelle_Layer::Trelle_Layer(SerialIODevice *port)
    : KvDeviceWorker(port, SlowestReplyMs)
    , m_port(port)
    , m_loaderImage(std::make_unique<HexImage>(LoaderCapacity, 1))
    , m_softwareImage(std::make_unique<HexImage>(SoftwareCapacity, SoftwareSplit))
{
    setObjectName(QStringLiteral("Trelle_Layer"));
    // The timer has no parent and is deleted in the destructor; the worker starts and stops it
    // only through the startProgressSim and stopProgressSim connections, since a QTimer cannot be
    // started from another thread directly.
    auto *timer = new QTimer;
    timer->setInterval(1000);
    m_simulationTimer = timer;
    connect(timer, &QTimer::timeout, this, &Trelle_Layer::progress_sim_timer_TimeOut);
    connect(this, &Trelle_Layer::startProgressSim, timer, qOverload<>(&QTimer::start));
    connect(this, &Trelle_Layer::stopProgressSim, timer, &QTimer::stop);
    // Loaded before start() so the loader image is ready before the worker thread can run a poll.
    loadBootLoaderImage();
    start();
}

Trelle_Layer::~Trelle_Layer()
{
    // The worker thread is stopped before the timer it drives is deleted.
    finishThread();
    delete m_simulationTimer.data();
}

void Trelle_Layer::loadBootLoaderImage()
{
    QFile file(QStringLiteral(":/device_api/TRELLE_BootLoader.hex"));
    // On failure the loader image stays as constructed, with no segments.
    if (!file.open(QIODevice::ReadOnly)) {
        qCritical() << "can't load TRELLE loader hex file!";
        return;
    }
    if (!HexReader(m_loaderImage.get()).readAll(&file)) {
        qCritical() << "TRELLE loader hex file is damaged";
        m_loaderImage->clear(); // never upload half an image
    }
}

// ---- flags and requests (any thread) ----

void Trelle_Layer::poll()
{
    requestAction(Poll);
}

bool Trelle_Layer::requestAction(int code)
{
    return takeAction(code);
}

void Trelle_Layer::setData(const QByteArray &data)
{
    QMutexLocker lock(&m_dataMutex);
    m_data = data;
}

// Sets *accepted only when the text parses and fits the software blocks; the return value tells
// whether the worker took the action, so accepted can be true while the request is still refused
// because another action is pending.
bool Trelle_Layer::updateTrelleFirmware(const QByteArray &hexText, bool *accepted)
{
    if (accepted)
        *accepted = false;
    // No firmware is sent to a unit that has not been announced.
    if (!isFound())
        return false;
    // Parsed aside, so a refused request never disturbs an image being written.
    auto image = std::make_unique<HexImage>(SoftwareCapacity, SoftwareSplit);
    // QBuffer needs a non-const array, so the text is copied.
    QByteArray text = hexText;
    QBuffer buffer(&text);
    buffer.open(QIODevice::ReadOnly);
    if (!HexReader(image.get()).readAll(&buffer))
        return false;
    // Every extended address and every segment must lie within the software blocks.
    if (!image->hasBase() || image->lowestBase() < SoftwareBaseLowest ||
        image->highestBase() > SoftwareBaseHighest || image->segments().isEmpty())
        return false;
    // Each segment must end at or before SoftwareEnd; the sum is widened to 64 bits so a huge
    // length cannot wrap past the check.
    for (const HexImage::Segment &s : image->segments()) {
        if (quint64(s.start) + s.length > SoftwareEnd)
            return false;
    }
    if (accepted)
        *accepted = true;
    // The image is moved into m_softwareImage only inside takeAction's callback, so the image of a
    // running write is left alone when the request is refused.
    return takeAction(WriteSoftware, [&] { m_softwareImage = std::move(image); });
}

// The first three bytes pick the destination: list tags go to the list blocks, module tags to
// their fixed blocks; anything else, or CAU while memory kind is not 1, returns false.
bool Trelle_Layer::startFileUpdate(const QByteArray &file)
{
    if (!isFound())
        return false;
    const QByteArray tag = file.left(3);
    auto module = [&](const ModuleTarget &t) {
        // A file larger than its blocks would be stored cut short: refuse it.
        if (file.size() > targetCapacity(t))
            return false;
        return takeAction(t.action, [&] { setData(file); });
    };
    if (tag == "KTL" || tag == "TL2" || tag == "TL3") {
        // Only the KTL tag is accepted while the unit's software is older than NewTrapolaVersion.
        if (tag != "KTL" && !supportsNewTrapola())
            return false;
        if (file.size() > qsizetype(WritableListBlocks) * BlockSize)
            return false;
        QByteArray list = file;
        if (tag != "KTL") {
            // The unit reads every 64 KiB piece of a list by its "KTL" tag.
            for (qsizetype at = 0; at < list.size(); at += BlockSize) {
                // A last piece shorter than three bytes gets only as much of the tag as it has,
                // e.g. a list of 65537 bytes has its final byte replaced by 'K'.
                const qsizetype n = qMin<qsizetype>(3, list.size() - at);
                list.replace(at, n, QByteArray("KTL").left(n));
            }
        }
        return takeAction(WriteList, [&] { setData(list); });
    }
    if (tag == "TU ")
        return module(TuTarget);
    if (tag == "RK ")
        return module(RkTarget);
    // m_memoryKind is 1 only after readTrelleInfo saw hardware version 4 or above, the only case
    // where memoryCapacity reaches block 63.
    if (tag == "CAU" && m_memoryKind == 1)
        return module(CauTarget);
    return false;
}

bool Trelle_Layer::requestLogDownload()
{
    if (!isFound())
        return false;
    return requestAction(DownloadLog);
}

bool Trelle_Layer::requestLogErase()
{
    if (!isFound())
        return false;
    {
        // Only what a completed download holds may be erased.
        QMutexLocker lock(&m_dataMutex);
        if (m_downloadedBlocks.isEmpty())
            return false;
    }
    return requestAction(EraseLog);
}

bool Trelle_Layer::supportsNewTrapola() const
{
    // Written as not-less-than so only VersionTriple's operator< is needed.
    return isFound() && !(softwareVersion() < NewTrapolaVersion);
}

VersionTriple Trelle_Layer::softwareVersion() const
{
    QMutexLocker lock(&m_dataMutex);
    return m_softwareVersion;
}

QByteArray Trelle_Layer::data() const
{
    QMutexLocker lock(&m_dataMutex);
    return m_data;
}

ComponentRecords Trelle_Layer::components() const
{
    QMutexLocker lock(&m_dataMutex);
    return m_components;
}

void Trelle_Layer::progress_sim_timer_TimeOut()
{
    // Each tick moves the simulated progress by one; values from m_simulationLimit upward are not
    // emitted, so the bar stops short of where real progress resumes.
    const int value = ++m_simulatedProgress;
    if (value < m_simulationLimit)
        Q_EMIT trelleProgress(value);
}

// ---- worker loop ----

bool Trelle_Layer::isPoll(int code) const
{
    return code == Poll;
}

void Trelle_Layer::actionFailed(int code)
{
    // Relies on the numeric order of the action codes: every code from WriteSoftware through
    // WriteCau reports an update error.
    if (code >= WriteSoftware && code <= WriteCau)
        whenIdle([this] { Q_EMIT updateError(); });
    // Only a unit this worker had announced is reported lost; not one disabled meanwhile
    // (another device became current) or given up by a stop.
    if (isFound() && isEnabled() && !abortRequested())
        whenIdle([this] { Q_EMIT trelleError(); });
    // Everything learned from the unit is dropped, so the next poll has to read it again: CAU
    // files are refused until memory kind is known again.
    m_memoryKind = 0;
    forgetFound();
    QMutexLocker lock(&m_dataMutex);
    m_softwareVersion.clear();
    // A unit found again may have logged more into the blocks that were read.
    m_downloadedBlocks.clear();
}

bool Trelle_Layer::runAction(int code)
{
    // A poll marks the worker busy only once it starts a long initialisation inside actionPoll.
    if (code != Poll)
        m_busy = true;
    switch (code) {
    case Poll:
        return actionPoll();
    case WriteSoftware:
        return actionSoftware();
    case WriteList:
        return actionList();
    case WriteTu:
        return actionModule(TuTarget.first, TuTarget.last);
    case WriteRk:
        return actionModule(RkTarget.first, RkTarget.last);
    case WriteCau:
        return actionModule(CauTarget.first, CauTarget.last);
    case DownloadLog:
        return actionLog();
    case EraseLog:
        return actionEraseLog();
    case Wipe:
        return actionWipe();
    case ReadBlocks:
        return actionReadBlocks();
    case EraseStartBlock:
        return actionEraseStartBlock();
    case WriteStartBlocks:
        return actionWriteStartBlocks();
    default:
        return false;
    }
}

// ---- request primitives (worker thread) ----

bool Trelle_Layer::setBaud(int index)
{
    // A rate the bridge refused would make every following exchange talk past the unit.
    return m_port && m_port->setBaudRate(index);
}

// Succeeds as soon as the accumulated reply contains expected anywhere; reply receives the last
// accumulated bytes even when the exchange fails.
bool Trelle_Layer::sendContains(const QByteArray &request, const QByteArray &expected,
                                QByteArray *reply, int timeoutMs)
{
    QByteArray last;
    const bool ok = exchange(request, timeoutMs, [&](const QByteArray &received) {
        last = received;
        return received.contains(expected) ? Check::Done : Check::More;
    });
    if (reply)
        *reply = last;
    return ok;
}

// The reply must match byte for byte: with echo the request itself comes first, with crlf a CR LF
// ends it. Example: "A 0\r\n" with reply "0", echo and crlf expects "A 0\r\n0\r\n".
bool Trelle_Layer::sendExact(const QByteArray &request, const QByteArray &reply, int timeoutMs,
                             bool echo, bool crlf)
{
    QByteArray expected = echo ? request : QByteArray();
    expected += reply;
    if (crlf)
        expected += "\r\n";
    // The full expected length is handed to exchange so the port can wait for the whole answer.
    return exchange(
        request, timeoutMs,
        [&](const QByteArray &received) {
            if (received == expected)
                return Check::Done;
            // Once it differs it can never match.
            return expected.startsWith(received) ? Check::More : Check::Fail;
        },
        expected.size());
}

// Collects bytes until they end with terminator; data receives everything before it, and only on
// success.
bool Trelle_Layer::sendUntil(const QByteArray &request, const QByteArray &terminator,
                             QByteArray *data, int timeoutMs)
{
    QByteArray last;
    const bool ok = exchange(request, timeoutMs, [&](const QByteArray &received) {
        if (!received.endsWith(terminator))
            return Check::More;
        last = received.chopped(terminator.size());
        return Check::Done;
    });
    if (ok && data)
        *data = last;
    return ok;
}

// ---- boot ----

bool Trelle_Layer::ispSync()
{
    // The boot ROM is reached at 9600 baud; each later step depends on the one before.
    if (!setBaud(BaudIndex9600))
        return false;
    // The whole line, so its CR LF cannot arrive late into the next answer.
    if (!sendContains("?", "Synchronized\r\n", nullptr, 200))
        return false;
    if (!sendExact("Synchronized\r\n", "OK", 200, true, true))
        return false;
    if (!sendExact("24000\r\n", "OK", 200, true, true))
        return false;
    if (!sendExact("A 0\r\n", "0", 200, true, true))
        return false;
    // The rate command is not echoed, and once the ROM answers, the local port must switch to the
    // same rate or the next exchange talks past it.
    if (!sendExact("B 38400 1\r\n", "0", 200, false, true))
        return false;
    if (!setBaud(BaudIndex38400))
        return false;
    // Disabled meanwhile (another device became current): nothing is announced.
    return announceFound([this] { Q_EMIT trelleFound(); });
}

// Writes each loader segment into the unit's RAM as uuencoded lines without waiting for a reply
// per line, only for the checksum replies. progressMaximum scales the emitted percentages; 0 emits
// none.
bool Trelle_Layer::uploadBootLoader(int progressMaximum)
{
    const QList<HexImage::Segment> segments = m_loaderImage->segments();
    quint64 total = 0;
    for (const HexImage::Segment &s : segments)
        total += s.length;
    quint64 sent = 0;
    int lastPercent = 0;
    for (const HexImage::Segment &s : segments) {
        // Address and length go in decimal; the address is the image base plus the segment offset.
        const QByteArray command = QByteArray("W ") +
                                   QByteArray::number(m_loaderImage->base() + s.start) + ' ' +
                                   QByteArray::number(s.length) + "\r\n";
        if (!sendExact(command, "0", 200, false, true))
            return false;
        quint64 sum = 0;
        int lines = 0;
        for (quint32 done = 0; done < s.length;) {
            const quint32 n = qMin<quint32>(IspLineBytes, s.length - done);
            const QByteArray bytes = m_loaderImage->getData(s.start + done, n);
            if (quint32(bytes.size()) != n)
                return false;
            if (!writeRaw(uuEncodeLine(bytes) + "\r\n"))
                return false;
            for (char b : bytes)
                sum += quint8(b);
            done += n;
            ++lines;
            if ((lines % LinesPerChecksum == 0 && done < s.length) || done == s.length) {
                if (!sendExact(QByteArray::number(sum) + "\r\n", "OK", 200, false, true))
                    return false;
                sum = 0;
            }
            if (progressMaximum > 0 && total > 0) {
                sent += n;
                // Example: with 10000 bytes in all and 4500 sent, 4500 / 10000 * 97 gives 43.
                const int percent = int(double(sent) / double(total) * progressMaximum);
                if (percent != lastPercent) {
                    Q_EMIT trelleProgress(percent);
                    lastPercent = percent;
                }
            }
        }
    }
    if (!sendExact("U 15774\r\n", "0", 200, false, true))
        return false;
    // Whether the loader runs is learned from loaderConnect, not from this answer.
    sendExact("G " + QByteArray::number(RamBase) + " A\r\n", "0\r", 500, false, false);
    return true;
}

bool Trelle_Layer::loaderPing()
{
    if (!setBaud(BaudIndex115200))
        return false;
    // The loader answers at 115200 baud, so the port is switched before the probe.
    return sendExact("?", "QOK", 200, false, true);
}

bool Trelle_Layer::loaderConnect()
{
    if (!setBaud(BaudIndex115200))
        return false;
    // Up to five tries of 500 ms each, giving the loader time to come up after the start command.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (sendExact("?\r\n", "QOK", 500, false, true))
            return true;
    }
    return false;
}

// ---- loader commands ----

quint32 Trelle_Layer::memoryCapacity() const
{
    // 0x400000 is 64 blocks of 64 KiB, 0x200000 is 32; every loader read and write is checked
    // against this.
    return m_memoryKind == 1 ? 0x400000 : 0x200000;
}

bool Trelle_Layer::loaderMark(bool start)
{
    // Brackets every change: the start mark before memory is touched, the end mark when the action
    // is done.
    return sendExact(start ? "lb\r\n" : "ln\r\n", "LOK", 1000, false, true);
}

bool Trelle_Layer::loaderErase(quint32 address)
{
    // The loader takes a block number, so an address inside a block erases the whole block it
    // falls in, e.g. 0x1A0000 gives block 26.
    return sendExact("E " + QByteArray::number(address / BlockSize) + "\r\n", "EOK", 2000, false,
                     true);
}

void Trelle_Layer::emitProgress(int percent, int *last)
{
    // Only changes are emitted; since the caller's last value starts at 0, an initial 0 percent is
    // not.
    if (percent != *last) {
        *last = percent;
        Q_EMIT trelleProgress(percent);
    }
}

bool Trelle_Layer::loaderWrite(quint32 address, const QByteArray &data, int progressBase,
                               int progressSpan, bool eraseFirst)
{
    // Checked before anything is sent or erased, in 64 bits so the sum cannot wrap.
    if (quint64(address) + quint64(data.size()) > memoryCapacity())
        return false;
    if (eraseFirst && !loaderErase(address))
        return false;
    // With eraseFirst, empty data still erases the block and then succeeds.
    if (data.isEmpty())
        return true;
    const QByteArray command =
        "W " + QByteArray::number(address) + ' ' + QByteArray::number(data.size()) + "\r\n";
    // The loader answers the write command only by echoing it.
    if (!sendExact(command, {}, 500, true, false))
        return false;
    quint64 sum = 0;
    int lines = 0;
    int lastPercent = 0;
    for (qsizetype done = 0; done < data.size();) {
        const qsizetype n = qMin<qsizetype>(LoaderLineBytes, data.size() - done);
        const QByteArray bytes = data.mid(done, n);
        const QByteArray line = uuEncodeLine(bytes) + "\r\n";
        bool sent = false;
        // Each 25-byte line is sent up to three times, waiting 800 ms each time for its DOK.
        for (int attempt = 0; attempt < 3 && !sent; ++attempt)
            sent = sendExact(line, "DOK", 800, false, true);
        if (!sent)
            return false;
        for (char b : bytes)
            sum += quint8(b);
        done += n;
        ++lines;
        if (lines % LinesPerChecksum == 0 && done < data.size()) {
            if (!sendExact(QByteArray::number(sum) + "\r\n", "WOK", 500, false, true))
                return false;
            sum = 0;
        } else if (done == data.size()) {
            if (!sendExact(QByteArray::number(sum) + "\r\n", "WWOK", 500, false, true))
                return false;
        }
        if (progressSpan > 0)
            emitProgress(progressBase + int(double(done) / double(data.size()) * progressSpan),
                         &lastPercent);
    }
    return true;
}

// Reads in 32-byte requests and appends each chunk to out, which is cleared first; on failure out
// keeps the chunks read so far.
bool Trelle_Layer::loaderRead(quint32 address, quint32 length, QByteArray *out, int progressBase,
                              int progressSpan)
{
    if (quint64(address) + length > memoryCapacity())
        return false;
    out->clear();
    int lastPercent = 0;
    for (quint32 done = 0; done < length;) {
        const quint32 n = qMin<quint32>(ReadChunk, length - done);
        // Address and count go in hex, e.g. 32 bytes at 0x100000 become "r100000 20\r\n".
        const QByteArray request =
            "r" + QByteArray::number(address + done, 16) + ' ' + QByteArray::number(n, 16) + "\r\n";
        QByteArray bytes;
        // Exactly n bytes and the terminator; anything else fails the read.
        const bool ok = exchange(
            request, 1000,
            [&](const QByteArray &received) {
                switch (readReply(received, n, &bytes)) {
                case ReadReply::Complete:
                    return Check::Done;
                case ReadReply::Invalid:
                    return Check::Fail;
                default:
                    return Check::More;
                }
            },
            readReplySize(n));
        if (!ok)
            return false;
        out->append(bytes);
        done += n;
        if (progressSpan > 0)
            emitProgress(progressBase + int(double(done) / double(length) * progressSpan),
                         &lastPercent);
    }
    return true;
}

bool Trelle_Layer::loaderQuery(const QByteArray &request, const QByteArray &terminator,
                               QByteArray *answer)
{
    return sendUntil(request, terminator, answer, 500);
}

// blank is written only when the read succeeds.
bool Trelle_Layer::isBlank(quint32 address, int length, bool *blank)
{
    QByteArray bytes;
    if (!loaderRead(address, quint32(length), &bytes, 0, 0))
        return false;
    *blank = allBlank(bytes);
    return true;
}

// Reads the serial number, hardware, region and, when the region is known, software version, then
// the unit table and the list directory, and publishes the whole component list at the end. The
// list is emptied first, so other threads see no components while it is rebuilt.
bool Trelle_Layer::readTrelleInfo()
{
    {
        QMutexLocker lock(&m_dataMutex);
        m_components.clear();
    }
    QByteArray answer;
    if (!loaderQuery("SN\r\n", "SOK\r\n", &answer))
        return false;
    const ComponentId id = serialNumberId(answer);

    if (!loaderQuery("VH\r\n", " HVOK\r\n", &answer))
        return false;
    const int hardware = hardwareVersion(answer);
    // Hardware version 4 or above selects the larger memory, which also allows CAU files.
    m_memoryKind = hardware >= 4 ? 1 : 0;

    if (!loaderQuery("VR\r\n", " RVOK\r\n", &answer))
        return false;
    bool unknownRegion = false;
    const quint8 region = regionCode(answer, &unknownRegion);

    VersionTriple version;
    bool haveVersion = false;
    if (!unknownRegion) {
        if (!loaderQuery("VS\r\n", " SVOK\r\n", &answer))
            return false;
        haveVersion = trelle::softwareVersion(answer, &version);
        if (haveVersion) {
            QMutexLocker lock(&m_dataMutex);
            m_softwareVersion = version;
        }
    }

    ComponentRecords list;
    QByteArray header;
    // The unit table starts with a 16-byte header holding the entry count, followed by 16-byte
    // entries.
    if (!loaderRead(UnitTableBlock * BlockSize, 16, &header, 0, 0))
        return false;
    const int count = unitTableCount(header);
    for (int i = 0; i < count; ++i) {
        QByteArray entry;
        if (!loaderRead(UnitTableBlock * BlockSize + 16 + 16 * quint32(i), 16, &entry, 0, 0))
            return false;
        const ComponentRecord record = unitTableRecord(entry);
        // The Trelle entry only supplies the version when VS did not; speed-trap list entries are
        // left out here and come from the directory scan instead.
        if (record.type() == ComponentTrelle) {
            if (!haveVersion) {
                version = record.version();
                haveVersion = true;
            }
        } else if (record.type() != ComponentSpeedTrapList) {
            list.append(record);
        }
    }
    // The Trelle record is always added, built from the queried identity, hardware and region.
    list.append(ComponentRecord(ComponentTrelle, version.major(), version.minor(), version.build(),
                                0, quint8(hardware), 0, region, id));
    // The list is published even when the directory scan fails, holding what was read up to that
    // point.
    const bool ok = readDatabaseDirectory(&list);
    QMutexLocker lock(&m_dataMutex);
    m_components = list;
    return ok;
}

bool Trelle_Layer::readDatabaseDirectory(ComponentRecords *list)
{
    for (const ListBlock &lb : ListBlocks) {
        const quint32 start = quint32(lb.block) * BlockSize;
        QByteArray head;
        if (!loaderRead(start, 8, &head, 0, 0))
            return false;
        // Only blocks whose first bytes read KTL hold a list directory.
        if (!head.startsWith("KTL"))
            continue;
        // The descrambling chain restarts at 0 for each block; each entry is descrambled with its
        // offset inside the block.
        quint8 chain = 0;
        for (int i = 0; i < DirectoryEntries; ++i) {
            QByteArray entry;
            if (!loaderRead(start + quint32(i * DirectoryEntrySize), DirectoryEntrySize, &entry, 0,
                            0))
                return false;
            descrambleEntry(reinterpret_cast<quint8 *>(entry.data()), i * DirectoryEntrySize,
                            chain);
            ComponentRecord record;
            if (!directoryRecord(entry, &record))
                return true; // the end of the directory ends the whole scan
            list->append(record);
        }
    }
    return true;
}

bool Trelle_Layer::checkLogPresent()
{
    bool present = false;
    // The log counts as present when any ring block has a non-blank start; on a read failure
    // m_logPresent keeps its old value.
    for (int k = 0; k < LogRingBlocks; ++k) {
        bool blank = true;
        if (!isBlank(quint32(LogRingFirstBlock + k) * BlockSize, LogProbeBytes, &blank))
            return false;
        present = present || !blank;
    }
    m_logPresent = present;
    return true;
}

// Erases and writes one block at a time, only as many blocks as the data needs, so blocks past its
// end stay as they were; empty data touches nothing.
bool Trelle_Layer::writeBlocks(int first, int last, const QByteArray &data)
{
    // Callers refuse data larger than the blocks before they start.
    if (data.size() > qsizetype(last - first + 1) * BlockSize)
        return false;
    int base = 0;
    qsizetype done = 0;
    for (int b = first; b <= last && done < data.size(); ++b) {
        const qsizetype n = qMin<qsizetype>(BlockSize, data.size() - done);
        // Each block's share of 100 percent follows its share of the data, e.g. 100000 bytes give
        // 65 for the first block and 34 for the second.
        const int span = int(double(n) / double(data.size()) * 100);
        if (!loaderWrite(quint32(b) * BlockSize, data.mid(done, n), base, span, true))
            return false;
        base += span;
        done += n;
    }
    return true;
}

bool Trelle_Layer::readBlocks(int first, int last, QByteArray *out)
{
    const int blocks = last - first + 1;
    // Equal shares per block, e.g. three blocks get 33 each; out is appended to, not cleared.
    const int span = int(100.0 / blocks);
    int base = 0;
    for (int b = first; b <= last; ++b) {
        QByteArray bytes;
        if (!loaderRead(quint32(b) * BlockSize, BlockSize, &bytes, base, span))
            return false;
        out->append(bytes);
        base += span;
    }
    return true;
}

// ---- actions ----

bool Trelle_Layer::actionPoll()
{
    // Three cases: a known unit is only pinged; a unit answering the boot ROM gets the loader
    // uploaded and is then read; otherwise a unit whose loader already runs is read and announced.
    bool ok = false;
    if (isFound()) {
        ok = loaderPing();
    } else if (ispSync()) {
        m_busy = true;
        Q_EMIT initBegin();
        // The upload fills 0 to 97 percent; 98 and 99 mark reading the unit's information.
        ok = uploadBootLoader(97) && loaderConnect();
        if (ok) {
            Q_EMIT trelleProgress(98);
            ok = readTrelleInfo() && checkLogPresent();
        }
        if (ok) {
            Q_EMIT trelleProgress(99);
            loaderMark(false);
            whenIdle([this] { Q_EMIT initReady(); });
        }
    } else if (loaderPing()) {
        m_busy = true;
        // The unit's identity must be read before it is announced: a unit that cannot
        // tell its serial number is not taken as found with an all-zero identity.
        if (readTrelleInfo()) {
            checkLogPresent();
            loaderMark(false);
            ok = announceFound([this] { Q_EMIT trelleFound(); });
            if (ok)
                whenIdle([this] { Q_EMIT initReady(); });
        }
    }
    // Emitted after every poll, whatever its result.
    whenIdle([this] { Q_EMIT pollDone(); });
    return ok;
}

bool Trelle_Layer::actionSoftware()
{
    // Each touched block is erased once first, then the segments are written with eraseFirst false
    // so writing one cannot wipe another.
    const QList<HexImage::Segment> segments = m_softwareImage->segments();
    if (!loaderMark(true))
        return false;
    quint64 total = 0;
    for (const HexImage::Segment &s : segments)
        total += s.length;
    // Each touched block is erased once before anything is written: two segments in one
    // block, or one segment over two blocks, then keep every byte.
    QList<int> blocks;
    for (const HexImage::Segment &s : segments) {
        if (s.length == 0)
            continue;
        // Example: a segment at 0x1FFF0 of 0x20 bytes touches blocks 1 and 2.
        for (quint32 b = s.start / BlockSize; b <= (s.start + s.length - 1) / BlockSize; ++b) {
            if (!blocks.contains(int(b)))
                blocks.append(int(b));
        }
    }
    for (int b : blocks) {
        if (!loaderErase(quint32(b) * BlockSize))
            return false;
    }
    int base = 0;
    for (const HexImage::Segment &s : segments) {
        const int span = total ? int(double(s.length) / double(total) * 100) : 0;
        const QByteArray bytes = m_softwareImage->getData(s.start, s.length);
        if (quint32(bytes.size()) != s.length || !loaderWrite(s.start, bytes, base, span, false))
            return false;
        base += span;
    }
    // The image is cleared only after a complete write.
    m_softwareImage->clear();
    return readTrelleInfo() && finishAction();
}

bool Trelle_Layer::actionList()
{
    // Both the room check and the write use this copy, so a later setData cannot change the list
    // mid-write.
    const QByteArray list = data();
    if (!loaderMark(true))
        return false;
    // The list goes into writable blocks that are blank or hold a list (erased below). When
    // those cannot hold it, nothing is touched: it would otherwise be stored cut short.
    int room = 0;
    for (const ListBlock &lb : ListBlocks) {
        QByteArray head;
        // Non-writable blocks are not read here; their empty head never counts as room.
        if (lb.writable && !loaderRead(quint32(lb.block) * BlockSize, 8, &head, 0, 0))
            return false;
        if (lb.writable && (allBlank(head) || head.startsWith("KTL")))
            ++room;
    }
    // Example: a 150000-byte list needs three blocks of room.
    if (qsizetype(room) * BlockSize < list.size())
        return false;
    int lastPercent = 0;
    const int tableSize = int(std::size(ListBlocks));
    for (int i = 0; i < tableSize; ++i) {
        const quint32 start = quint32(ListBlocks[i].block) * BlockSize;
        QByteArray head;
        if (!loaderRead(start, 8, &head, 0, 0))
            return false;
        // Lists in every table block are erased, the non-writable ones too, although only writable
        // blocks are written afterwards.
        if (head.startsWith("KTL") && !loaderErase(start))
            return false;
        // The erase pass fills 0 to 4 percent.
        emitProgress(int(double(i) / tableSize * 5), &lastPercent);
    }
    // The cg command can take up to 30 s and gives no progress, so the timer ticks the bar from 6
    // to 19 once a second meanwhile.
    m_simulationLimit = 20;
    m_simulatedProgress = 5;
    Q_EMIT startProgressSim();
    const bool compiled = sendExact("cg\r\n", "COK", 30000, false, true);
    Q_EMIT stopProgressSim();
    if (!compiled)
        return false;

    // Checked again after the erase, before anything is written.
    QList<int> targets;
    for (const ListBlock &lb : ListBlocks) {
        if (!lb.writable)
            continue;
        bool blank = false;
        if (!isBlank(quint32(lb.block) * BlockSize, 8, &blank))
            return false;
        if (blank)
            targets.append(lb.block);
    }
    if (qsizetype(targets.size()) * BlockSize < list.size())
        return false;

    qsizetype done = 0;
    // The write fills the remaining 20 to 100 percent; e.g. 150000 bytes over three blocks take
    // 34, 34 and 10.
    int base = 20;
    for (int block : targets) {
        if (done >= list.size())
            break;
        const qsizetype n = qMin<qsizetype>(BlockSize, list.size() - done);
        const int span = int(double(n) / double(list.size()) * (100 - base));
        if (!loaderWrite(quint32(block) * BlockSize, list.mid(done, n), base, span, false))
            return false;
        base += span;
        done += n;
    }
    if (!readTrelleInfo() || !loaderMark(false))
        return false;
    // The buffer is cleared only after success; after a failure it still holds the list.
    setData({});
    whenIdle([this] { Q_EMIT trelleDone(); });
    return true;
}

// Every action that changed the unit ends by clearing the loader's busy mark; only then is
// it reported done.
bool Trelle_Layer::finishAction()
{
    if (!loaderMark(false))
        return false;
    whenIdle([this] { Q_EMIT trelleDone(); });
    return true;
}

bool Trelle_Layer::actionModule(int first, int last)
{
    // On failure the file stays in the buffer; it is cleared only after every block was written.
    const QByteArray file = data();
    if (!loaderMark(true) || !writeBlocks(first, last, file))
        return false;
    setData({});
    return finishAction();
}

bool Trelle_Layer::actionLog()
{
    {
        QMutexLocker lock(&m_dataMutex);
        // Cleared first so a failed download leaves nothing for requestLogErase to erase.
        m_downloadedBlocks.clear();
    }
    if (!loaderMark(true))
        return false;
    setData({});
    QList<bool> used, full;
    // A block is used when its start is not blank and full when its last record is not blank
    // either; logRingOrder turns these flags into the read order.
    for (int k = 0; k < LogRingBlocks; ++k) {
        const quint32 start = quint32(LogRingFirstBlock + k) * BlockSize;
        bool blank = true;
        if (!isBlank(start, LogProbeBytes, &blank))
            return false;
        used.append(!blank);
        bool lastBlank = true;
        if (!blank && !isBlank(start + LastRecordOffset, LogProbeBytes, &lastBlank))
            return false;
        full.append(!blank && !lastBlank);
    }
    const QList<int> order = logRingOrder(used, full);
    if (!order.isEmpty()) {
        // Equal progress shares per block, e.g. three blocks get 33 each.
        const int span = 100 / int(order.size());
        int base = 0;
        QByteArray log;
        for (int k : order) {
            QByteArray bytes;
            const bool ok = loaderRead(quint32(LogRingFirstBlock + k) * BlockSize, BlockSize,
                                       &bytes, base, span);
            log += bytes;
            // Published after every block, even the failing one, so the buffer holds what has been
            // read so far.
            setData(log);
            if (!ok)
                return false;
            base += span;
        }
    }
    if (!loaderMark(false))
        return false;
    // Nothing is erased here: the log stays on the unit until it has been imported, and then
    // only the blocks this download holds whole are erased (eraseTrelleLog).
    m_logPresent = !order.isEmpty();
    {
        QMutexLocker lock(&m_dataMutex);
        m_downloadedBlocks = order;
    }
    whenIdle([this] { Q_EMIT trelleDone(); });
    return true;
}

bool Trelle_Layer::actionEraseLog()
{
    QList<int> blocks;
    {
        QMutexLocker lock(&m_dataMutex);
        // Taken out and cleared under the lock, so one download is erased at most once; after a
        // failure a second request finds nothing to erase.
        blocks = std::exchange(m_downloadedBlocks, {});
    }
    if (blocks.isEmpty() || !loaderMark(true))
        return false;
    for (int k : blocks) {
        if (!loaderErase(quint32(LogRingFirstBlock + k) * BlockSize))
            return false;
    }
    // Records the unit wrote into other blocks meanwhile are still there.
    if (!checkLogPresent())
        return false;
    return finishAction();
}

bool Trelle_Layer::actionWipe()
{
    if (!loaderMark(true))
        return false;
    // Erases blocks 6 to 31 but leaves block 8; progress runs from (6 - 5) / 26 * 100 = 3 to 100
    // and is emitted for block 8 too.
    for (int b = 6; b <= 31; ++b) {
        if (b != 8 && !loaderErase(quint32(b) * BlockSize))
            return false;
        Q_EMIT trelleProgress(int(double(b - 5) / 26 * 100));
    }
    return readTrelleInfo() && finishAction();
}

bool Trelle_Layer::actionReadBlocks()
{
    if (!loaderMark(true))
        return false;
    setData({});
    QByteArray bytes;
    // The range comes from m_startBlock and m_blockCount; the buffer is published even after a
    // failed read, holding the blocks read until then.
    const bool ok = readBlocks(m_startBlock, m_startBlock + m_blockCount - 1, &bytes);
    setData(bytes);
    if (!ok || !loaderMark(false))
        return false;
    whenIdle([this] { Q_EMIT trelleDone(); });
    return true;
}

bool Trelle_Layer::actionEraseStartBlock()
{
    if (!loaderMark(true) || !loaderErase(quint32(m_startBlock) * BlockSize) || !loaderMark(false))
        return false;
    whenIdle([this] { Q_EMIT trelleDone(); });
    return true;
}

bool Trelle_Layer::actionWriteStartBlocks()
{
    const QByteArray bytes = data();
    // Rounded up to whole blocks, e.g. 70000 bytes give 2; empty data still names one block, and
    // writeBlocks then touches nothing.
    const int blocks = int((bytes.size() + BlockSize - 1) / BlockSize);
    if (!loaderMark(true) || !writeBlocks(m_startBlock, m_startBlock + qMax(1, blocks) - 1, bytes))
        return false;
    setData({});
    return finishAction();
}
