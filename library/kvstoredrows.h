#pragma once
// Every row of one SELECT on a library, read in one pass with SQLite's own calls and kept
// compact, and a query over them that gives each value exactly as the Qt SQLite driver's own
// result would. The table models load through it: the driver's result keeps a variant and a
// string per cell, which costs several times the read itself on a large library.
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

class kvStoredRows
{
public:
    // Reads every row of statement on db; record is the driver's description of its columns.
    // Null when db is no SQLite connection that can be read this way or the statement fails;
    // the caller then reads through the driver.
    // With joinColumn, each row's value there is noted as it is read, for joinOrdered().
    static std::shared_ptr<kvStoredRows> read(QSqlDatabase db, const QString &statement,
                                              const QSqlRecord &record, int joinColumn = -1);

    // One result from parts read of the same statement's rows (each in any order, together
    // every row once, all with the same columns), in the order of column ascending. Only where
    // that order is one and only: at most one NULL, then integers each other than the rest;
    // null otherwise (the caller then reads the statement itself). The parts are emptied.
    static std::shared_ptr<kvStoredRows>
    joinOrdered(std::vector<std::shared_ptr<kvStoredRows>> parts, int column);

    int rowCount() const { return int(m_rows.size()); }
    int columnCount() const { return m_columns; }
    // The value the driver gives for this cell (qlonglong, double, QString or QByteArray; a
    // null QString for NULL).
    QVariant value(int row, int column) const;
    bool isNull(int row, int column) const;
    // The number of an integer or a real cell, read in place (into *integer or *real, by the
    // kind returned); NotNumber for any other cell (NULL, text, blob), nothing set then. Inline:
    // a page's totals read three cells of every row.
    enum class NumberKind { NotNumber, Integer, Real };
    NumberKind number(int row, int column, qlonglong *integer, double *real) const;
    // The columns as the driver describes the statement's result.
    const QSqlRecord &record() const { return m_record; }
    // Takes another description of the same columns (the caller's own query's, which holds
    // the values of the row it stands on).
    void setRecord(const QSqlRecord &record) { m_record = record; }

    // Whether every value of the column is an integer, and one of them.
    bool integersOnly(int column) const;
    // 1 when every value of the column is an integer of at most `magnitude`, each above the
    // one of the row before; -1 when each is below it instead; 0 otherwise.
    int integerRun(int column, qlonglong magnitude) const;
    qlonglong integer(int row, int column) const;
    // Changes the caller has made in the file, made here too: an integer cell takes another
    // integer; a row holding the given integers (NULL in every other column) is inserted.
    void setInteger(int row, int column, qlonglong value);
    void insertRow(int row, const QHash<int, qlonglong> &integers);
    // Rows the caller removed from the file go (rows ascending, each once).
    void removeRows(const std::vector<int> &rows);

    // A query positioned before the first row, reading these rows (which it shares);
    // statement is what it reports as its text.
    static QSqlQuery query(const std::shared_ptr<const kvStoredRows> &rows,
                           const QSqlDriver *driver, const QString &statement);

private:
    enum Kind : std::uint8_t { Null, Integer, Real, Utf8, Utf16, Blob };

    kvStoredRows() = default;
    char *allocate(std::size_t bytes);
    const char *cell(int row, int column, Kind *kind, std::uint32_t *size) const;
    // Lays out one row from its cells in storage of its own.
    struct Cell
    {
        Kind kind;
        const void *bytes;
        std::uint32_t size;
        unsigned char number[8];
    };
    char *store(const std::vector<Cell> &cells);
    // An integer or a real, held in the cell itself.
    template<typename Number>
    static void setNumber(Cell &cell, Kind kind, Number value);

    struct FreeBlock
    {
        void operator()(char *p) const;
    };
    using Block = std::unique_ptr<char, FreeBlock>;

    int m_columns = 0;
    // The join column's kind and integer per row, noted while reading (in the reading thread,
    // with the row at hand) so the join need not visit every row again.
    struct JoinKey
    {
        Kind kind;
        qlonglong integer;
    };
    int m_joinColumn = -1;
    std::vector<JoinKey> m_joinKeys;
    QSqlRecord m_record;
    std::vector<char *> m_rows;
    std::vector<Block> m_blocks;
    std::size_t m_blockUsed = 0;
    std::size_t m_blockSize = 0;
};

inline const char *kvStoredRows::cell(int row, int column, Kind *kind, std::uint32_t *size) const
{
    const char *r = m_rows[std::size_t(row)];
    std::uint32_t end;
    std::uint32_t begin = 0;
    std::memcpy(&end, r + std::size_t(column) * 4, 4);
    if (column > 0)
        std::memcpy(&begin, r + std::size_t(column - 1) * 4, 4);
    *kind = Kind(static_cast<unsigned char>(r[std::size_t(m_columns) * 4 + std::size_t(column)]));
    *size = end - begin;
    return r + std::size_t(m_columns) * 5 + begin;
}

inline kvStoredRows::NumberKind kvStoredRows::number(int row, int column, qlonglong *integer,
                                                     double *real) const
{
    Kind kind;
    std::uint32_t size;
    const char *p = cell(row, column, &kind, &size);
    switch (kind) {
    case Integer:
        std::memcpy(integer, p, 8);
        return NumberKind::Integer;
    case Real:
        std::memcpy(real, p, 8);
        return NumberKind::Real;
    default:
        return NumberKind::NotNumber;
    }
}
