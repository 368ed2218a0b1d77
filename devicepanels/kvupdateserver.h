#pragma once
// Fetches one version catalogue ("versions" or "beta_versions") from the update server and
// opens it as an INI document.
#include <QObject>
#include <QPointer>
#include <QString>

class QSettings;
class kvServerTransfer;

// Reads a catalogue body the way the product does (QSettings in INI format over a private
// temporary file that is removed at once). Null for an empty body or when no temporary file
// could be written. The caller owns the result (or gives it a parent).
QSettings *catalogueFromBody(const QByteArray &body, QObject *parent = nullptr);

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
    QSettings *versionInfo() const { return m_catalogue; }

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
    QSettings *m_catalogue = nullptr;
    QByteArray m_body; // of the transfer in progress
    int m_deadlineMs;
    QString m_baseUrl;
    QString m_fileName;
};
