#include "support/kvtesthttpserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace kvtest {

namespace {

// The committed TLS material (tests/support/certs, made by tools/make-test-certs.sh).
QByteArray certificateFile(const char *name)
{
    // KV_TEST_CERT_DIR is a string macro joined to the slash at compile time; a missing file ends
    // the test run through qFatal rather than giving an empty certificate.
    QFile file(QStringLiteral(KV_TEST_CERT_DIR "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("Test certificate %s is missing", name);
    return file.readAll();
}

} // namespace

KvTestHttpServer::KvTestHttpServer(const QString &rootFolder, QObject *parent)
    : QObject(parent)
    , m_root(rootFolder)
{}

KvTestHttpServer::~KvTestHttpServer()
{
    // The blocking call runs in the server's thread and returns once it is done, so the destructor
    // must not run in that thread itself.
    if (m_thread) {
        // The sockets and the listening server go in their own thread, before it ends.
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_server.reset();
                qDeleteAll(findChildren<QTcpSocket *>(Qt::FindDirectChildrenOnly));
            },
            Qt::BlockingQueuedConnection);
        // The thread has stopped before the rest of the object is destroyed.
        m_thread->quit();
        m_thread->wait();
        return;
    }
    // Without a thread: stop listening; the sockets go with the object as its children.
    if (m_server)
        m_server->close();
}

QSslCertificate KvTestHttpServer::testCaCertificate()
{
    return QSslCertificate(certificateFile("test-ca.crt"), QSsl::Pem);
}

QString KvTestHttpServer::testCaFile()
{
    return QStringLiteral(KV_TEST_CERT_DIR "/test-ca.crt");
}

// Port 0 lets the system choose a free port, read back into m_port; false when binding fails, with
// m_port left unchanged.
bool KvTestHttpServer::listen()
{
    if (m_https) {
        auto server = std::make_unique<QSslServer>();
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(QSslCertificate(certificateFile("server.crt"), QSsl::Pem));
        tls.setPrivateKey(QSslKey(certificateFile("server.key"), QSsl::Rsa, QSsl::Pem));
        tls.setPeerVerifyMode(QSslSocket::VerifyNone); // clients show no certificate
        server->setSslConfiguration(tls);
        m_server = std::move(server);
    } else {
        m_server = std::make_unique<QTcpServer>();
    }
    // A TLS connection is pending only after its handshake.
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this,
            &KvTestHttpServer::onNewConnection);
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        return false;
    m_port = m_server->serverPort();
    return true;
}

// The thread starts before the move so the queued listen() call has an event loop to run in, and
// the blocking call lets the result be read here; moveToThread refuses an object with a parent,
// hence the assertion.
bool KvTestHttpServer::listenInThread()
{
    Q_ASSERT(!parent() && !m_thread);
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(QStringLiteral("KvTestHttpServer"));
    m_thread->start();
    moveToThread(m_thread.get());
    bool listening = false;
    QMetaObject::invokeMethod(
        this, [this, &listening] { listening = listen(); }, Qt::BlockingQueuedConnection);
    return listening;
}

quint16 KvTestHttpServer::port() const
{
    return m_port;
}

QString KvTestHttpServer::baseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(m_https ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(port());
}

bool KvTestHttpServer::putFile(const QString &path, const QByteArray &content)
{
    // The path is taken as absolute: cleaning it and dropping the first character maps
    // "/a/../b/c.bin" to "b/c.bin" under the root; an existing file is replaced.
    const QString local = QDir(m_root).filePath(QDir::cleanPath(path).mid(1));
    if (!QDir().mkpath(QFileInfo(local).path()))
        return false;
    QFile file(local);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content) == content.size();
}

void KvTestHttpServer::addRedirect(const QString &path, const QString &location, int status)
{
    m_redirects.insert(path, {status, location});
}

void KvTestHttpServer::setScript(const QString &path, const Script &script)
{
    m_scripts.insert(path, script);
    setPathMode(path, Scripted);
}

void KvTestHttpServer::setSlowChunks(int bytes, int intervalMs)
{
    // Clamped to at least one byte and no negative interval. Each tick of sendSlowly and trickle
    // reads the byte count anew, so a change resizes the chunks of streams already running; the
    // interval is taken when a stream starts.
    m_chunkBytes = qMax(1, bytes);
    m_chunkIntervalMs = qMax(0, intervalMs);
}

int KvTestHttpServer::releaseHeld()
{
    // The list is emptied before answering, and m_releasing makes answer() serve a Held path
    // instead of holding it again; the count includes sockets skipped because they closed
    // meanwhile.
    const auto held = std::exchange(m_held, {});
    m_releasing = true;
    for (const auto &[socket, request] : held) {
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            answer(socket, request);
    }
    m_releasing = false;
    return int(held.size());
}

int KvTestHttpServer::openConnections() const
{
    // Only direct QTcpSocket children in ConnectedState count; a socket that disconnected and
    // awaits deleteLater does not.
    int open = 0;
    for (const QTcpSocket *socket : findChildren<QTcpSocket *>(Qt::FindDirectChildrenOnly))
        open += socket->state() == QAbstractSocket::ConnectedState ? 1 : 0;
    return open;
}

void KvTestHttpServer::setProxyMode(bool on, const QString &user, const QString &password)
{
    m_proxy = on;
    // The expected Proxy-Authorization value: "u" and "p" give the base64 of "u:p", "dTpw". An
    // empty user turns the credential check off while proxy mode stays on.
    m_proxyCredentials =
        user.isEmpty() ? QByteArray() : (user + QLatin1Char(':') + password).toUtf8().toBase64();
}

QStringList KvTestHttpServer::requestedPaths() const
{
    QStringList paths;
    for (const Request &r : m_requests)
        paths.append(r.path);
    return paths;
}

void KvTestHttpServer::onNewConnection()
{
    // Drains every pending connection; parenting lets openConnections() and the destructor find
    // the socket, and its disconnection drops its read buffer.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void KvTestHttpServer::onReadyRead(QTcpSocket *socket)
{
    // Bytes build up per socket until a full head and its body have arrived; each call parses
    // again from the start of the buffer.
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    // Not HTTP (a TLS handshake, say): a plain server closes the connection.
    if (!buffer.isEmpty() && !(buffer.at(0) >= 'A' && buffer.at(0) <= 'Z')) {
        socket->abort();
        return;
    }
    // The loop serves several requests sent back to back on one connection.
    for (;;) {
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        Request request;
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        // Header names are lowercased for lookup; a line without a colon, or starting with one, is
        // ignored.
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const int colon = line.indexOf(':');
            if (colon > 0)
                request.headers.insert(line.left(colon).trimmed().toLower(),
                                       line.mid(colon + 1).trimmed());
        }
        qsizetype consumed = end + 4;
        // A missing or unreadable Content-Length counts as 0, so a request without a body
        // completes at the blank line.
        const qsizetype bodyLength = request.headers.value("content-length").toLongLong();
        if (buffer.size() < consumed + bodyLength)
            return; // wait for the request body
        buffer.remove(0, consumed + bodyLength);

        const QUrl url = QUrl::fromEncoded(request.target);
        request.path = url.path(QUrl::FullyDecoded);
        request.host = url.host().isEmpty()
                           ? QString::fromLatin1(request.headers.value("host")).section(':', 0, 0)
                           : url.host();
        m_requests.append(request);
        emit requestReceived(request.path);
        answer(socket, request);
        // answer() may have aborted or closed the socket; the rest of the buffer is then left
        // unread.
        if (socket->state() != QAbstractSocket::ConnectedState)
            return;
    }
}

void KvTestHttpServer::answer(QTcpSocket *socket, const Request &request)
{
    // Proxy checks come first: the target must be absolute-form, and with credentials set, each
    // request without the matching header gets a 407 and raises m_challenges.
    if (m_proxy) {
        if (!request.target.startsWith("http://")) {
            respond(socket, 400, "Bad Request", {}, "origin-form target sent to a proxy");
            return;
        }
        if (!m_proxyCredentials.isEmpty() &&
            request.headers.value("proxy-authorization") != "Basic " + m_proxyCredentials) {
            ++m_challenges;
            respond(socket, 407, "Proxy Authentication Required",
                    {"Proxy-Authenticate: Basic realm=\"kvtest\""}, "<html>407</html>");
            return;
        }
    }
    // A redirect for the path overrides any mode; with a delay the answer waits in a timer owned
    // by the socket, and is skipped when the socket is gone or closed.
    if (m_redirects.contains(request.path)) {
        const auto [status, location] = m_redirects.value(request.path);
        const QByteArray header = "Location: " + location.toUtf8();
        if (m_redirectDelayMs <= 0) {
            respond(socket, status, "Moved", {header}, {});
            return;
        }
        QPointer<QTcpSocket> guarded(socket);
        QTimer::singleShot(m_redirectDelayMs, socket, [this, guarded, status, header] {
            if (guarded && guarded->state() == QAbstractSocket::ConnectedState)
                respond(guarded, status, "Moved", {header}, {});
        });
        return;
    }
    // The path's own mode, else the default; modes that do not return here fall through to serving
    // the file.
    const Mode mode = m_pathModes.value(request.path, m_mode);
    switch (mode) {
    case NotFound:
        respond(socket, 404, "Not Found", {"Content-Type: text/html"},
                "<html><body>Not Found</body></html>");
        return;
    case EmptyOk:
        respond(socket, 200, "OK", {}, {});
        return;
    case Drop:
        socket->abort();
        return;
    case Silent:
        return;
    case Endless:
        stream(socket, "200 OK", -1);
        return;
    case Huge:
        stream(socket, "200 OK", qint64(1) << 30);
        return;
    case EndlessError:
        stream(socket, "500 Internal Server Error", -1);
        return;
    case Trickle:
        trickle(socket);
        return;
    case Scripted:
        play(socket, m_scripts.value(request.path));
        return;
    case Held:
        // Held sockets are kept through a QPointer, so releaseHeld() can tell which ones closed
        // while waiting.
        if (!m_releasing) {
            m_held.append({QPointer<QTcpSocket>(socket), request});
            return;
        }
        break;
    default:
        break;
    }

    // A cleaned path that still contains ".." gets the same 404 as a missing file.
    const QString relative = QDir::cleanPath(request.path);
    const QString local = QDir(m_root).filePath(relative.mid(1));
    const QFileInfo info(local);
    QFile file(local);
    if (relative.contains(QLatin1String("..")) || !info.isFile() ||
        !file.open(QIODevice::ReadOnly)) {
        respond(socket, 404, "Not Found", {"Content-Type: text/html"},
                "<html><body>Not Found</body></html>");
        return;
    }
    const QByteArray body = file.readAll();
    // These modes shape how the file is sent: NoContentLength leaves the client to read until
    // close, and Truncated declares the full size, sends half (5 of 10 bytes) and aborts.
    switch (mode) {
    case NoContentLength:
        socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
        return;
    case SlowBody:
        sendSlowly(socket, body);
        return;
    case Truncated:
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
                      "\r\n\r\n" + body.left(body.size() / 2));
        socket->flush();
        socket->abort();
        return;
    default:
        respond(socket, 200, "OK", {"Content-Type: application/octet-stream"}, body);
        return;
    }
}

void KvTestHttpServer::respond(QTcpSocket *socket, int status, const QByteArray &reason,
                               const QList<QByteArray> &headers, const QByteArray &body, bool close)
{
    // Content-Length is always written, even for an empty body; with close set, the socket closes
    // after the queued bytes are written.
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    for (const QByteArray &h : headers)
        out += h + "\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    if (close)
        out += "Connection: close\r\n";
    out += "\r\n" + body;
    socket->write(out);
    if (close)
        socket->disconnectFromHost();
}

void KvTestHttpServer::sendSlowly(QTcpSocket *socket, const QByteArray &body)
{
    socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\n\r\n");
    QPointer<QTcpSocket> guarded(socket);
    auto *timer = new QTimer(socket);
    // The offset lives in shared storage because the lambda's captures cannot change. With a
    // 10-byte body and 4-byte chunks, the ticks write 4, 4 and 2 bytes, then disconnect. The timer
    // is a child of the socket and ends with it.
    auto offset = std::make_shared<qsizetype>(0);
    connect(timer, &QTimer::timeout, socket, [guarded, timer, body, offset, this] {
        if (!guarded)
            return;
        guarded->write(body.mid(*offset, m_chunkBytes));
        *offset += m_chunkBytes;
        if (*offset >= body.size()) {
            timer->stop();
            guarded->disconnectFromHost();
        }
    });
    timer->start(m_chunkIntervalMs);
}

void KvTestHttpServer::stream(QTcpSocket *socket, const QByteArray &statusLine,
                              qint64 declaredLength)
{
    // A negative declaredLength sends no Content-Length and never ends; otherwise exactly that
    // many bytes follow, which is 16384 chunks for Huge's 1 GiB.
    QByteArray head = "HTTP/1.1 " + statusLine + "\r\nConnection: close\r\n";
    if (declaredLength >= 0)
        head += "Content-Length: " + QByteArray::number(declaredLength) + "\r\n";
    socket->write(head + "\r\n");
    const QByteArray chunk(64 * 1024, 'x');
    auto left = std::make_shared<qint64>(declaredLength);
    // Refilled on every bytesWritten, and writing stops once 256 KiB or more is queued, so memory
    // stays bounded however slowly the client reads; m_streamed counts the bytes handed to the
    // socket.
    const auto more = [this, socket, chunk, left] {
        while (socket->state() == QAbstractSocket::ConnectedState &&
               socket->bytesToWrite() < 4 * chunk.size() && *left != 0) {
            const qint64 n = *left < 0 ? chunk.size() : qMin<qint64>(chunk.size(), *left);
            socket->write(chunk.constData(), n);
            m_streamed += n;
            if (*left > 0)
                *left -= n;
        }
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, more);
    more();
}

void KvTestHttpServer::play(QTcpSocket *socket, const Script &script)
{
    // The head goes out as given, so a script supplies its own status line and headers; without a
    // unit nothing follows.
    socket->write(script.head);
    if (script.unit.isEmpty())
        return;
    // With an interval, one unit goes out per tick for as long as the socket exists.
    if (script.intervalMs > 0) {
        auto *timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, [this, socket, unit = script.unit] {
            socket->write(unit);
            m_streamed += unit.size();
        });
        timer->start(script.intervalMs);
        return;
    }
    // Whole units of at least 64 KiB, kept only a few ahead of what the client takes.
    QByteArray chunk = script.unit;
    // A 10-byte unit is repeated 6554 times, 65540 bytes, so each chunk holds whole units only.
    while (chunk.size() < 64 * 1024)
        chunk += script.unit;
    const auto more = [this, socket, chunk] {
        while (socket->state() == QAbstractSocket::ConnectedState &&
               socket->bytesToWrite() < 4 * chunk.size()) {
            socket->write(chunk);
            m_streamed += chunk.size();
        }
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, more);
    more();
}

void KvTestHttpServer::trickle(QTcpSocket *socket)
{
    // Neither a Content-Length nor an end: m_chunkBytes bytes of 't' go out per tick until the
    // socket is gone.
    socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
    auto *timer = new QTimer(socket);
    connect(timer, &QTimer::timeout, socket, [this, socket] {
        socket->write(QByteArray(m_chunkBytes, 't'));
        m_streamed += m_chunkBytes;
    });
    timer->start(m_chunkIntervalMs);
}

} // namespace kvtest
