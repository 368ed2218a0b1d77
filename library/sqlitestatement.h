#pragma once
// A statement on an open SQLite connection of Qt's driver, driven through SQLite's own calls:
// an import writes and reads tens of thousands of rows, and Qt's per-row bookkeeping (bound
// values by name, a cached copy of every row) costs more than SQLite's work on them. Values
// are bound and read with the types Qt's driver would give them, so rows written or read
// either way are the same.
#include <QSqlDatabase>
#include <QString>
#include <QStringEncoder>
#include <QVariant>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class SqliteStatement
{
public:
    SqliteStatement() = default;
    // Must come before the connection closes: SQLite keeps a connection with a statement left
    // open.
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    // False when the connection is not an open one of Qt's SQLite driver reading numbers as
    // Qt's default does, or the statement does not compile.
    bool prepare(const QSqlDatabase &database, const QString &sql);
    // SQLite's own connection under an open connection of Qt's SQLite driver that reads
    // numbers as Qt's default does; null for any other.
    static sqlite3 *connectionOf(const QSqlDatabase &database);
    bool isPrepared() const { return m_statement != nullptr; }

    // Binds the value of the parameter at index (from 0) as Qt's driver binds it: a null
    // value (or a null text, a null byte array) as NULL, integers and doubles as numbers, a
    // byte array as a blob, anything else as its text (dates and times, which that driver
    // formats its own way, are not bound through here). A text is kept until the next bind
    // of that index.
    void bind(int index, const QVariant &value);
    // Runs the statement to its end and resets it, leaving the bound values in place.
    bool exec();
    // Starts the statement again (bindings kept): the next next() gives its first row.
    void reset();
    // Whether the next row came; false at the end and on an error (see errorText()).
    bool next();
    // A column of the current row as Qt's driver reads it.
    QVariant value(int column) const;

    qint64 lastInsertRowId() const;
    // SQLite's message of the last exec() or next() that failed; empty after one that did not.
    QString errorText() const;
    // SQLite's primary result code of that failure (SQLITE_BUSY, SQLITE_FULL, ...); 0 after one
    // that did not fail.
    int errorCode() const { return m_errorCode; }

private:
    void noteStep(int step);

    sqlite3 *m_connection = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    bool m_stepped = false;
    QString m_error;
    int m_errorCode = 0;
    // UTF-8 of the texts bound, one buffer per parameter, reused from row to row.
    std::vector<std::string> m_texts;
    QStringEncoder m_utf8{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
};

// Runs a statement that names a list of values ("... IN (%1)", %1 standing for the list) for
// every one of values, a few hundred at a time: SQLite takes a bounded number of values per
// statement, and one statement per value scans a table without an index on the column once for
// each. False when one of them failed.
bool execInChunks(const QSqlDatabase &database, const QString &sql, const QVariantList &values);
