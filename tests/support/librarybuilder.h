#pragma once
// Builds library files of every schema version (1 to 8) from SQL, with deterministic trips and
// alerts, and tells what each row must hold once the file is at the current version.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace kvtest {

struct LibraryContent
{
    int trips = 0;
    int alerts = 0;
};

// Writes a new library file at path in the layout of that schema version with the rows of
// content, through its own connection (closed again). False when a statement failed.
bool buildLibrary(const QString &path, int version, LibraryContent content);

// Current column name → the value trip (or alert) i of a library built at fromVersion must hold
// after an upgrade to the current schema. A null QVariant stands for SQL NULL.
QVariantMap expectedTrip(int i, int fromVersion);
QVariantMap expectedAlert(int i, int fromVersion);

// Runs statements on the file through a private connection (for damaging or adjusting fixtures).
bool execOnFile(const QString &path, const QStringList &statements);
// The rows a query gives on the file through a private connection, each its values as text
// joined by ":" (NULL as the empty text); empty when the query failed.
QStringList rowsOnFile(const QString &path, const QString &select);

// Overwrites size bytes at offset with random bytes (the same on every run), as a damaged
// disk leaves a page. False when the file could not be written there.
bool damageFile(const QString &path, qint64 offset = 4096, int size = 4096);
// A file of another program that SQLite opens fine: a settings table holding dbversion "1", as
// a library has it, and a two-column "records" table with a few rows.
bool buildForeignFile(const QString &path);

// SHA-256 of a file's bytes (empty when it can't be read), to show a file was left untouched.
QByteArray fileHash(const QString &path);

} // namespace kvtest
