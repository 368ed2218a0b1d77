#pragma once
// One GET from the update server, on libcurl. Every fetch from the update server (catalogues,
// release notes, licence texts, device packages, the application's own package) goes through
// it. It runs in the thread that starts it, driven from that thread's event loop by socket
// notifiers and timers, so the GUI thread never waits on the network.
//
// What a server may send is held to bounds that libcurl keeps whatever arrives:
// - a status other than 200 ends the transfer at its status line: no error page is read;
// - redirects are followed by libcurl, at most MaxRedirects, only to http and https and never
//   from https back to http;
// - one deadline (networkTransferTimeout()) runs from the request until a status of 200
//   arrives, across redirects; after it the body must keep coming at the least rate in force
//   (networkLeastRate());
// - the header block is bounded, and so is each header line (by libcurl);
// - the body reaches the caller only through its sink, and never beyond the caller's cap: a
//   body announced or grown larger ends the transfer.
// A transfer that is given up is a failure, never a success.
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

struct kvLeastRate
{
    qint64 bytesPerSecond;
    int windowMs;
};
// 2 KiB/s is slower than any line an update can be fetched over; 30 s matches the deadline.
inline constexpr kvLeastRate kvDefaultLeastRate{2048, 30000};
// Tests shorten it; new transfers take the value in force.
kvLeastRate networkLeastRate();
void setNetworkLeastRate(kvLeastRate rate);

// The certificates an https server is checked against: a PEM file, or the system's when empty.
// Tests trust their own certificate authority with it.
QString networkCaFile();
void setNetworkCaFile(const QString &path);

class kvServerTransfer : public QObject
{
    Q_OBJECT
public:
    enum class Result {
        Running,
        Done,      // status 200 and the whole body went to the sink
        Failed,    // any other end: a status other than 200, a network error, a deadline
        TooLarge,  // the body is (or announced to be) larger than the cap
        Cancelled, // cancel()
    };
    // Takes each part of the body as it arrives; false ends the transfer as failed. It is called
    // from inside the transfer: it must neither run an event loop nor delete the transfer.
    using Sink = std::function<bool(const char *data, qint64 size)>;

    static constexpr int MaxRedirects = 5;
    // The status line and headers of all responses of one transfer, redirects included: far
    // more than any real server sends.
    static constexpr qint64 MaxHeaderBytes = 256 * 1024;

    explicit kvServerTransfer(QObject *parent = nullptr);
    // A running transfer ends without a signal.
    ~kvServerTransfer() override;

    // Starts the GET of url (once per object); returns at once. The deadline until the status
    // is deadlineMs. finished() follows in every case, also when the URL is refused.
    void start(const QUrl &url, qint64 maxBodySize, Sink sink, int deadlineMs);
    // Ends a running transfer at once; finished() follows with Cancelled.
    void cancel();

    bool isRunning() const { return m_result == Result::Running && m_started; }
    Result result() const { return m_result; }
    // The status of the last response; 0 before one.
    int httpStatus() const { return m_status; }
    QUrl url() const { return m_url; }
    // Why it failed, for diagnostics: never holds the URL, which may carry user info.
    QString errorText() const { return m_errorText; }

signals:
    // Body bytes so far and the announced length (-1 when not announced).
    void progress(qint64 received, qint64 total);
    // The transfer has ended: result() tells how. Always queued, never from inside start().
    void finished();

private:
    struct Curl;
    friend struct Curl;

    void socketEvent(int socket, int events);
    void curlTimeout();
    void takeDone();
    void end(Result result, const QString &why);
    void cleanUp();
    void queueProgress();

    // Called by libcurl from inside its calls: they only record and decide.
    bool takeHeaderLine(const char *line, size_t size);
    bool takeBody(const char *data, size_t size);

    std::unique_ptr<Curl> m_curl;
    QTimer m_curlTimer; // libcurl's own timeouts
    QTimer m_deadline;  // until the status 200
    bool m_started = false;
    Result m_result = Result::Running;
    QUrl m_url;
    Sink m_sink;
    qint64 m_maxBodySize = 0;
    qint64 m_received = 0;
    qint64 m_total = -1;
    qint64 m_headerBytes = 0;
    int m_status = 0;
    bool m_accepted = false;    // the response in progress has status 200: its body is ours
    bool m_redirecting = false; // the response in progress is a redirect libcurl will follow
    bool m_secure = false;      // the transfer has reached an https address
    QString m_location;         // of the redirect in progress
    QString m_refusal;          // why a callback ended the transfer
    bool m_tooLarge = false;
    bool m_progressQueued = false;
    QString m_errorText;
    bool m_inCurl = false;          // a libcurl call is running: it must not be re-entered
    bool m_cancelRequested = false; // cancel() came from inside it
};
