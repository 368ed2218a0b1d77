/*
 * Runs one SQLite statement on the native connection behind a Qt SQLite connection, binding and
 * reading values with the types Qt's driver uses. prepare() drops any earlier statement and sizes
 * one UTF-8 buffer per parameter. bind() resets a stepped statement before binding. next() steps
 * one row at a time, while exec() runs to the end and resets. m_stepped records whether a reset is
 * due, and noteStep() keeps the code and message of a step that did not end in SQLITE_DONE.
 * execInChunks() reuses one statement for runs of up to 500 values and prepares it again only when
 * a run's size changes.
 */
#include "library/sqlitestatement.h"

#include <QSqlDriver>
#include <sqlite3.h>

#include <algorithm>

namespace {

// The values Qt's driver binds as NULL.
bool isNullValue(const QVariant &value)
{
    // In Qt 6, isNull() looks only at the variant itself, so a variant holding a null text or byte
    // array is caught by the switch below.
    if (value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString *>(value.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray *>(value.constData())->isNull();
    default:
        return false;
    }
}

} // namespace

SqliteStatement::~SqliteStatement()
{
    // SQLite treats finalizing a null statement as a no-op, so an object that was never prepared
    // needs no check here.
    sqlite3_finalize(m_statement);
}

sqlite3 *SqliteStatement::connectionOf(const QSqlDatabase &database)
{
    const QSqlDriver *driver = database.driver();
    // Any other driver or number policy gives null, and callers such as prepare() then fail rather
    // than read numbers differently from Qt's driver.
    if (!database.isOpen() || !driver || database.driverName() != QLatin1String("QSQLITE") ||
        driver->numericalPrecisionPolicy() != QSql::LowPrecisionDouble)
        return nullptr;
    const QVariant handle = driver->handle();
    // handle() gives whatever the driver stored, so its type name is checked before the pointer is
    // taken out.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.data());
}

bool SqliteStatement::prepare(const QSqlDatabase &database, const QString &sql)
{
    // The earlier statement and its error are dropped first, so a failed prepare leaves the object
    // unprepared rather than still holding the old statement.
    sqlite3_finalize(m_statement);
    m_statement = nullptr;
    m_connection = nullptr;
    m_stepped = false;
    m_error.clear();
    m_errorCode = 0;
    sqlite3 *connection = connectionOf(database);
    if (!connection)
        return false;
    sqlite3_stmt *statement = nullptr;
    // The length is in bytes: two per UTF-16 unit.
    if (sqlite3_prepare16_v2(connection, sql.utf16(), int(sql.size() * 2), &statement, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(statement);
        return false;
    }
    m_connection = connection;
    m_statement = statement;
    // One empty buffer per parameter, indexed from 0; bind() ignores any index at or beyond this
    // count.
    m_texts.assign(size_t(sqlite3_bind_parameter_count(statement)), std::string());
    // SQL with nothing to run compiles to a null statement with SQLITE_OK, and that case returns
    // false here.
    return statement != nullptr;
}

void SqliteStatement::bind(int index, const QVariant &value)
{
    if (!m_statement || index < 0 || size_t(index) >= m_texts.size())
        return;
    // SQLite takes no bindings between a step and the next reset.
    reset();
    // SQLite numbers parameters from 1.
    const int parameter = index + 1;
    if (isNullValue(value)) {
        sqlite3_bind_null(m_statement, parameter);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Bool:
        sqlite3_bind_int(m_statement, parameter, value.toInt());
        return;
    case QMetaType::UInt:
    case QMetaType::LongLong:
        sqlite3_bind_int64(m_statement, parameter, value.toLongLong());
        return;
    case QMetaType::Double:
        sqlite3_bind_double(m_statement, parameter, value.toDouble());
        return;
    case QMetaType::QByteArray: {
        const auto *bytes = static_cast<const QByteArray *>(value.constData());
        sqlite3_bind_blob(m_statement, parameter, bytes->constData(), int(bytes->size()),
                          SQLITE_TRANSIENT);
        return;
    }
    default:
        break;
    }
    // A variant that already holds a QString is read in place; only other types are converted into
    // a text.
    const QString converted = value.typeId() == QMetaType::QString ? QString() : value.toString();
    const QString &text = value.typeId() == QMetaType::QString
                              ? *static_cast<const QString *>(value.constData())
                              : converted;
    if (!text.isValidUtf16()) {
        // SQLite's own conversion, as Qt's driver leaves it to.
        sqlite3_bind_text16(m_statement, parameter, text.utf16(), int(text.size() * 2),
                            SQLITE_TRANSIENT);
        return;
    }
    // Well-formed UTF-16 has one UTF-8 form, whoever converts it.
    std::string &buffer = m_texts[size_t(index)];
    // requiredSpace() gives the worst case and end marks the bytes actually written, so "é"
    // reserves 3 bytes but binds 2.
    buffer.resize(size_t(m_utf8.requiredSpace(text.size())));
    char *end = m_utf8.appendToBuffer(buffer.data(), text);
    // SQLITE_STATIC relies on the buffer in m_texts staying unchanged until the next bind of this
    // index or the next prepare.
    sqlite3_bind_text(m_statement, parameter, buffer.data(), int(end - buffer.data()),
                      SQLITE_STATIC);
}

bool SqliteStatement::exec()
{
    if (!m_statement)
        return false;
    // Resetting first restarts a statement that next() left part-way through.
    reset();
    m_stepped = true;
    int step;
    while ((step = sqlite3_step(m_statement)) == SQLITE_ROW) {
    }
    noteStep(step);
    // Resetting after the steps keeps the bindings, so the next run needs only its changed values
    // rebound.
    reset();
    return step == SQLITE_DONE;
}

void SqliteStatement::reset()
{
    if (m_statement && m_stepped)
        sqlite3_reset(m_statement);
    m_stepped = false;
}

bool SqliteStatement::next()
{
    if (!m_statement)
        return false;
    // Marks the statement as stepped, so the next bind() or reset() resets it first.
    m_stepped = true;
    const int step = sqlite3_step(m_statement);
    if (step == SQLITE_ROW)
        return true;
    noteStep(step);
    return false;
}

QVariant SqliteStatement::value(int column) const
{
    // sqlite3_data_count() is 0 when there is no current row, so a read after the last row gives
    // an invalid QVariant.
    if (!m_statement || column < 0 || column >= sqlite3_data_count(m_statement))
        return QVariant();
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_NULL:
        // NULL comes back as a null text variant, as Qt's SQLite driver reads it.
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_statement, column));
    case SQLITE_BLOB: {
        const auto *bytes = static_cast<const char *>(sqlite3_column_blob(m_statement, column));
        return QVariant(QByteArray(bytes, sqlite3_column_bytes(m_statement, column)));
    }
    default: {
        // The text is fetched before its byte count, the order SQLite requires; the count divided
        // by 2 gives UTF-16 units.
        const auto *text = static_cast<const QChar *>(sqlite3_column_text16(m_statement, column));
        return QVariant(QString(text, sqlite3_column_bytes16(m_statement, column) / 2));
    }
    }
}

void SqliteStatement::noteStep(int step)
{
    // Extended codes are masked to their primary code, e.g. SQLITE_BUSY_SNAPSHOT (517) & 0xff = 5,
    // SQLITE_BUSY.
    m_errorCode = step == SQLITE_DONE ? 0 : step & 0xff;
    m_error = m_errorCode == 0 ? QString() : QString::fromUtf8(sqlite3_errmsg(m_connection));
}

qint64 SqliteStatement::lastInsertRowId() const
{
    return m_connection ? qint64(sqlite3_last_insert_rowid(m_connection)) : 0;
}

QString SqliteStatement::errorText() const
{
    return m_error;
}

bool execInChunks(const QSqlDatabase &database, const QString &sql, const QVariantList &values)
{
    constexpr qsizetype Chunk = 500;
    SqliteStatement statement;
    // -1 matches no count, so the first chunk always prepares.
    qsizetype prepared = -1;
    // With no values the loop never runs, and the function returns true without preparing
    // anything.
    for (qsizetype from = 0; from < values.size(); from += Chunk) {
        // For 1203 values the chunks are 500, 500 and 203, so the statement is prepared twice.
        const qsizetype count = std::min(Chunk, values.size() - from);
        if (count != prepared) {
            // With count 3, "?," repeated gives "?,?,?," and the chop leaves "?,?,?", which is put
            // in place of %1.
            QString list = QStringLiteral("?,").repeated(count);
            list.chop(1);
            if (!statement.prepare(database, sql.arg(list)))
                return false;
            prepared = count;
        }
        for (qsizetype i = 0; i < count; ++i)
            statement.bind(int(i), values.at(from + i));
        if (!statement.exec())
            return false;
    }
    return true;
}
