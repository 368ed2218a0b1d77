/*
 * Plays a second writer of a library file on a connection of its own, named after the object's
 * address. BEGIN IMMEDIATE takes the write lock at once; the trip row and checksum stay in that
 * open transaction until commit(), and closing without it lets SQLite roll them back.
 */
#include "support/otherimport.h"

#include "library/kvdatabase.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace kvtest {

OtherImport::OtherImport(const QString &path, const QString &checksum)
    : m_name(QStringLiteral("other import %1").arg(quintptr(this), 0, 16))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(path);
    // Its commit waits for the readers of the file.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
    QSqlQuery q(db);
    // Short-circuits at the first failing step, so m_written is true only when the file opened and
    // all three writes succeeded.
    m_written = db.open() && q.exec(QStringLiteral("BEGIN IMMEDIATE")) &&
                q.exec(QStringLiteral("INSERT INTO records (sortid, date, number, type) "
                                      "VALUES (100, '20260305', 1, 1)")) &&
                setSetting(QString::fromLatin1(kvdb::KeyLastChecksum), checksum, db);
}

OtherImport::~OtherImport()
{
    QSqlDatabase::database(m_name, false).close();
    QSqlDatabase::removeDatabase(m_name);
}

bool OtherImport::commit()
{
    return QSqlQuery(QSqlDatabase::database(m_name)).exec(QStringLiteral("COMMIT"));
}

} // namespace kvtest
