#pragma once
// A reply of the update server, held to what such a server may send. Every fetch from the update
// server (catalogues, release notes, licence texts, packages) takes its reply from
// kvServerReply::get(), never from QNetworkAccessManager::get():
// - a status other than 200 ends the transfer as soon as it is known; its body is never taken;
// - Qt holds at most ReadBufferSize bytes of the body that the caller has not read, so the
//   callers' size caps bound the memory, whatever the server sends;
// - the body must keep coming at the least rate in force (networkLeastRate()): each window,
//   the first one from the request to the status, must bring rate * window bytes. A trickle is
//   ended within a window, and a transfer ends at the latest when its size cap is reached at
//   that rate;
// - redirects (301, 302, 303, 307, 308) are followed here, each by a new request held the
//   same way: a reply that Qt redirects itself goes on without the read buffer bound. Never from
//   https to http, never to anything but http(s), at most maximumRedirectsAllowed() times.
// An ended transfer finishes with an error, as a failed one; abort() behaves as Qt's.
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

class QNetworkAccessManager;
class QTimer;

struct kvLeastRate
{
    qint64 bytesPerSecond;
    int windowMs;
};
// 2 KiB/s is slower than any line an update can be fetched over; 30 s matches the stall timeout.
inline constexpr kvLeastRate kvDefaultLeastRate{2048, 30000};
// Tests shorten it; new replies take the value in force.
kvLeastRate networkLeastRate();
void setNetworkLeastRate(kvLeastRate rate);

class kvServerReply : public QNetworkReply
{
    Q_OBJECT
public:
    static constexpr qint64 ReadBufferSize = 64 * 1024;

    // Starts the GET. The reply is the caller's to delete, as one of Qt's would be; until then
    // it is a child of the manager's parent.
    static QNetworkReply *get(QNetworkAccessManager *network, const QNetworkRequest &request);
    ~kvServerReply() override;

    void abort() override;
    qint64 bytesAvailable() const override;
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;

private:
    kvServerReply(QNetworkAccessManager *network, const QNetworkRequest &request);
    void send(const QUrl &url);
    void takeMetaData();
    void follow();
    void takeEnd();
    void checkRate();
    void end(NetworkError error, const QString &text);
    void dropInner();

    QNetworkAccessManager *m_network;
    QPointer<QNetworkReply> m_inner;
    bool m_accepted = false; // the inner reply's status is 200: its body is ours
    int m_redirectsLeft;
    QTimer *m_rateTimer;
    kvLeastRate m_rate;
    qint64 m_received = 0;    // body bytes of the inner reply so far
    qint64 m_windowStart = 0; // m_received when the window began
};
