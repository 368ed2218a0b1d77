#include "devicepanels/updateservices.h"

#include "devicelink/keyfiles.h"
#include "devicepanels/kvtextini.h"
#include "library/kvhelpers.h"

#include <QNetworkProxyFactory>
#include <QRegularExpression>
#include <QSettings>
#include <QStringList>

#include <array>
#include <limits>

namespace {

QString &servicesOverride()
{
    static QString path;
    return path;
}

int &transferTimeout()
{
    static int milliseconds = kvDefaultTransferTimeoutMs;
    return milliseconds;
}

// The keys of a host name, a port, a user name, a password and an address take a few hundred
// bytes; a larger "services" file is no services file.
constexpr qint64 MaxServicesFileSize = 64 * 1024;

// The keys of the "services" file as text, none unless it is a regular file within its cap: a
// FIFO there would hold the window's construction, a device or a huge file would fill the
// memory.
QVariantMap readServices()
{
    QByteArray text;
    if (keyfiles::readFile(servicesFilePath(), MaxServicesFileSize, &text) !=
        keyfiles::ReadResult::Ok)
        return {};
    const kvTextIni services = kvTextIni::fromBytes(text);
    QVariantMap keys;
    for (const QString &key : services.allKeys())
        keys.insert(key, services.value(key));
    return keys;
}

// The port of "proxy_port": a plain decimal number from 1 to 65535, or 0 (the proxy's default)
// for anything else, which is refused with a line in the diagnostic output.
quint16 proxyPort(const QVariantMap &services)
{
    const QString key = QStringLiteral("proxy_port");
    if (!services.contains(key))
        return 0;
    const QString text = services.value(key).toString();
    int port = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9') || port > 65535) {
            port = 0;
            break;
        }
        port = port * 10 + c.digitValue();
    }
    if (port >= 1 && port <= 65535)
        return quint16(port);
    qWarning("The \"services\" file's proxy_port \"%s\" is not a number from 1 to 65535: the "
             "proxy's default port is used",
             qPrintable(text.left(32)));
    return 0;
}

using Triple = std::array<int, 3>;

Triple versionTriple(const QString &text)
{
    Triple t{0, 0, 0};
    const QStringList parts = text.split(QLatin1Char('.'));
    for (int i = 0; i < 3 && i < parts.size(); ++i) {
        bool ok = false;
        const int value = parts.at(i).toInt(&ok, 10);
        t[size_t(i)] = ok ? value : 0;
    }
    return t;
}

} // namespace

int networkTransferTimeout()
{
    return transferTimeout();
}

void setNetworkTransferTimeout(int milliseconds)
{
    transferTimeout() = milliseconds;
}

QString servicesFilePath()
{
    if (!servicesOverride().isEmpty())
        return servicesOverride();
    return applicationDir() + QStringLiteral("/services");
}

void setServicesFilePath(const QString &path)
{
    servicesOverride() = path;
}

QNetworkProxy proxyFromServices()
{
    const QVariantMap services = readServices();
    if (!services.contains(QStringLiteral("proxy_hostname")))
        return QNetworkProxy(QNetworkProxy::NoProxy);
    QNetworkProxy proxy(QNetworkProxy::HttpProxy);
    proxy.setHostName(services.value(QStringLiteral("proxy_hostname")).toString());
    proxy.setPort(proxyPort(services));
    if (services.contains(QStringLiteral("proxy_username")))
        proxy.setUser(services.value(QStringLiteral("proxy_username")).toString());
    if (services.contains(QStringLiteral("proxy_password")))
        proxy.setPassword(services.value(QStringLiteral("proxy_password")).toString());
    return proxy;
}

void applyProxySettings()
{
    // Set either way: Qt's default would take http_proxy and its kin from the environment (or
    // the desktop's settings) and route every update request through that proxy.
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    // The password stays inside the proxy object: it is never written to a diagnostic.
    QNetworkProxy::setApplicationProxy(proxyFromServices());
}

QString updatePath(const QString &defaultUrl)
{
    const QVariantMap services = readServices();
    if (services.contains(QStringLiteral("updatepath")))
        return services.value(QStringLiteral("updatepath")).toString();
    return defaultUrl;
}

QString updateBaseUrl(bool withRegion)
{
    const QString base = updatePath(QString::fromLatin1(kvBuiltInUpdateUrl));
    if (!withRegion)
        return base;
    return base + QLatin1Char('/') + regionName(currentRegionMask());
}

int currentRegionMask()
{
    const QSettings settings;
    int mask = 0;
    if (settings.value(QStringLiteral("korvanedesktop_regionq1"), false).toBool())
        mask |= 1;
    if (settings.value(QStringLiteral("korvanedesktop_regionq2"), false).toBool())
        mask |= 2;
    if (settings.value(QStringLiteral("korvanedesktop_regionq3"), false).toBool())
        mask |= 4;
    return mask;
}

QString regionName(int mask)
{
    if (mask == 2)
        return QStringLiteral("nl");
    if (mask == 7)
        return QStringLiteral("uk");
    return QStringLiteral("eu");
}

QString regionUrl(const QString &defaultUrl, int mask)
{
    return updatePath(defaultUrl) + QLatin1Char('/') + regionName(mask);
}

bool isNewerVersion(const QString &version)
{
    return versionTriple(QString::fromLatin1(kvApplicationVersion)) < versionTriple(version);
}

bool versionLess(const QString &current, const QString &offered)
{
    if (current.isEmpty())
        return false;
    return versionTriple(current) < versionTriple(offered);
}

bool isBelowRequired(const QString &required, const QString &current)
{
    if (required.isEmpty())
        return false;
    return versionTriple(current) < versionTriple(required);
}

bool isFetchableUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QString urlFileName(const QString &url)
{
    const QUrl parsed(url);
    const QString path = parsed.isValid() ? parsed.path(QUrl::FullyDecoded) : url;
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    return path.section(separators, -1);
}

QString safeDownloadName(const QString &name)
{
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    const QString last = name.section(separators, -1);
    if (last.isEmpty() || last == QLatin1String(".") || last == QLatin1String(".."))
        return {};
    // "C:name" would leave the folder on a system with drive letters.
    if (last.size() >= 2 && last.at(1) == QLatin1Char(':') && last.at(0).isLetter())
        return {};
    for (const QChar c : last) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return {};
    }
    return last;
}

int progressValue(qint64 bytes)
{
    if (bytes < 0)
        return 0;
    return int(qMin<qint64>(bytes, std::numeric_limits<int>::max()));
}
