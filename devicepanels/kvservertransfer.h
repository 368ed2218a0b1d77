#pragma once
// One GET from the update server, on libcurl. Every fetch from the update server (catalogues,
// release notes, licence texts, device packages, the application's own package) goes through
// it. It runs in the thread that starts it, driven from that thread's event loop by socket
// notifiers and timers, so the GUI thread never waits on the network. The transfers of a thread
// share one libcurl multi handle, which reads the certificates once for all of them; each has a
// connection of its own, closed when it ends.
//
// What a server may send is held to bounds that libcurl keeps whatever arrives:
// - the status of a response is its first line only; a status other than 200 ends the transfer
//   at that line: no error page is read;
// - redirects are followed by libcurl, at most MaxRedirects, only to http and https and never
//   from https back to http; a redirect with more than one Location is refused, so the address
//   checked is the one followed;
// - one deadline (networkTransferTimeout()) runs from the request until a status of 200
//   arrives, across redirects; after it the body must keep the least rate in force
//   (networkLeastRate()) in every window of its length, not only on average;
// - the header block is bounded, and so is each header line (by libcurl);
// - the body reaches the caller only through its sink, and never beyond the caller's cap: a
//   body announced or grown larger ends the transfer.
// A transfer that is given up is a failure, never a success. The proxy of the "services" file
// (the application proxy) is the only proxy: the environment's proxy variables are ignored.
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <deque>
#include <functional>

// A transfer that receives fewer than bytesPerSecond * windowMs / 1000 body bytes in any window
// of windowMs after its status 200 is given up.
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
    // from inside the transfer: it must neither run an event loop nor delete the transfer (it
    // may cancel it, and cancel or delete another).
    using Sink = std::function<bool(const char *data, qint64 size)>;

    static constexpr int MaxRedirects = 5;
    // The status line and headers of all responses of one transfer, redirects included: far
    // more than any real server sends.
    static constexpr qint64 MaxHeaderBytes = 256 * 1024;

    explicit kvServerTransfer(QObject *parent = nullptr);
    // A running transfer ends without a signal.
    ~kvServerTransfer() override;

    // Starts the GET of url; returns at once. The deadline until the status is deadlineMs.
    // finished() follows in every case, also when the URL is refused. A transfer runs once: a
    // later call is a mistake that is logged and changes nothing (no fetch, no signal).
    void start(const QUrl &url, qint64 maxBodySize, Sink sink, int deadlineMs);
    // Ends a running transfer at once, also from inside its sink; finished() follows with
    // Cancelled.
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
    class Multi;
    struct Link;
    // Where the head of the current response stands.
    enum class Head {
        Status, // its first line comes next
        Fields, // its header lines until the empty one
        Ended,  // done: what comes now are trailers, or the next request's response
    };

    void takeDone(int curlCode);
    void end(Result result, const QString &why);
    void cleanUp();
    void queueProgress();

    // Called by libcurl from inside its calls: they only record and decide.
    bool takeHeaderLine(const char *line, size_t size);
    bool takeStatusLine(const QByteArray &line);
    bool takeHeadEnd();
    bool takeBody(const char *data, size_t size);

    // The least rate after the status 200: the body bytes of the last window, as arrivals.
    void startLeastRate();
    bool leastRateMissed();
    void checkLeastRate();

    Link *m_link = nullptr; // its libcurl handle, while it runs
    QTimer m_deadline;      // until the status 200
    QTimer m_leastRate;     // at the earliest end of a window too short of bytes
    bool m_started = false;
    Result m_result = Result::Running;
    QUrl m_url;
    Sink m_sink;
    qint64 m_maxBodySize = 0;
    qint64 m_received = 0;
    qint64 m_total = -1;
    qint64 m_headerBytes = 0;
    int m_status = 0;
    Head m_head = Head::Status;
    long m_redirectsSoFar = 0;  // followed by libcurl when the last head ended
    bool m_accepted = false;    // the response in progress has status 200: its body is ours
    bool m_redirecting = false; // the response in progress is a redirect libcurl will follow
    bool m_secure = false;      // the transfer has reached an https address
    QString m_location;         // of the redirect in progress
    int m_locations = 0;        // its Location lines, folded ones included
    QString m_refusal;          // why a callback ended the transfer
    bool m_tooLarge = false;
    bool m_progressQueued = false;
    QString m_errorText;
    kvLeastRate m_rate{};
    QElapsedTimer m_sinceAccepted;
    // (ms since the status 200, body bytes received by then), oldest first: the arrivals that
    // may still begin a window too short of bytes.
    std::deque<std::pair<qint64, qint64>> m_arrivals;
};
