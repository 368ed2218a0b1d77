#pragma once
// Framing of the link to the LM display unit: a command byte and a zero-stuffed payload
// travel in one frame with addresses, a length byte and an XOR check byte.
#include <QByteArray>
#include <QObject>

class QIODevice;

// One received frame.
struct Kv_Frame
{
    quint8 src = 0;
    quint8 dst = 0;
    quint8 cmd = 0;
    QByteArray payload;
};

class Kv_DeviceProtocolStack : public QObject
{
    Q_OBJECT
public:
    static constexpr quint8 HostAddress = 0x01;
    static constexpr quint8 LmAddress = 0x66;
    static constexpr int HostMode = 1;
    // The length byte counts the whole frame, so the stuffed payload has at most this size.
    static constexpr int MaxWirePayload = 255 - 7;

    // Mode 1 is the host end (address 1); any other mode answers as the LM unit.
    Kv_DeviceProtocolStack(QIODevice *device, int mode);

    // Builds one frame and writes it with a single write call. False when the payload does not
    // fit one frame (nothing is written) or the write failed.
    bool sendFrame(quint8 dst, quint8 cmd, const QByteArray &payload);

    // Feeds bytes through the receive machine. Returns true with the first frame that completes
    // with a matching check byte; bytes after it are kept and looked at by the next call (which
    // may pass no new bytes). False when the bytes end first; a partial frame waits in the state.
    bool receiveFrame(const QByteArray &bytes, Kv_Frame *out);

    // Bytes received after the last delivered frame that were not looked at yet.
    bool hasPendingBytes() const { return m_pendingPos < m_pending.size(); }
    // Forgets everything received: the kept bytes and a partly received frame.
    void resetReceiver();

    int state() const { return m_state; }
    quint8 ownAddress() const { return m_own; }
    const QByteArray &transmitBuffer() const { return m_tx; }

    // The fewest wire bytes of a frame with this many payload bytes (more when it holds zeros).
    static constexpr qsizetype frameSize(qsizetype payloadSize) { return 7 + payloadSize; }
    // The wire bytes of one frame; empty when the stuffed payload is larger than one frame holds.
    static QByteArray buildFrame(quint8 dst, quint8 src, quint8 cmd, const QByteArray &payload);

private:
    void clearFrame();

    QIODevice *m_device;
    int m_state = 0;
    quint8 m_src = 0;
    quint8 m_dst = 0;
    quint8 m_cmd = 0;
    QByteArray m_payload;
    quint8 m_check = 0;
    quint8 m_remaining = 0;
    quint8 m_own;
    QByteArray m_tx;
    QByteArray m_pending;
    qsizetype m_pendingPos = 0;
};
