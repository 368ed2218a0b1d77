#pragma once
// Fetches one version catalogue ("versions" or "beta_versions") from the update server and
// reads it as INI text.
#include "devicepanels/kvtextini.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class kvServerTransfer;

// Reads a catalogue body the way the product does: INI text whose values all stay text. Null
// for an empty body.
std::unique_ptr<kvTextIni> catalogueFromBody(const QByteArray &body);

class kvUpdateServer : public QObject
{
    Q_OBJECT
public:
    kvUpdateServer(const QString &baseUrl, const QString &fileName, QObject *parent = nullptr);
    ~kvUpdateServer() override;

    // Starts the one GET of baseUrl + "/" + fileName and returns at once. A catalogue larger
    // than kvMaxCatalogueSize is given up as soon as that shows, as a failed fetch. The deadline
    // is networkTransferTimeout() as it was when the server was made.
    void fetch();
    // The catalogue; null before a successful fetch and after a reply with an empty body.
    const kvTextIni *versionInfo() const { return m_catalogue.get(); }

    QString baseUrl() const { return m_baseUrl; }
    QString fileName() const { return m_fileName; }

signals:
    void versionInfoUpdated();
    void connectionError();
    void dataReadProgress(int received, int total);

private slots:
    void versionInfoReady();

private:
    QPointer<kvServerTransfer> m_transfer;
    std::unique_ptr<kvTextIni> m_catalogue;
    QByteArray m_body; // of the transfer in progress
    int m_deadlineMs;
    QString m_baseUrl;
    QString m_fileName;
};
