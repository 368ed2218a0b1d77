/*
 * Runs a local HTTP server, points the program's services file at it, and fills the server with a
 * catalogue, release notes and zip packages. Sections collect in m_catalogue until publish() puts
 * them on the server; prepareFailure() publishes a package and then breaks one step of the
 * download. The remaining helpers drive the update dialog, read prompts and panels, and open a
 * library of the current schema as the default connection with the two models the import reads.
 */
#include "support/panelupdatesite.h"

#include "devicepanels/kvfirmwareupdatedialog.h"
#include "devicepanels/updateservices.h"
#include "library/kvdatabase.h"
#include "library/kvimportrecords.h"
#include "library/kvprompt.h"
#include "library/kvtablemodel.h"
#include "support/librarybuilder.h"

#include <QCheckBox>
#include <QFile>
#include <QSqlQuery>
#include <QTest>

namespace kvtest {

PanelUpdateSite::PanelUpdateSite()
{
    server = std::make_unique<KvTestHttpServer>(root.path());
    server->listen();
    QFile services(config.filePath("services"));
    if (services.open(QIODevice::WriteOnly))
        services.write("updatepath=" + server->baseUrl().toLatin1() + "/updates\n");
    services.close();
    setServicesFilePath(services.fileName());
}

PanelUpdateSite::~PanelUpdateSite()
{
    setServicesFilePath({});
}

void PanelUpdateSite::addSection(const QString &module, const QString &latestVersion,
                                 const QString &title, const QString &packageName)
{
    // The multi-argument arg() fills all placeholders in one pass, so the fourth argument leaves a
    // literal %1 in front of the notes and package paths, e.g. path=%1/packages/fw.zip.
    m_catalogue += QStringLiteral("[%1]\nlatest-version=%2\ntitle=%3\n"
                                  "release_notes=%4/notes/%1.html\npath=%4/packages/%5\n")
                       .arg(module, latestVersion, title, QStringLiteral("%1"), packageName)
                       .toUtf8();
    server->putFile("/updates/eu/notes/" + module + ".html", "<p>" + title.toUtf8() + "</p>");
}

void PanelUpdateSite::publish(const QString &catalogueName)
{
    server->putFile("/updates/eu/" + catalogueName, m_catalogue);
}

QString PanelUpdateSite::packagePath(const QString &name)
{
    return "/updates/eu/packages/" + name;
}

QByteArray PanelUpdateSite::putPackage(const QString &name, const QList<ZipEntry> &entries)
{
    // The archive is built in config, read back and deleted, so only the server keeps it; empty
    // bytes are served when it cannot be read.
    const QString zip = config.filePath(name);
    buildZip(zip, entries);
    QFile file(zip);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    file.close();
    QFile::remove(zip);
    server->putFile(packagePath(name), bytes);
    return bytes;
}

void addOnlineUpdateFailures()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("message");
    // The row name is only for the report; the first column is the key prepareFailure() matches.
    QTest::newRow("catalogue 404") << "catalogue 404" << ConnectionErrorText;
    QTest::newRow("server stopped") << "server stopped" << ConnectionErrorText;
    QTest::newRow("package 404") << "package 404" << DownloadFailedText;
    QTest::newRow("package truncated") << "truncated" << DownloadFailedText;
    QTest::newRow("connection dropped") << "drop" << DownloadFailedText;
    QTest::newRow("corrupt zip") << "corrupt" << UpdateFileErrorText;
    QTest::newRow("wrong entry name") << "entry name" << UpdateFileErrorText;
}

void PanelUpdateSite::prepareFailure(const QString &failure, const QString &package,
                                     const QByteArray &content)
{
    // Drops the four-character extension: "fw.zip" gives the entry "fw", or "other_fw" for the
    // wrong-name case.
    QString entry = package;
    entry.chop(4);
    const QByteArray bytes =
        putPackage(package, {{failure == "entry name" ? "other_" + entry : entry, content}});
    if (failure == "corrupt")
        server->putFile(packagePath(package), bytes.left(bytes.size() / 2));
    if (failure == "catalogue 404")
        server->setPathMode("/updates/eu/versions", KvTestHttpServer::NotFound);
    // The package is already published; destroying the server leaves the services file aiming at a
    // server that no longer exists.
    if (failure == "server stopped")
        server.reset();
    const QHash<QString, KvTestHttpServer::Mode> packageModes{
        {"package 404", KvTestHttpServer::NotFound},
        {"truncated", KvTestHttpServer::Truncated},
        {"drop", KvTestHttpServer::Drop}};
    if (packageModes.contains(failure))
        server->setPathMode(packagePath(package), packageModes.value(failure));
}

QStringList listedUpdates(const kvFirmwareUpdateDialog *dialog)
{
    QStringList titles;
    for (int i = 0; i < dialog->wListOfUpdates->count(); ++i)
        titles << dialog->wListOfUpdates->item(i)->text();
    return titles;
}

bool loadUpdate(kvFirmwareUpdateDialog *dialog, const QString &title, int timeoutMs)
{
    if (!dialog ||
        !QTest::qWaitFor([&] { return listedUpdates(dialog).contains(title); }, timeoutMs)) {
        qWarning("loadUpdate: %s is not offered", qPrintable(title));
        return false;
    }
    // The row is found in the list as it stands after the wait.
    dialog->wListOfUpdates->setCurrentRow(int(listedUpdates(dialog).indexOf(title)));
    if (!QTest::qWaitFor([&] { return dialog->pushButton->isEnabled(); }, timeoutMs)) {
        qWarning("loadUpdate: Load is not offered");
        return false;
    }
    dialog->pushButton->click();
    return true;
}

QStringList promptTexts(const QList<kvPromptRequest> &prompts)
{
    QStringList texts;
    for (const kvPromptRequest &r : prompts)
        texts << r.text;
    return texts;
}

QStringList enabledPanelControls(QWidget *panel)
{
    QStringList on;
    for (const char *name : {"syncLog", "emptyLM", "checkForUpdates", "updateTrapola"}) {
        auto *w = panel->findChild<QWidget *>(name);
        if (w && w->isEnabled())
            on << name;
    }
    auto *box = panel->findChild<QCheckBox *>();
    if (box && box->isEnabled())
        on << "autoCheck";
    return on;
}

PanelLibrary::PanelLibrary(kvImportRecords *import)
{
    openDatabase(path());
    m_trips = std::make_unique<kvTableModel>(nullptr, QSqlDatabase::database());
    m_trips->setTable(QStringLiteral("records"));
    m_trips->select();
    m_alerts = std::make_unique<kvTableModel>(nullptr, QSqlDatabase::database());
    m_alerts->setTable(QStringLiteral("records_alertbook"));
    m_alerts->select();
    import->setMileageLogModel(m_trips.get());
    import->setAlertBookModel(m_alerts.get());
}

PanelLibrary::~PanelLibrary()
{
    // The models hold queries on the default connection, so they go first; Qt warns when a
    // connection still in use is removed.
    m_trips.reset();
    m_alerts.reset();
    QSqlDatabase::database().close();
    QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
}

QString PanelLibrary::path() const
{
    return m_dir.filePath(QStringLiteral("panel.kvdl"));
}

int PanelLibrary::count(const QString &table) const
{
    QSqlQuery query(QSqlDatabase::database());
    query.exec(QStringLiteral("SELECT count(*) FROM %1").arg(table));
    // -1 when the count fails, e.g. for a table that does not exist.
    return query.next() ? query.value(0).toInt() : -1;
}

bool PanelLibrary::refuseInserts(const QString &table)
{
    QSqlQuery query(QSqlDatabase::database());
    // The table name goes in unquoted; the trigger aborts each insert with the message "refused",
    // and a second call for the same table fails because the trigger already exists.
    return query.exec(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE INSERT ON %1 BEGIN "
                                     "SELECT RAISE(ABORT, 'refused'); END")
                          .arg(table));
}

} // namespace kvtest
