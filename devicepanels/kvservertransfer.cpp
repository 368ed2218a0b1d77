#include "devicepanels/kvservertransfer.h"

#include "devicepanels/updateservices.h"

#include <QFile>
#include <QHash>
#include <QNetworkProxy>
#include <QPointer>
#include <QSocketNotifier>

#include <curl/curl.h>

#include <mutex>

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

// The status of a status line ("HTTP/1.1 200 OK", "HTTP/2 200"), or -1 for any other line.
int statusOfLine(const QByteArray &line)
{
    if (!line.startsWith("HTTP/"))
        return -1;
    const qsizetype space = line.indexOf(' ');
    if (space < 0 || line.size() < space + 4)
        return 0;
    bool ok = false;
    const int status = line.mid(space + 1, 3).toInt(&ok);
    return ok ? status : 0;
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

// The libcurl handles of one transfer and the callbacks it gives them. A callback runs inside a
// libcurl call: it records and decides, and it never calls into the multi handle.
struct kvServerTransfer::Curl
{
    struct Notifiers
    {
        QSocketNotifier *read = nullptr;
        QSocketNotifier *write = nullptr;
    };

    CURL *easy = nullptr;
    CURLM *multi = nullptr;
    QHash<curl_socket_t, Notifiers> notifiers;
    char error[CURL_ERROR_SIZE] = {};

    static void dropNotifier(QSocketNotifier *&notifier)
    {
        if (!notifier)
            return;
        // Its own signal may be running.
        notifier->setEnabled(false);
        notifier->deleteLater();
        notifier = nullptr;
    }

    static int onSocket(CURL *, curl_socket_t socket, int what, void *data, void *)
    {
        auto *transfer = static_cast<kvServerTransfer *>(data);
        Curl &curl = *transfer->m_curl;
        if (what == CURL_POLL_REMOVE) {
            Notifiers n = curl.notifiers.take(socket);
            dropNotifier(n.read);
            dropNotifier(n.write);
            return 0;
        }
        Notifiers &n = curl.notifiers[socket];
        const auto watch = [transfer, socket](QSocketNotifier *&notifier,
                                              QSocketNotifier::Type type, bool wanted, int event) {
            if (!wanted) {
                if (notifier)
                    notifier->setEnabled(false);
                return;
            }
            if (!notifier) {
                notifier = new QSocketNotifier(socket, type, transfer);
                QObject::connect(
                    notifier, &QSocketNotifier::activated, transfer,
                    [transfer, socket, event] { transfer->socketEvent(int(socket), event); });
            }
            notifier->setEnabled(true);
        };
        watch(n.read, QSocketNotifier::Read, what & CURL_POLL_IN, CURL_CSELECT_IN);
        watch(n.write, QSocketNotifier::Write, what & CURL_POLL_OUT, CURL_CSELECT_OUT);
        return 0;
    }

    static int onTimer(CURLM *, long milliseconds, void *data)
    {
        auto *transfer = static_cast<kvServerTransfer *>(data);
        if (milliseconds < 0)
            transfer->m_curlTimer.stop();
        else
            transfer->m_curlTimer.start(int(qMin<long>(milliseconds, 24 * 3600 * 1000)));
        return 0;
    }

    static size_t onHeader(char *line, size_t size, size_t count, void *data)
    {
        const size_t bytes = size * count;
        return static_cast<kvServerTransfer *>(data)->takeHeaderLine(line, bytes) ? bytes : 0;
    }

    static size_t onBody(char *body, size_t size, size_t count, void *data)
    {
        const size_t bytes = size * count;
        return static_cast<kvServerTransfer *>(data)->takeBody(body, bytes) ? bytes : 0;
    }
};

kvServerTransfer::kvServerTransfer(QObject *parent)
    : QObject(parent)
{
    m_curlTimer.setSingleShot(true);
    connect(&m_curlTimer, &QTimer::timeout, this, &kvServerTransfer::curlTimeout);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this,
            [this] { end(Result::Failed, QStringLiteral("no answer within the deadline")); });
}

kvServerTransfer::~kvServerTransfer()
{
    cleanUp();
}

void kvServerTransfer::start(const QUrl &url, qint64 maxBodySize, Sink sink, int deadlineMs)
{
    if (m_started)
        return;
    m_started = true;
    m_url = url;
    m_sink = std::move(sink);
    m_maxBodySize = maxBodySize;
    if (!isFetchableUrl(url)) {
        end(Result::Failed, QStringLiteral("only http and https addresses are fetched"));
        return;
    }
    static std::once_flag initialised;
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    m_curl = std::make_unique<Curl>();
    CURL *easy = m_curl->easy = curl_easy_init();
    CURLM *multi = m_curl->multi = curl_multi_init();
    if (!easy || !multi) {
        end(Result::Failed, QStringLiteral("no transfer could be set up"));
        return;
    }
    m_secure = isHttps(url);
    const QByteArray address = url.toEncoded();
    const kvLeastRate rate = networkLeastRate();
    curl_easy_setopt(easy, CURLOPT_URL, address.constData());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // A transfer given up while its host name is still being looked up leaves the lookup's
    // thread behind instead of waiting for it in this (the GUI) thread.
    curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, m_curl->error);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Once on https, never back: libcurl refuses the rest, takeHeaderLine() a later step down.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, m_secure ? "https" : "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, long(MaxRedirects));
    // HTTP/1.1 only: the bounds above are the whole story of what the server can make us hold.
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray ca = QFile::encodeName(networkCaFile());
    if (!ca.isEmpty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, ca.constData());
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(maxBodySize));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, long(qMax<qint64>(1, rate.bytesPerSecond)));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, long(qMax(1, (rate.windowMs + 999) / 1000)));
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Curl::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Curl::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    // The answers of a proxy to CONNECT are the proxy's, not the server's status.
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);

    // The proxy of the "services" file, or none (not the environment's: the application's
    // proxy is set in one place).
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

    curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, &Curl::onSocket);
    curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, &Curl::onTimer);
    curl_multi_setopt(multi, CURLMOPT_TIMERDATA, this);
    m_deadline.start(qMax(1, deadlineMs));
    m_inCurl = true;
    const CURLMcode added = curl_multi_add_handle(multi, easy);
    m_inCurl = false;
    if (added != CURLM_OK)
        end(Result::Failed, QString::fromLatin1(curl_multi_strerror(added)));
}

void kvServerTransfer::cancel()
{
    if (m_result != Result::Running)
        return;
    if (m_inCurl) {
        // The multi handle can't be left from inside its own call: the next callback ends it.
        m_cancelRequested = true;
        return;
    }
    end(Result::Cancelled, QStringLiteral("cancelled"));
}

void kvServerTransfer::socketEvent(int socket, int events)
{
    if (!m_curl || m_inCurl)
        return;
    int running = 0;
    const qint64 before = m_received;
    m_inCurl = true;
    curl_multi_socket_action(m_curl->multi, curl_socket_t(socket), events, &running);
    m_inCurl = false;
    if (m_received != before)
        queueProgress();
    takeDone();
}

void kvServerTransfer::curlTimeout()
{
    socketEvent(int(CURL_SOCKET_TIMEOUT), 0);
}

void kvServerTransfer::takeDone()
{
    if (!m_curl)
        return;
    int left = 0;
    while (CURLMsg *message = curl_multi_info_read(m_curl->multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        const CURLcode code = message->data.result;
        if (m_cancelRequested)
            end(Result::Cancelled, QStringLiteral("cancelled"));
        else if (m_tooLarge || code == CURLE_FILESIZE_EXCEEDED)
            end(Result::TooLarge, QStringLiteral("the body is larger than allowed"));
        else if (!m_refusal.isEmpty())
            end(Result::Failed, m_refusal);
        else if (code != CURLE_OK)
            end(Result::Failed, QString::fromLatin1(curl_easy_strerror(code)));
        else if (m_status != 200 || !m_accepted)
            end(Result::Failed, QStringLiteral("status %1").arg(m_status));
        else
            end(Result::Done, {});
        return;
    }
}

bool kvServerTransfer::takeHeaderLine(const char *data, size_t size)
{
    if (m_cancelRequested)
        return false;
    m_headerBytes += qint64(size);
    if (m_headerBytes > MaxHeaderBytes) {
        m_refusal = QStringLiteral("the headers are larger than allowed");
        return false;
    }
    const QByteArray line = QByteArray(data, qsizetype(size)).trimmed();
    if (const int status = statusOfLine(line); status >= 0) {
        m_status = status;
        m_accepted = status == 200;
        m_redirecting = isRedirect(status);
        m_location.clear();
        char *current = nullptr;
        curl_easy_getinfo(m_curl->easy, CURLINFO_EFFECTIVE_URL, &current);
        if (current && QUrl(QString::fromUtf8(current)).scheme().toLower() == "https")
            m_secure = true;
        else if (m_secure) {
            m_refusal = QStringLiteral("redirected from https to http");
            return false;
        }
        if (m_accepted) {
            m_deadline.stop(); // the least rate holds from here
            return true;
        }
        // Informational answers come before the real one; an error page is never read.
        if (status >= 100 && status < 200)
            return true;
        if (m_redirecting)
            return true;
        m_refusal = QStringLiteral("status %1").arg(status);
        return false;
    }
    if (line.isEmpty()) {
        // The end of a response's headers.
        if (m_redirecting) {
            char *current = nullptr;
            curl_easy_getinfo(m_curl->easy, CURLINFO_EFFECTIVE_URL, &current);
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
        } else if (m_accepted) {
            curl_off_t length = -1;
            curl_easy_getinfo(m_curl->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            m_total = length;
            if (length > m_maxBodySize) {
                m_tooLarge = true;
                return false;
            }
        }
        return true;
    }
    if (m_redirecting && line.size() > 9 && line.left(9).toLower() == "location:")
        m_location = QString::fromUtf8(line.mid(9).trimmed());
    return true;
}

bool kvServerTransfer::takeBody(const char *data, size_t size)
{
    if (m_cancelRequested)
        return false;
    if (!m_accepted) {
        m_refusal = QStringLiteral("a body of a response other than 200");
        return false;
    }
    if (m_received + qint64(size) > m_maxBodySize) {
        m_tooLarge = true;
        return false;
    }
    m_received += qint64(size);
    if (m_sink && !m_sink(data, qint64(size))) {
        m_refusal = QStringLiteral("the body cannot be stored");
        return false;
    }
    return true;
}

void kvServerTransfer::end(Result result, const QString &why)
{
    if (m_result != Result::Running)
        return;
    m_result = result;
    m_errorText = why;
    m_deadline.stop();
    m_curlTimer.stop();
    cleanUp();
    QMetaObject::invokeMethod(
        this, [this] { emit finished(); }, Qt::QueuedConnection);
}

void kvServerTransfer::cleanUp()
{
    if (!m_curl)
        return;
    m_inCurl = true;
    if (m_curl->multi && m_curl->easy)
        curl_multi_remove_handle(m_curl->multi, m_curl->easy);
    if (m_curl->easy)
        curl_easy_cleanup(m_curl->easy);
    if (m_curl->multi)
        curl_multi_cleanup(m_curl->multi);
    m_inCurl = false;
    m_curlTimer.stop();
    for (Curl::Notifiers &n : m_curl->notifiers) {
        Curl::dropNotifier(n.read);
        Curl::dropNotifier(n.write);
    }
    m_curl.reset();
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
