#pragma once
// A small HTTP/1.1 server on the loopback interface that serves a folder tree, with modes
// that imitate a failing update server or an HTTP proxy, over plain TCP or TLS. One instance
// per test; it lives in the test's thread and answers through the event loop, or in a thread of
// its own (listenInThread()).
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <atomic>
#include <memory>

namespace kvtest {

class KvTestHttpServer : public QObject
{
    Q_OBJECT
public:
    enum Mode {
        Serve,           // the file under the root folder, or 404 when there is none
        NotFound,        // 404 with a small HTML page
        EmptyOk,         // 200 with an empty body
        Drop,            // closes the connection after reading the request, no answer
        NoContentLength, // 200, no Content-Length; the end of the body is the closed connection
        SlowBody,        // 200 with Content-Length; the body in small timed chunks
        Truncated,       // 200 with the full Content-Length, half the body, then closed
        Silent,          // reads the request and never answers
        Held,            // reads the request and serves it (as Serve) at releaseHeld()
        Endless,         // 200, no Content-Length; filler bytes as fast as the client takes
                         // them, until it closes the connection
        Huge,            // the same with a Content-Length of 1 GiB, ending there
        EndlessError,    // as Endless, with status 500
        Trickle,         // 200, no Content-Length; the chunk bytes of setSlowChunks() once each
                         // interval, without end
        Scripted,        // the Script set for the path (setScript())
    };

    // A hostile answer: head as it stands (status line, headers, anything), then unit again and
    // again without end: as fast as the client takes it (intervalMs 0) or once each interval.
    // An empty unit sends the head and then nothing.
    struct Script
    {
        QByteArray head;
        QByteArray unit;
        int intervalMs = 0;
    };

    struct Request
    {
        QByteArray method;
        QByteArray target; // as sent: origin form "/path" or absolute form "http://host/path"
        QString path;      // decoded path part of the target
        QString host;      // host of an absolute-form target, else of the Host header
        QHash<QByteArray, QByteArray> headers; // names in lower case
    };

    explicit KvTestHttpServer(const QString &rootFolder, QObject *parent = nullptr);
    ~KvTestHttpServer() override;

    // HTTPS mode (call before listen()): TLS with the committed test server certificate for
    // 127.0.0.1 (tools/make-test-certs.sh). Clients trust it only when the test adds
    // testCaCertificate() to their QSslConfiguration.
    void setHttps(bool on) { m_https = on; }
    bool isHttps() const { return m_https; }
    static QSslCertificate testCaCertificate();
    // The same certificate as a PEM file, for setNetworkCaFile().
    static QString testCaFile();

    bool listen(); // 127.0.0.1, a free port
    // As listen(), but the server then answers from a thread of its own, so it goes on sending
    // while the test's thread is busy. Set it up first: while it runs, ask only streamedBytes()
    // (and port() and baseUrl()). The server must have no parent.
    bool listenInThread();
    quint16 port() const;
    // "http://127.0.0.1:<port>", or "https://..." in HTTPS mode
    QString baseUrl() const;

    // Writes a file under the root folder (creating its folders); path like "/updates/eu/x".
    bool putFile(const QString &path, const QByteArray &content);

    void setMode(Mode mode) { m_mode = mode; }
    // A mode for one path only (takes precedence over the general mode).
    void setPathMode(const QString &path, Mode mode) { m_pathModes.insert(path, mode); }
    void addRedirect(const QString &path, const QString &location, int status = 302);
    // Redirects are answered this long after their request (0: at once).
    void setRedirectDelay(int milliseconds) { m_redirectDelayMs = milliseconds; }
    // Answers the path with the script (its mode becomes Scripted).
    void setScript(const QString &path, const Script &script);
    void setSlowChunks(int bytes, int intervalMs);
    // Answers the requests held so far (Held mode); returns how many were waiting.
    int releaseHeld();
    int heldCount() const { return int(m_held.size()); }
    // Connections the clients have not closed yet.
    int openConnections() const;

    // Proxy mode: only absolute-form request targets are served; with a user name, requests
    // without the matching Basic "Proxy-Authorization" get 407 and a Basic challenge.
    void setProxyMode(bool on, const QString &user = {}, const QString &password = {});
    int proxyChallenges() const { return m_challenges; }

    // Body bytes handed to the connections of the Endless, Huge, EndlessError and Trickle modes
    // so far; the body is made only a few chunks ahead of what the client has taken.
    qint64 streamedBytes() const { return m_streamed; }

    QList<Request> requests() const { return m_requests; }
    QStringList requestedPaths() const;

signals:
    void requestReceived(const QString &path);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Request &request);
    void respond(QTcpSocket *socket, int status, const QByteArray &reason,
                 const QList<QByteArray> &headers, const QByteArray &body, bool close = false);
    void sendSlowly(QTcpSocket *socket, const QByteArray &body);
    void stream(QTcpSocket *socket, const QByteArray &statusLine, qint64 declaredLength);
    void trickle(QTcpSocket *socket);
    void play(QTcpSocket *socket, const Script &script);

    std::unique_ptr<QTcpServer> m_server;
    bool m_https = false;
    QString m_root;
    Mode m_mode = Serve;
    QHash<QString, Mode> m_pathModes;
    QHash<QString, QPair<int, QString>> m_redirects;
    int m_redirectDelayMs = 0;
    QHash<QString, Script> m_scripts;
    bool m_proxy = false;
    QByteArray m_proxyCredentials;
    int m_challenges = 0;
    int m_chunkBytes = 64;
    int m_chunkIntervalMs = 10;
    std::atomic<qint64> m_streamed = 0;
    std::unique_ptr<QThread> m_thread;
    quint16 m_port = 0;
    QList<Request> m_requests;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<QPair<QPointer<QTcpSocket>, Request>> m_held;
    bool m_releasing = false;
};

} // namespace kvtest
