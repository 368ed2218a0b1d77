/*
 * Writes a fresh SQLite file of the four postal tables through a throwaway connection named by a
 * new UUID. Cities and streets are stored once each in their own tables, and zipcodes refers to
 * them by ids given out in first-seen order; ok collects every step's result so one failure makes
 * the whole build report false.
 */
#include "postalcodedatabasebuilder.h"

#include <QFile>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

namespace kvtest {

QList<PostalRow> numberedRows(const QList<QPair<quint32, quint32>> &positions)
{
    QList<PostalRow> rows;
    for (qsizetype i = 0; i < positions.size(); ++i) {
        // Ids and names count from 1: the second position becomes id 2, "Z2", "City 2", "Street
        // 2".
        const QString n = QString::number(i + 1);
        rows.append({i + 1, QStringLiteral("Z") + n, positions.at(i).first, positions.at(i).second,
                     QStringLiteral("City ") + n, QStringLiteral("Street ") + n});
    }
    return rows;
}

bool buildPostalCodeDatabase(const QString &path, const QList<PostalRow> &rows,
                             const QVariant &radius)
{
    // Removed first so the tables are created in an empty file instead of CREATE TABLE failing on
    // an existing one.
    QFile::remove(path);
    const QString name = QStringLiteral("postalbuilder_") + QUuid::createUuid().toString();
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec("CREATE TABLE zipcodes (id INTEGER, zipcode TEXT, longitude INTEGER,"
                        " latitude INTEGER, city INTEGER, street INTEGER)") &&
                 q.exec("CREATE TABLE zipcode_cities (id INTEGER PRIMARY KEY, name TEXT)") &&
                 q.exec("CREATE TABLE zipcode_streets (id INTEGER PRIMARY KEY, name TEXT)") &&
                 q.exec("CREATE TABLE settings (name TEXT, value TEXT)");
            if (ok && radius.isValid()) {
                q.prepare("INSERT INTO settings (name, value) VALUES ('radius', ?)");
                q.addBindValue(radius);
                ok = q.exec();
            }
            db.transaction();
            QHash<QString, qint64> cities, streets;
            auto nameId = [&](QHash<QString, qint64> &ids, const QString &table,
                              const QString &text) -> qint64 {
                // An empty name gets an id that no row carries, and nothing is inserted.
                if (text.isEmpty())
                    return 999999; // no such row
                auto it = ids.constFind(text);
                if (it != ids.constEnd())
                    return *it;
                // The next id is one past the names seen so far: cities "A", "B", "A" get 1, 2, 1.
                const qint64 id = ids.size() + 1;
                QSqlQuery insert(db);
                insert.prepare(
                    QStringLiteral("INSERT INTO %1 (id, name) VALUES (?, ?)").arg(table));
                insert.addBindValue(id);
                insert.addBindValue(text);
                ok = insert.exec() && ok;
                ids.insert(text, id);
                return id;
            };
            QSqlQuery insert(db);
            insert.prepare("INSERT INTO zipcodes (id, zipcode, longitude, latitude, city, street)"
                           " VALUES (?, ?, ?, ?, ?, ?)");
            for (const PostalRow &row : rows) {
                insert.addBindValue(row.id);
                insert.addBindValue(row.zipcode);
                insert.addBindValue(row.longitude);
                insert.addBindValue(row.latitude);
                insert.addBindValue(nameId(cities, QStringLiteral("zipcode_cities"), row.city));
                insert.addBindValue(nameId(streets, QStringLiteral("zipcode_streets"), row.street));
                ok = ok && insert.exec();
            }
            // Commit runs even after a failure, closing the transaction; the earlier failure still
            // decides the result.
            ok = db.commit() && ok;
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace kvtest
