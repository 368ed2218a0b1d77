/*
 * Builds and parses frames of two zero bytes, destination, source, length, command, stuffed
 * payload and XOR check. receiveFrame runs a byte-by-byte state machine held in m_state and the
 * frame fields, so one frame may arrive over several calls, and keeps bytes after a delivered
 * frame in m_pending until the next call.
 */
#include "devicelink/kv_deviceprotocolstack.h"

#include <QIODevice>

namespace {
// Run counts wrap the remaining count, so a corrupt stream could grow a payload without end;
// no real frame expands beyond every wire byte being a run of 255 zeros.
constexpr qsizetype MaxPayload = qsizetype(Kv_DeviceProtocolStack::MaxWirePayload) * 255;
} // namespace

Kv_DeviceProtocolStack::Kv_DeviceProtocolStack(QIODevice *device, int mode)
    : QObject(nullptr)
    , m_device(device)
    , m_own(mode == HostMode ? HostAddress : LmAddress)
{}

// Each zero payload byte goes out as 00 01, a run of one zero. Example: payload 05 00 gives
// wirePayload 3, length byte 0A and wire bytes 00 00 dst src 0A cmd 05 00 01 check, with check =
// dst ^ src ^ 0A ^ cmd ^ 05 ^ 01.
QByteArray Kv_DeviceProtocolStack::buildFrame(quint8 dst, quint8 src, quint8 cmd,
                                              const QByteArray &payload)
{
    const qsizetype zeros = payload.count('\0');
    const qsizetype wirePayload = payload.size() + zeros;
    // MaxWirePayload keeps the length byte, wirePayload + 7, at most 255.
    if (wirePayload > MaxWirePayload)
        return {};
    QByteArray frame;
    frame.resize(frameSize(wirePayload));
    char *p = frame.data();
    p[0] = 0;
    p[1] = 0;
    p[2] = char(dst);
    p[3] = char(src);
    p[4] = char(wirePayload + 7);
    p[5] = char(cmd);
    quint8 check = dst ^ src ^ quint8(wirePayload + 7) ^ cmd;
    char *w = p + 6;
    for (const char c : payload) {
        *w++ = c;
        if (c == 0) {
            *w++ = 1;
            check ^= 1;
        } else {
            check ^= quint8(c);
        }
    }
    *w = char(check);
    return frame;
}

bool Kv_DeviceProtocolStack::sendFrame(quint8 dst, quint8 cmd, const QByteArray &payload)
{
    clearFrame();
    m_tx = buildFrame(dst, m_own, cmd, payload);
    if (m_tx.isEmpty() || !m_device)
        return false;
    return m_device->write(m_tx) == m_tx.size();
}

void Kv_DeviceProtocolStack::clearFrame()
{
    m_src = m_dst = m_cmd = 0;
    m_payload.clear();
    m_check = 0;
    m_remaining = 0;
}

void Kv_DeviceProtocolStack::resetReceiver()
{
    clearFrame();
    m_state = 0;
    m_pending.clear();
    m_pendingPos = 0;
}

bool Kv_DeviceProtocolStack::receiveFrame(const QByteArray &bytes, Kv_Frame *out)
{
    // New bytes replace the buffer when all earlier ones were used; with no new bytes scanning
    // resumes at m_pendingPos; otherwise the used prefix is dropped and the new bytes appended.
    qsizetype start = 0;
    if (!hasPendingBytes()) {
        m_pending = bytes;
    } else if (bytes.isEmpty()) {
        start = m_pendingPos;
    } else {
        m_pending.remove(0, m_pendingPos);
        m_pending.append(bytes);
    }
    m_pendingPos = 0;

    const auto *data = reinterpret_cast<const quint8 *>(m_pending.constData());
    const qsizetype size = m_pending.size();
    for (qsizetype i = start; i < size; ++i) {
        const quint8 b = data[i];
        switch (m_state) {
        // States 0 to 2 wait for the two zeros that start a frame; further zeros are skipped, and
        // a destination other than m_own drops the frame.
        case 0:
            if (b == 0)
                m_state = 1;
            break;
        case 1:
            m_state = b == 0 ? 2 : 0;
            break;
        case 2:
            if (b == 0)
                break;
            if (b == m_own) {
                clearFrame();
                m_check = b;
                m_dst = b;
                m_state = 3;
            } else {
                m_state = 0;
            }
            break;
        case 3:
            m_check ^= b;
            m_src = b;
            m_state = 4;
            break;
        case 4:
            // A length below 7 cannot hold the frame's fixed bytes, so the receiver starts over.
            if (b < 7) {
                m_state = 0;
            } else {
                m_check ^= b;
                m_remaining = quint8(b - 7);
                m_state = 5;
            }
            break;
        case 5:
            m_check ^= b;
            m_cmd = b;
            // m_remaining counts wire bytes of the stuffed payload, so a zero and its run count
            // take one each.
            m_state = m_remaining > 0 ? 6 : 8;
            break;
        case 6: {
            if (b == 0) {
                m_payload.append('\0');
                --m_remaining;
                m_state = 7;
                break;
            }
            // Take the run of non-zero payload bytes in one go.
            qsizetype n = 1;
            quint8 x = b;
            // The run stops at a zero, at the payload's end or at the buffer's end; the rest comes
            // on the next pass through state 6.
            while (n < m_remaining && i + n < size && data[i + n] != 0)
                x ^= data[i + n++];
            m_payload.append(reinterpret_cast<const char *>(data + i), n);
            m_check ^= x;
            m_remaining = quint8(m_remaining - n);
            i += n - 1;
            // A wrapped count lets plain bytes grow the payload as well as zero runs do.
            if (m_payload.size() > MaxPayload)
                m_state = 0;
            else if (m_remaining == 0)
                m_state = 8;
            break;
        }
        case 7:
            if (b == 0) {
                // A zero run count can only be the start of the next frame.
                m_state = 2;
                break;
            }
            m_check ^= b;
            --m_remaining;
            // A run count b stands for b zeros, the first already appended in state 6: 00 03
            // yields three zeros.
            m_payload.append(qsizetype(b - 1), '\0');
            if (m_payload.size() > MaxPayload)
                m_state = 0;
            else
                m_state = m_remaining > 0 ? 6 : 8;
            break;
        case 8:
            // A wrong check drops the frame; scanning goes on with the next byte in state 0.
            if (b == m_check) {
                if (out) {
                    out->src = m_src;
                    out->dst = m_dst;
                    out->cmd = m_cmd;
                    out->payload = std::move(m_payload);
                }
                clearFrame();
                m_state = 0;
                m_pendingPos = i + 1;
                if (!hasPendingBytes()) {
                    m_pending.clear();
                    m_pendingPos = 0;
                }
                return true;
            }
            m_state = 0;
            break;
        default:
            m_state = 0;
            break;
        }
    }
    // Every byte was scanned; a partial frame remains in the state and fields.
    m_pending.clear();
    m_pendingPos = 0;
    return false;
}
