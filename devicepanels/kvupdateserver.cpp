/*
 * Fetches a version catalogue from the update server and parses it. fetch() starts one
 * kvServerTransfer that appends each arriving chunk to m_body and forwards its byte counts through
 * progressValue(). When the transfer finishes, versionInfoReady() releases it. On failure it drops
 * the partial body and emits connectionError(). On success it parses the whole body into
 * m_catalogue and emits versionInfoUpdated(). m_transfer being set is what marks a fetch as
 * running.
 */
#include "devicepanels/kvupdateserver.h"

#include "devicepanels/kvservertransfer.h"
#include "devicepanels/updateservices.h"

#include <QUrl>

#include <utility>

std::unique_ptr<kvTextIni> catalogueFromBody(const QByteArray &body)
{
    if (body.isEmpty())
        return nullptr;
    return std::make_unique<kvTextIni>(kvTextIni::fromBytes(body));
}

kvUpdateServer::kvUpdateServer(const QString &baseUrl, const QString &fileName, QObject *parent)
    : QObject(parent)
    , m_deadlineMs(networkTransferTimeout())
    , m_baseUrl(baseUrl)
    , m_fileName(fileName)
{}

kvUpdateServer::~kvUpdateServer()
{
    // Before the body it writes to goes.
    delete m_transfer;
}

void kvUpdateServer::fetch()
{
    if (m_transfer)
        return; // one fetch at a time
    m_body.clear();
    m_transfer = new kvServerTransfer(this);
    connect(m_transfer, &kvServerTransfer::finished, this, &kvUpdateServer::versionInfoReady);
    connect(m_transfer, &kvServerTransfer::progress, this, [this](qint64 received, qint64 total) {
        emit dataReadProgress(progressValue(received), progressValue(total));
    });
    // The body is taken as it arrives, never beyond the cap.
    m_transfer->start(
        QUrl(m_baseUrl + QLatin1Char('/') + m_fileName), kvMaxCatalogueSize,
        [this](const char *data, qint64 size) {
            m_body.append(data, size);
            return true;
        },
        m_deadlineMs);
}

void kvUpdateServer::versionInfoReady()
{
    // m_transfer is cleared first so fetch() may start anew from a handler of the signals below.
    // The transfer itself is deleted only back in the event loop, so its result, url and error
    // text can still be read here.
    kvServerTransfer *transfer = m_transfer;
    if (!transfer)
        return;
    m_transfer.clear();
    transfer->deleteLater();
    // A failed fetch keeps the catalogue of an earlier success; only the partial body goes.
    if (transfer->result() != kvServerTransfer::Result::Done) {
        m_body.clear();
        qWarning("Update catalogue fetch failed: %s: %s",
                 qPrintable(transfer->url().toDisplayString(QUrl::RemoveUserInfo)),
                 qPrintable(transfer->errorText()));
        emit connectionError();
        return;
    }
    // std::exchange hands the body over and leaves m_body empty for the next fetch.
    m_catalogue = catalogueFromBody(std::exchange(m_body, {}));
    emit versionInfoUpdated();
}
