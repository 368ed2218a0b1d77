#pragma once
// What the device panels' update tests share: a local update server with a version catalogue
// and zip packages, the "services" file aimed at it, a library the import writes into, and
// driving the device update dialog to the download of one update.
#include "support/kvtesthttpserver.h"
#include "support/zipbuilder.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class QWidget;
struct kvPromptRequest;
class kvFirmwareUpdateDialog;
class kvImportRecords;
class kvTableModel;

namespace kvtest {

// What the user is told when an online update fails.
inline const QString ConnectionErrorText = QStringLiteral(
    "The Korvane Desktop cannot check for software updates at this moment, since it is not "
    "possible to connect with the server. Please make sure your internet connection is active "
    "or try again later.");
inline const QString DownloadFailedText = QStringLiteral(
    "The update could not be downloaded. Please check your internet connection and try again.");
inline const QString UpdateFileErrorText = QStringLiteral("The update file can not be used.");

// The columns "failure" and "message" with one row per way an online update fails: the
// catalogue missing or the server stopped, the package missing, cut short or dropped, a
// corrupt archive, an archive without the file its name promises.
void addOnlineUpdateFailures();

class PanelUpdateSite
{
public:
    PanelUpdateSite();
    ~PanelUpdateSite();

    // A catalogue section whose update is the package of that name (with release notes).
    void addSection(const QString &module, const QString &latestVersion, const QString &title,
                    const QString &packageName);
    // Writes the catalogue ("versions" or "beta_versions") of the sections added so far.
    void publish(const QString &catalogueName = QStringLiteral("versions"));
    // A package under "/updates/eu/packages/"; returns the archive's bytes.
    QByteArray putPackage(const QString &name, const QList<ZipEntry> &entries);
    static QString packagePath(const QString &name);
    // Publishes the package (one entry named like the archive less ".zip") and makes the site
    // fail in the way a row of addOnlineUpdateFailures() names.
    void prepareFailure(const QString &failure, const QString &package, const QByteArray &content);

    QTemporaryDir root;
    QTemporaryDir config;
    std::unique_ptr<KvTestHttpServer> server;

private:
    QByteArray m_catalogue;
};

// Waits for the dialog to list its updates and offer Load, picks the row with that title and
// presses Load. False (with a warning) when it never came that far.
bool loadUpdate(kvFirmwareUpdateDialog *dialog, const QString &title, int timeoutMs = 10000);
QStringList listedUpdates(const kvFirmwareUpdateDialog *dialog);

// The texts of the boxes asked, in order.
QStringList promptTexts(const QList<kvPromptRequest> &prompts);
// The panel controls that are enabled now, by object name ("autoCheck" for the option box).
QStringList enabledPanelControls(QWidget *panel);

// A library file of the current schema opened as the default connection, with the two record
// models the import thread reads from.
class PanelLibrary
{
public:
    explicit PanelLibrary(kvImportRecords *import);
    ~PanelLibrary();
    QString path() const;
    int count(const QString &table) const;
    // Makes every insert into the table fail, so an import of it rolls back.
    bool refuseInserts(const QString &table);

private:
    QTemporaryDir m_dir;
    std::unique_ptr<kvTableModel> m_trips;
    std::unique_ptr<kvTableModel> m_alerts;
};

} // namespace kvtest
