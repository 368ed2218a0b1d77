/*
 * Wraps each update-server GET in an outer reply that callers read, while an inner reply from the
 * manager does the transfer. send() starts each inner request with manual redirects and a bounded
 * read buffer. takeMetaData() then follows a redirect, ends on any other non-200 status, or
 * accepts the body. Until that acceptance, no body bytes or progress reach the caller. A timer
 * runs checkRate() once per window, and both takeEnd() and end() finish the reply only once.
 */
#include "devicepanels/kvserverreply.h"

#include "devicepanels/updateservices.h"

#include <QNetworkAccessManager>
#include <QTimer>

namespace {

// A function-local static, made on first use; each reply copies it when constructed, so a change
// reaches only replies created afterwards.
kvLeastRate &leastRate()
{
    static kvLeastRate rate = kvDefaultLeastRate;
    return rate;
}

// Only these codes are followed; any other 3xx, or one of these without a Location header, ends as
// an error in takeMetaData().
bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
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

QNetworkReply *kvServerReply::get(QNetworkAccessManager *network, const QNetworkRequest &request)
{
    // Not a child of the manager: it deletes all replies below it, the inner ones too.
    return new kvServerReply(network, request);
}

kvServerReply::kvServerReply(QNetworkAccessManager *network, const QNetworkRequest &request)
    : QNetworkReply(network->parent())
    , m_network(network)
    , m_redirectsLeft(request.maximumRedirectsAllowed())
    , m_rateTimer(new QTimer(this))
    , m_rate(networkLeastRate())
{
    setRequest(request);
    setOperation(QNetworkAccessManager::GetOperation);
    // Unbuffered keeps QIODevice from holding a second copy of the body: each read goes straight
    // to readData() and so to the inner reply's bounded buffer.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    connect(m_rateTimer, &QTimer::timeout, this, &kvServerReply::checkRate);
    send(request.url());
}

void kvServerReply::send(const QUrl &url)
{
    setUrl(url);
    QNetworkRequest request = this->request();
    request.setUrl(url);
    // Manual policy makes Qt report the 3xx status itself, so follow() can check the target and
    // keep the buffer bound on the next request.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    // Reset for each inner request, so a redirect starts with no accepted body and an empty count.
    m_accepted = false;
    m_received = 0;
    m_windowStart = 0;
    // A child of the manager, as Qt wants its replies: the manager deletes them before itself.
    m_inner = m_network->get(request);
    // Before the event loop runs, so the bound is in force before the first byte arrives.
    m_inner->setReadBufferSize(ReadBufferSize);
    connect(m_inner, &QNetworkReply::metaDataChanged, this, &kvServerReply::takeMetaData);
    connect(m_inner, &QNetworkReply::readyRead, this, [this] {
        if (m_accepted)
            emit readyRead();
    });
    connect(m_inner, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        m_received = received;
        if (m_accepted)
            emit downloadProgress(received, total);
    });
    connect(m_inner, &QNetworkReply::finished, this, &kvServerReply::takeEnd);
    // The first window waits for the status.
    m_rateTimer->start(m_rate.windowMs);
}

void kvServerReply::takeMetaData()
{
    if (!m_inner || m_accepted)
        return;
    const QVariant status = m_inner->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // metaDataChanged can arrive before the status is known; the next emission is awaited.
    if (!status.isValid())
        return;
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
    setAttribute(QNetworkRequest::HttpReasonPhraseAttribute,
                 m_inner->attribute(QNetworkRequest::HttpReasonPhraseAttribute));
    const int code = status.toInt();
    if (isRedirect(code) && m_inner->hasRawHeader("Location")) {
        follow();
        return;
    }
    if (code != 200) {
        // An error page, however long, is never wanted.
        end(code >= 500 ? UnknownServerError : UnknownContentError,
            QStringLiteral("The server answered with status %1").arg(code));
        return;
    }
    m_accepted = true;
    for (const RawHeaderPair &header : m_inner->rawHeaderPairs())
        setRawHeader(header.first, header.second);
    // The window restarts at acceptance, so the body's first window runs its full length.
    m_windowStart = m_received;
    m_rateTimer->start(m_rate.windowMs);
    emit metaDataChanged();
}

void kvServerReply::follow()
{
    const QUrl from = m_inner->url();
    const QUrl target = from.resolved(QUrl::fromEncoded(m_inner->rawHeader("Location")));
    // A request allowing 0 redirects fails at the first one.
    if (m_redirectsLeft <= 0) {
        end(TooManyRedirectsError, QStringLiteral("Too many redirects"));
        return;
    }
    if (!isFetchableUrl(target)) {
        end(ProtocolUnknownError, QStringLiteral("Redirect to an address that is not fetched"));
        return;
    }
    if (from.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
        target.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
        end(InsecureRedirectError, QStringLiteral("Insecure redirect"));
        return;
    }
    --m_redirectsLeft;
    // The old inner reply goes before the new one is made, so its late signals no longer reach
    // this reply.
    dropInner();
    emit redirected(target);
    send(target);
}

void kvServerReply::takeEnd()
{
    // After end() has finished the reply, the inner reply is gone and this returns.
    if (!m_inner || isFinished())
        return;
    m_rateTimer->stop();
    if (m_inner->error() != NoError) {
        setError(m_inner->error(), m_inner->errorString());
        emit errorOccurred(error());
    }
    // What is still unread stays readable until the reply is deleted.
    setFinished(true);
    emit finished();
}

void kvServerReply::checkRate()
{
    // With the default rate, 2048 * 30000 / 1000 = 61440 bytes are needed per window; qMax makes a
    // zero rate still require one byte.
    const qint64 wanted = m_rate.bytesPerSecond * m_rate.windowMs / 1000;
    if (m_received - m_windowStart < qMax<qint64>(wanted, 1)) {
        qWarning("Transfer from %s given up: less than %lld bytes in %d ms",
                 qPrintable(url().toDisplayString(QUrl::RemoveUserInfo)),
                 static_cast<long long>(wanted), m_rate.windowMs);
        end(TimeoutError, QStringLiteral("The server sends too slowly"));
        return;
    }
    m_windowStart = m_received;
}

void kvServerReply::abort()
{
    end(OperationCanceledError, QStringLiteral("Operation canceled"));
}

void kvServerReply::end(NetworkError error, const QString &text)
{
    // Finishing twice would emit finished twice; each path through here stops the timer first.
    if (isFinished())
        return;
    m_rateTimer->stop();
    dropInner();
    setError(error, text);
    emit errorOccurred(error);
    setFinished(true);
    emit finished();
}

void kvServerReply::dropInner()
{
    if (!m_inner)
        return;
    QNetworkReply *inner = m_inner;
    // Cleared before the disconnect, so any call made meanwhile sees no inner reply.
    m_inner.clear();
    m_accepted = false;
    inner->disconnect(this);
    // Its own signal may be running. Deleting it stops the transfer; until then its read buffer
    // bounds what it takes. (An abort here would race the error Qt has queued for it.)
    inner->deleteLater();
}

kvServerReply::~kvServerReply()
{
    dropInner();
}

qint64 kvServerReply::bytesAvailable() const
{
    return QNetworkReply::bytesAvailable() +
           (m_inner && m_accepted ? m_inner->bytesAvailable() : 0);
}

qint64 kvServerReply::readData(char *data, qint64 maxSize)
{
    // With no accepted inner reply, -1 after finishing marks the end of data, and 0 before it
    // means nothing yet.
    if (!m_inner || !m_accepted)
        return isFinished() ? -1 : 0;
    return m_inner->read(data, maxSize);
}
