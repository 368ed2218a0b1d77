#include "devicepanels/kvupdateserver.h"

#include "devicepanels/kvserverreply.h"
#include "devicepanels/updateservices.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <utility>

std::unique_ptr<kvTextIni> catalogueFromBody(const QByteArray &body)
{
    if (body.isEmpty())
        return nullptr;
    return std::make_unique<kvTextIni>(kvTextIni::fromBytes(body));
}

kvUpdateServer::kvUpdateServer(const QString &baseUrl, const QString &fileName, QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
    , m_baseUrl(baseUrl)
    , m_fileName(fileName)
{
    m_network->setTransferTimeout(networkTransferTimeout());
}

kvUpdateServer::~kvUpdateServer()
{
    // The aborted reply must not come back as a connection error to an owner being deleted.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void kvUpdateServer::fetch()
{
    if (m_reply)
        return; // one fetch at a time
    const QUrl url(m_baseUrl + QLatin1Char('/') + m_fileName);
    if (!isFetchableUrl(url)) {
        qWarning("Update catalogue not fetched: only http and https addresses are used");
        QTimer::singleShot(0, this, &kvUpdateServer::connectionError);
        return;
    }
    m_body.clear();
    m_oversized = false;
    // Held to a status of 200, a bounded read buffer (setReadBufferSize) and a least rate.
    m_reply = kvServerReply::get(m_network, QNetworkRequest(url));
    // The body is taken as it arrives, so an oversized one is never held whole.
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        if (m_reply && announcesMoreThan(m_reply, kvMaxCatalogueSize))
            refuseOversized();
    });
    connect(m_reply, &QNetworkReply::readyRead, this, &kvUpdateServer::readBody);
    connect(m_reply, &QNetworkReply::finished, this, &kvUpdateServer::versionInfoReady);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        emit dataReadProgress(progressValue(received), progressValue(total));
    });
}

void kvUpdateServer::readBody()
{
    if (!m_reply || m_oversized)
        return;
    QByteArray chunk;
    qint64 received = m_body.size();
    const bool within = readBodyWithin(m_reply, kvMaxCatalogueSize, received, chunk);
    m_body += chunk;
    if (!within)
        refuseOversized();
}

void kvUpdateServer::refuseOversized()
{
    qWarning("Update catalogue refused: larger than %lld bytes",
             static_cast<long long>(kvMaxCatalogueSize));
    m_oversized = true;
    m_body.clear();
    // A running reply finishes at once: versionInfoReady() tells the failed fetch.
    if (m_reply && m_reply->isRunning())
        m_reply->abort();
}

void kvUpdateServer::versionInfoReady()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    readBody();
    reply->deleteLater();
    m_reply.clear();
    if (m_oversized) {
        emit connectionError();
        return;
    }

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        qWarning("Update catalogue fetch failed: %s: status %d, %s",
                 qPrintable(reply->url().toDisplayString(QUrl::RemoveUserInfo)), status,
                 networkErrorName(reply));
        emit connectionError();
        return;
    }
    m_catalogue = catalogueFromBody(std::exchange(m_body, {}));
    emit versionInfoUpdated();
}
