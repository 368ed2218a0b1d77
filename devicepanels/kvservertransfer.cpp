#include "devicepanels/kvservertransfer.h"

#include "devicepanels/updateservices.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QNetworkProxy>
#include <QSocketNotifier>
#include <QThread>
#include <QThreadStorage>

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

kvLeastRate &leastRate()
{
    static kvLeastRate rate = kvDefaultLeastRate;
    return rate;
}

QString &caFile()
{
    static QString path;
    return path;
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isHttps(const QUrl &url)
{
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

// The status of a status line ("HTTP/1.1 200 OK", "HTTP/1.0 404"): the three digits after the
// version; 0 for a line that is no status line.
int statusOfLine(const QByteArray &line)
{
    if (!line.startsWith("HTTP/"))
        return 0;
    const qsizetype space = line.indexOf(' ');
    if (space < 0 || line.size() < space + 4 || (line.size() > space + 4 && line[space + 4] != ' '))
        return 0;
    int status = 0;
    for (qsizetype i = space + 1; i < space + 4; ++i) {
        if (line[i] < '0' || line[i] > '9')
            return 0;
        status = status * 10 + (line[i] - '0');
    }
    return status;
}

// A "Location:" header line, in any case, as it starts.
bool isLocation(const QByteArray &line)
{
    return line.size() > 9 && line.left(9).compare("location:", Qt::CaseInsensitive) == 0;
}

} // namespace

kvLeastRate networkLeastRate()
{
    return leastRate();
}

void setNetworkLeastRate(kvLeastRate rate)
{
    leastRate() = rate;
}

QString networkCaFile()
{
    return caFile();
}

void setNetworkCaFile(const QString &path)
{
    caFile() = path;
}

// A transfer's libcurl handle and what its callbacks reach it by. The link outlives the transfer
// when the transfer goes inside a libcurl call: its callbacks then find no transfer and abort.
struct kvServerTransfer::Link
{
    kvServerTransfer *transfer = nullptr;
    Multi *multi = nullptr;
    CURL *easy = nullptr;
    bool added = false; // to the multi handle
    char error[CURL_ERROR_SIZE] = {};

    static size_t onHeader(char *line, size_t size, size_t count, void *data)
    {
        const size_t bytes = size * count;
        kvServerTransfer *transfer = static_cast<Link *>(data)->transfer;
        return transfer && transfer->takeHeaderLine(line, bytes) ? bytes : 0;
    }

    static size_t onBody(char *body, size_t size, size_t count, void *data)
    {
        const size_t bytes = size * count;
        kvServerTransfer *transfer = static_cast<Link *>(data)->transfer;
        return transfer && transfer->takeBody(body, bytes) ? bytes : 0;
    }
};

// The libcurl multi handle of one thread, shared by the transfers that thread starts. libcurl
// keeps the parsed certificates in it (CURLOPT_CA_CACHE_TIMEOUT), so the system's bundle is read
// once rather than for every https transfer (on the GUI thread: 40-50 ms each). It drives libcurl
// from the thread's event loop. A libcurl call is never entered again from inside itself: what
// a callback or a sink asks for meanwhile (a transfer added, one let go) waits until it returns.
class kvServerTransfer::Multi : public QObject
{
public:
    static Multi *forThisThread();
    ~Multi() override;

    // A new handle for the transfer; null when libcurl can't make one.
    Link *open(kvServerTransfer *transfer);
    // Adds the handle to the multi handle: false when libcurl refuses it.
    bool add(Link *link);
    // The transfer lets go of its handle: it is removed and freed now, or after the running call.
    void close(Link *link);

private:
    struct Notifiers
    {
        QSocketNotifier *read = nullptr;
        QSocketNotifier *write = nullptr;
    };

    Multi();
    static QThreadStorage<Multi *> &storage();
    static void dropMainThreads();
    static int onSocket(CURL *, curl_socket_t socket, int what, void *data, void *);
    static int onTimer(CURLM *, long milliseconds, void *data);
    static void dropNotifier(QSocketNotifier *&notifier);
    void act(curl_socket_t socket, int events);
    void afterCall();
    bool addNow(Link *link);
    void free(Link *link);

    CURLM *m_multi = nullptr;
    QTimer m_timer; // libcurl's own timeouts
    QHash<curl_socket_t, Notifiers> m_notifiers;
    std::unordered_map<CURL *, std::unique_ptr<Link>> m_links;
    QList<Link *> m_toAdd;
    QList<Link *> m_closed;
    bool m_inCall = false;
};

QThreadStorage<kvServerTransfer::Multi *> &kvServerTransfer::Multi::storage()
{
    static QThreadStorage<Multi *> multis;
    return multis;
}

// The main thread's goes while its event loop's machinery is still there.
void kvServerTransfer::Multi::dropMainThreads()
{
    if (storage().hasLocalData())
        storage().setLocalData(nullptr);
}

kvServerTransfer::Multi *kvServerTransfer::Multi::forThisThread()
{
    if (!storage().hasLocalData()) {
        static std::once_flag initialised;
        std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        storage().setLocalData(new Multi);
        const QCoreApplication *app = QCoreApplication::instance();
        if (app && app->thread() == QThread::currentThread())
            qAddPostRoutine(&Multi::dropMainThreads);
    }
    return storage().localData();
}

kvServerTransfer::Multi::Multi()
{
    m_multi = curl_multi_init();
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
    if (!m_multi)
        return;
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &Multi::onSocket);
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &Multi::onTimer);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
}

kvServerTransfer::Multi::~Multi()
{
    // Transfers still running here end as failed.
    std::vector<Link *> links;
    for (const auto &[easy, link] : m_links)
        links.push_back(link.get());
    for (Link *link : links) {
        if (kvServerTransfer *transfer = link->transfer) {
            transfer->m_link = nullptr;
            transfer->end(Result::Failed, QStringLiteral("the thread's transfers were closed"));
        }
        free(link);
    }
    m_inCall = true;
    if (m_multi)
        curl_multi_cleanup(m_multi);
    m_inCall = false;
    m_timer.stop();
    for (Notifiers &n : m_notifiers) {
        dropNotifier(n.read);
        dropNotifier(n.write);
    }
}

kvServerTransfer::Link *kvServerTransfer::Multi::open(kvServerTransfer *transfer)
{
    if (!m_multi)
        return nullptr;
    CURL *easy = curl_easy_init();
    if (!easy)
        return nullptr;
    auto link = std::make_unique<Link>();
    link->transfer = transfer;
    link->multi = this;
    link->easy = easy;
    Link *raw = link.get();
    m_links.emplace(easy, std::move(link));
    return raw;
}

bool kvServerTransfer::Multi::add(Link *link)
{
    if (m_inCall) {
        m_toAdd.append(link);
        QMetaObject::invokeMethod(
            this, [this] { afterCall(); }, Qt::QueuedConnection);
        return true;
    }
    return addNow(link);
}

bool kvServerTransfer::Multi::addNow(Link *link)
{
    m_inCall = true;
    const CURLMcode added = curl_multi_add_handle(m_multi, link->easy);
    m_inCall = false;
    link->added = added == CURLM_OK;
    return link->added;
}

void kvServerTransfer::Multi::close(Link *link)
{
    link->transfer = nullptr;
    if (m_inCall) {
        m_closed.append(link);
        return;
    }
    free(link);
}

void kvServerTransfer::Multi::free(Link *link)
{
    m_toAdd.removeAll(link);
    m_closed.removeAll(link);
    m_inCall = true;
    if (link->added)
        curl_multi_remove_handle(m_multi, link->easy);
    curl_easy_cleanup(link->easy);
    m_inCall = false;
    m_links.erase(link->easy);
}

void kvServerTransfer::Multi::dropNotifier(QSocketNotifier *&notifier)
{
    if (!notifier)
        return;
    // Its own signal may be running.
    notifier->setEnabled(false);
    notifier->deleteLater();
    notifier = nullptr;
}

int kvServerTransfer::Multi::onSocket(CURL *, curl_socket_t socket, int what, void *data, void *)
{
    auto *multi = static_cast<Multi *>(data);
    if (what == CURL_POLL_REMOVE) {
        Notifiers n = multi->m_notifiers.take(socket);
        dropNotifier(n.read);
        dropNotifier(n.write);
        return 0;
    }
    Notifiers &n = multi->m_notifiers[socket];
    const auto watch = [multi, socket](QSocketNotifier *&notifier, QSocketNotifier::Type type,
                                       bool wanted, int event) {
        if (!wanted) {
            if (notifier)
                notifier->setEnabled(false);
            return;
        }
        if (!notifier) {
            notifier = new QSocketNotifier(socket, type, multi);
            QObject::connect(notifier, &QSocketNotifier::activated, multi,
                             [multi, socket, event] { multi->act(socket, event); });
        }
        notifier->setEnabled(true);
    };
    watch(n.read, QSocketNotifier::Read, what & CURL_POLL_IN, CURL_CSELECT_IN);
    watch(n.write, QSocketNotifier::Write, what & CURL_POLL_OUT, CURL_CSELECT_OUT);
    return 0;
}

int kvServerTransfer::Multi::onTimer(CURLM *, long milliseconds, void *data)
{
    auto *multi = static_cast<Multi *>(data);
    if (milliseconds < 0)
        multi->m_timer.stop();
    else
        multi->m_timer.start(int(qMin<long>(milliseconds, 24 * 3600 * 1000)));
    return 0;
}

void kvServerTransfer::Multi::act(curl_socket_t socket, int events)
{
    if (m_inCall || !m_multi)
        return;
    int running = 0;
    m_inCall = true;
    curl_multi_socket_action(m_multi, socket, events, &running);
    m_inCall = false;
    afterCall();
}

// What waited for the call to return, then the transfers libcurl has finished.
void kvServerTransfer::Multi::afterCall()
{
    if (m_inCall)
        return;
    while (!m_closed.isEmpty())
        free(m_closed.takeFirst());
    while (!m_toAdd.isEmpty()) {
        Link *link = m_toAdd.takeFirst();
        if (!addNow(link) && link->transfer)
            link->transfer->end(Result::Failed, QStringLiteral("no transfer could be set up"));
    }
    int left = 0;
    while (CURLMsg *message = curl_multi_info_read(m_multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        // The message goes with its handle: read it before the transfer lets go.
        const auto found = m_links.find(message->easy_handle);
        const CURLcode code = message->data.result;
        if (found == m_links.end())
            continue;
        if (kvServerTransfer *transfer = found->second->transfer)
            transfer->takeDone(int(code));
        else
            free(found->second.get());
    }
}

kvServerTransfer::kvServerTransfer(QObject *parent)
    : QObject(parent)
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this,
            [this] { end(Result::Failed, QStringLiteral("no answer within the deadline")); });
    m_leastRate.setSingleShot(true);
    connect(&m_leastRate, &QTimer::timeout, this, &kvServerTransfer::checkLeastRate);
}

kvServerTransfer::~kvServerTransfer()
{
    cleanUp();
}

void kvServerTransfer::start(const QUrl &url, qint64 maxBodySize, Sink sink, int deadlineMs)
{
    if (m_started) {
        qWarning("A transfer was started again: it runs once");
        return;
    }
    m_started = true;
    m_url = url;
    m_sink = std::move(sink);
    m_maxBodySize = maxBodySize;
    m_rate = networkLeastRate();
    if (!isFetchableUrl(url)) {
        end(Result::Failed, QStringLiteral("only http and https addresses are fetched"));
        return;
    }
    Multi *multi = Multi::forThisThread();
    m_link = multi->open(this);
    if (!m_link) {
        end(Result::Failed, QStringLiteral("no transfer could be set up"));
        return;
    }
    CURL *easy = m_link->easy;
    m_secure = isHttps(url);
    const QByteArray address = url.toEncoded();
    curl_easy_setopt(easy, CURLOPT_URL, address.constData());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // A transfer given up while its host name is still being looked up leaves the lookup's
    // thread behind instead of waiting for it in this (the GUI) thread.
    curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, m_link->error);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Once on https, never back: libcurl refuses the rest, takeHeaderLine() a later step down.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, m_secure ? "https" : "http,https");
    // A connection ends with its transfer: nothing of a server stays open between transfers.
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, long(MaxRedirects));
    // HTTP/1.1 only: the bounds above are the whole story of what the server can make us hold.
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // The bundle only, without the folder of single certificates: the multi handle keeps a
    // bundle once read, never what a folder gives.
    curl_easy_setopt(easy, CURLOPT_CAPATH, static_cast<const char *>(nullptr));
    const QByteArray ca = QFile::encodeName(networkCaFile());
    if (!ca.isEmpty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, ca.constData());
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(maxBodySize));
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Link::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, m_link);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Link::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, m_link);
    // The answers of a proxy to CONNECT are the proxy's, not the server's status.
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);

    // The proxy of the "services" file, or none: the application's proxy is set in one place,
    // and no variable of the environment (http_proxy, NO_PROXY, ...) adds one or goes past it.
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "");
    const QNetworkProxy proxy = QNetworkProxy::applicationProxy();
    if (proxy.type() == QNetworkProxy::HttpProxy && !proxy.hostName().isEmpty()) {
        QUrl proxyUrl;
        proxyUrl.setScheme(QStringLiteral("http"));
        proxyUrl.setHost(proxy.hostName());
        proxyUrl.setPort(proxy.port() ? proxy.port() : 8080);
        curl_easy_setopt(easy, CURLOPT_PROXY, proxyUrl.toEncoded().constData());
        if (!proxy.user().isEmpty()) {
            curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, proxy.user().toUtf8().constData());
            curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, proxy.password().toUtf8().constData());
            // Sent with the first request: a 407 is then a refusal like any status but 200.
            curl_easy_setopt(easy, CURLOPT_PROXYAUTH, long(CURLAUTH_BASIC));
        }
    } else {
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
    }

    m_deadline.start(qMax(1, deadlineMs));
    if (!multi->add(m_link))
        end(Result::Failed, QStringLiteral("no transfer could be set up"));
}

void kvServerTransfer::cancel()
{
    end(Result::Cancelled, QStringLiteral("cancelled"));
}

void kvServerTransfer::takeDone(int curlCode)
{
    const auto code = CURLcode(curlCode);
    if (m_tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        end(Result::TooLarge, QStringLiteral("the body is larger than allowed"));
    else if (!m_refusal.isEmpty())
        end(Result::Failed, m_refusal);
    else if (code == CURLE_OUT_OF_MEMORY && m_head != Head::Ended)
        // libcurl's word for a header line past its bound.
        end(Result::Failed, QStringLiteral("a header line is longer than allowed"));
    else if (code != CURLE_OK)
        end(Result::Failed, QString::fromLatin1(curl_easy_strerror(code)));
    else if (m_status != 200 || !m_accepted)
        end(Result::Failed, QStringLiteral("status %1").arg(m_status));
    else
        end(Result::Done, {});
}

bool kvServerTransfer::takeHeaderLine(const char *data, size_t size)
{
    if (m_result != Result::Running)
        return false;
    m_headerBytes += qint64(size);
    if (m_headerBytes > MaxHeaderBytes) {
        m_refusal = QStringLiteral("the headers are larger than allowed");
        return false;
    }
    const QByteArray raw(data, qsizetype(size));
    const QByteArray line = raw.trimmed();
    if (m_head == Head::Ended && m_redirecting) {
        // The trailers of the redirect's body come before libcurl follows it; the next status
        // line is the answer to the request it then sends.
        long redirects = 0;
        curl_easy_getinfo(m_link->easy, CURLINFO_REDIRECT_COUNT, &redirects);
        if (redirects > m_redirectsSoFar)
            m_head = Head::Status;
    }
    switch (m_head) {
    case Head::Status:
        m_head = Head::Fields;
        return takeStatusLine(line);
    case Head::Fields:
        if (line.isEmpty())
            return takeHeadEnd();
        if (m_redirecting && isLocation(line)) {
            // libcurl follows the first Location line that is not a folded one; a second one,
            // folded or not, would leave this check reading another address than it follows.
            if (++m_locations > 1) {
                m_refusal = QStringLiteral("the redirect names more than one address");
                return false;
            }
            if (isLocation(raw))
                m_location = QString::fromUtf8(line.mid(9).trimmed());
        }
        return true;
    case Head::Ended:
        return true; // a trailer: neither a status nor a redirect
    }
    return false;
}

bool kvServerTransfer::takeStatusLine(const QByteArray &line)
{
    const int status = statusOfLine(line);
    m_status = status;
    m_accepted = status == 200;
    m_redirecting = isRedirect(status);
    m_location.clear();
    m_locations = 0;
    char *current = nullptr;
    curl_easy_getinfo(m_link->easy, CURLINFO_EFFECTIVE_URL, &current);
    if (current && QUrl(QString::fromUtf8(current)).scheme().toLower() == "https") {
        m_secure = true;
    } else if (m_secure) {
        m_refusal = QStringLiteral("redirected from https to http");
        return false;
    }
    if (m_accepted) {
        m_deadline.stop();
        startLeastRate();
        return true;
    }
    // Informational answers come before the real one; an error page is never read.
    if ((status >= 100 && status < 200) || m_redirecting)
        return true;
    m_refusal = status ? QStringLiteral("status %1").arg(status)
                       : QStringLiteral("the answer has no status line");
    return false;
}

bool kvServerTransfer::takeHeadEnd()
{
    m_head = Head::Ended;
    long code = 0;
    curl_easy_getinfo(m_link->easy, CURLINFO_RESPONSE_CODE, &code);
    if (code != m_status) {
        m_refusal = QStringLiteral("the status line is not understood");
        return false;
    }
    if (m_status >= 100 && m_status < 200) {
        m_head = Head::Status; // the real answer follows
        return true;
    }
    if (m_redirecting) {
        char *current = nullptr;
        curl_easy_getinfo(m_link->easy, CURLINFO_EFFECTIVE_URL, &current);
        const QUrl from(current ? QString::fromUtf8(current) : QString());
        const QUrl target = from.resolved(QUrl(m_location));
        if (m_location.isEmpty() || !isFetchableUrl(target)) {
            m_refusal = QStringLiteral("redirected to an address that is not fetched");
            return false;
        }
        if (m_secure && !isHttps(target)) {
            m_refusal = QStringLiteral("redirected from https to http");
            return false;
        }
        curl_easy_getinfo(m_link->easy, CURLINFO_REDIRECT_COUNT, &m_redirectsSoFar);
        return true;
    }
    curl_off_t length = -1;
    curl_easy_getinfo(m_link->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    m_total = length;
    if (length > m_maxBodySize) {
        m_tooLarge = true;
        return false;
    }
    return true;
}

bool kvServerTransfer::takeBody(const char *data, size_t size)
{
    if (m_result != Result::Running)
        return false;
    if (!m_accepted || m_head != Head::Ended) {
        m_refusal = QStringLiteral("a body of a response other than 200");
        return false;
    }
    if (leastRateMissed()) {
        m_refusal = QStringLiteral("the body came slower than the least rate");
        return false;
    }
    if (m_received + qint64(size) > m_maxBodySize) {
        m_tooLarge = true;
        return false;
    }
    m_received += qint64(size);
    const qint64 at = m_sinceAccepted.elapsed();
    if (!m_arrivals.empty() && m_arrivals.back().first == at)
        m_arrivals.back().second = m_received;
    else
        m_arrivals.emplace_back(at, m_received);
    queueProgress();
    if (m_sink && !m_sink(data, qint64(size))) {
        m_refusal = QStringLiteral("the body cannot be stored");
        return false;
    }
    // The sink may have cancelled.
    return m_result == Result::Running;
}

void kvServerTransfer::startLeastRate()
{
    m_sinceAccepted.start();
    m_arrivals.clear();
    m_arrivals.emplace_back(0, m_received);
    checkLeastRate();
}

// A window (t - w, t] holds fewer bytes than it needs once the bytes received before it began
// are more than all received so far less what a window needs. The earliest such beginning is
// the first arrival that brought the count above that mark: the window from it ends the
// transfer, unless more bytes come before it is over.
bool kvServerTransfer::leastRateMissed()
{
    const qint64 need = m_rate.bytesPerSecond * m_rate.windowMs / 1000;
    if (need <= 0 || m_arrivals.empty())
        return false;
    const qint64 mark = m_received - need;
    while (m_arrivals.size() > 1 && m_arrivals.front().second <= mark)
        m_arrivals.pop_front();
    const qint64 missedAt = m_arrivals.front().first + m_rate.windowMs;
    const qint64 now = m_sinceAccepted.elapsed();
    if (now >= missedAt)
        return true;
    m_leastRate.start(int(qMin<qint64>(missedAt - now, 24 * 3600 * 1000)));
    return false;
}

void kvServerTransfer::checkLeastRate()
{
    if (m_result == Result::Running && leastRateMissed())
        end(Result::Failed, QStringLiteral("the body came slower than the least rate"));
}

void kvServerTransfer::end(Result result, const QString &why)
{
    if (m_result != Result::Running)
        return;
    m_result = result;
    m_errorText = why;
    m_deadline.stop();
    m_leastRate.stop();
    cleanUp();
    QMetaObject::invokeMethod(
        this, [this] { emit finished(); }, Qt::QueuedConnection);
}

void kvServerTransfer::cleanUp()
{
    if (Link *link = std::exchange(m_link, nullptr))
        link->multi->close(link);
}

void kvServerTransfer::queueProgress()
{
    if (m_progressQueued)
        return;
    m_progressQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_progressQueued = false;
            emit progress(m_received, m_total);
        },
        Qt::QueuedConnection);
}
