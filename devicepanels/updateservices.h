#pragma once
// Free functions of the update machinery: the "services" file beside the program (update
// server address and HTTP proxy), the region folder of the user's region answers, the
// version comparisons and the URL checks every download goes through.
#include "library/kvhelpers.h"

#include <QNetworkProxy>
#include <QString>
#include <QUrl>

// Built-in base URL of the maker's update server. The host is a deployment value: until the
// maker names one it stays a placeholder under ".invalid"; "updatepath" in the "services"
// file replaces the whole base URL.
inline constexpr char kvBuiltInUpdateUrl[] = "http://updates.korvane.invalid/updates";

// The application's own version, which the self-update compares with the catalogue's.
inline constexpr char kvApplicationVersion[] = "2.2.2";

// A transfer without a status of 200 this long after its request is given up, redirects
// included, so a server that accepts the connection but never answers (or answers only with
// more redirects) cannot leave a check or download waiting. Tests shorten it; new update
// servers and download managers take the value in force.
int networkTransferTimeout();
void setNetworkTransferTimeout(int milliseconds);
inline constexpr int kvDefaultTransferTimeoutMs = 30000;

// Path of the "services" file: applicationDir() + "/services", unless a test (or a
// deployment tool) points it elsewhere with setServicesFilePath(); an empty path restores the
// default.
QString servicesFilePath();
void setServicesFilePath(const QString &path);

// The HTTP proxy the "services" file asks for; NoProxy when it names no "proxy_hostname". Its
// port is 0 (the proxy's default, 8080) when "proxy_port" is missing, and when it is anything but
// a plain number from 1 to 65535, which is refused with a line in the diagnostic output.
QNetworkProxy proxyFromServices();
// Installs proxyFromServices() as the application proxy, NoProxy included: the file's proxy is
// the only one, never one the environment or the desktop's settings name.
void applyProxySettings();

QString updatePath(const QString &defaultUrl);
QString updateBaseUrl(bool withRegion);

// Region mask from the three region answers in the application settings (1 radar, 2 laser,
// 4 laser jamming; an absent answer is false).
int currentRegionMask();
QString regionName(int mask);
QString regionUrl(const QString &defaultUrl, int mask);

// Dotted version texts compare as (major, minor, build); a missing or non-numeric part is 0
// and parts after the third are ignored.
bool isNewerVersion(const QString &version);
bool versionLess(const QString &current, const QString &offered);
bool isBelowRequired(const QString &required, const QString &current);

// Only http and https URLs are ever fetched.
bool isFetchableUrl(const QUrl &url);

// The name of the file a URL points at: the last segment of its path, with "/" and "\"
// both taken as separators. Empty when the URL names no file.
QString urlFileName(const QString &url);

// A local file name that is safe inside a download folder: the last "/"- or "\"-separated
// part of the given name. Empty (refused) for an empty name, ".", "..", a name with a drive
// prefix or one holding control characters.
QString safeDownloadName(const QString &name);

// Caps on what the update server sends, enforced while it arrives. A catalogue is a few KiB of
// INI text, and release notes and licence texts are a few pages of HTML, so 1 MiB is ample
// for each. A device package is never much larger than what it may unpack to (its headers
// take a few bytes per entry).
inline constexpr qint64 kvMaxCatalogueSize = 1024 * 1024;
inline constexpr qint64 kvMaxServerTextSize = 1024 * 1024;
inline constexpr qint64 kvMaxPackageSize = kvZipLimits{}.maxTotalSize + 1024 * 1024;

// A byte count of the network as the int of the progress signals: 0 when unknown (-1).
int progressValue(qint64 bytes);
