/*
 * Reads the whole result of an SQLite statement into packed rows kept in large aligned blocks, and
 * serves them back as QVariant values or through a QSqlResult that a QSqlQuery can walk. read()
 * steps the statement, sorts each cell into a kind (null, integer, real, UTF-8, UTF-16, blob), and
 * store() lays each row out as per-column end offsets, kind bytes and payload in memory from
 * allocate(). joinOrdered() takes over the blocks of several read results and orders their rows by
 * an integer column, leaving the parts empty. setInteger(), insertRow() and removeRows() edit rows
 * in place or by storing a new copy, and each drops the join keys noted while reading.
 */
#include "library/kvstoredrows.h"
#include "library/sqlitestatement.h"

#include <QSqlDriver>
#include <QSqlResult>

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

// One huge page: a library's rows fill tens of MiB at once, and touching fresh memory 4 KiB
// page by page costs more than reading the file.
constexpr std::size_t BlockSize = std::size_t(2) << 20;

char *newBlock(std::size_t bytes, std::size_t alignment)
{
    // The size is rounded up to a multiple of the alignment, as aligned_alloc requires; e.g. 3 MiB
    // at a 2 MiB alignment becomes 4 MiB. The memory is released with std::free by FreeBlock.
    void *p = std::aligned_alloc(alignment, (bytes + alignment - 1) / alignment * alignment);
    if (!p)
        throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Only full blocks ask for huge pages; a large row's own block uses the default alignment and
    // is not advised.
    if (alignment == BlockSize)
        madvise(p, bytes, MADV_HUGEPAGE);
#endif
    return static_cast<char *>(p);
}

// Well-formed UTF-8 only (no overlong forms, no surrogates, nothing past U+10FFFF): such text
// decodes to the same UTF-16 whoever decodes it. Anything else is kept as SQLite's own UTF-16.
bool wellFormedUtf8(const unsigned char *s, std::size_t n)
{
    // A leading byte-order mark is kept by SQLite but dropped by QString::fromUtf8.
    if (n >= 3 && s[0] == 0xef && s[1] == 0xbb && s[2] == 0xbf)
        return false;
    std::size_t i = 0;
    while (i < n) {
        // Eight ASCII bytes at a time: most stored texts are plain ASCII.
        if (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, s + i, 8);
            // The high bit clear in all eight bytes means all of them are ASCII.
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t length;
        std::uint32_t min;
        std::uint32_t cp;
        // The leading byte gives the sequence length and the smallest code point that length may
        // encode; e.g. C3 A9 decodes to 0xE9, at least 0x80, and passes, while C0 80 decodes to 0,
        // below 0x80, and is rejected as overlong.
        if ((c & 0xe0) == 0xc0) {
            length = 2, min = 0x80, cp = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            length = 3, min = 0x800, cp = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            length = 4, min = 0x10000, cp = c & 0x07;
        } else {
            // Continuation bytes and bytes from 0xf8 up cannot start a character.
            return false;
        }
        // A sequence cut off by the end of the text is rejected.
        if (i + length > n)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((s[i + k] & 0xc0) != 0x80)
                return false;
            cp = (cp << 6) | (s[i + k] & 0x3f);
        }
        if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
            return false;
        i += length;
    }
    return true;
}

// The query over stored rows: moves over them, as the driver's result moves over its cache.
class StoredRowsResult : public QSqlResult
{
public:
    StoredRowsResult(const QSqlDriver *driver, std::shared_ptr<const kvStoredRows> rows,
                     const QString &statement)
        : QSqlResult(driver)
        , m_rows(std::move(rows))
    {
        // All rows are already present, so the result starts active, scrollable both ways and
        // before the first row, like a finished SELECT.
        setQuery(statement);
        setForwardOnly(false);
        setSelect(true);
        setActive(true);
        setAt(QSql::BeforeFirstRow);
    }

protected:
    QVariant data(int column) override
    {
        // Before the first row or outside the columns, an invalid QVariant is returned instead of
        // reading out of range.
        if (at() < 0 || column < 0 || column >= m_rows->columnCount())
            return QVariant();
        return m_rows->value(at(), column);
    }
    bool isNull(int column) override
    {
        return at() < 0 || column < 0 || column >= m_rows->columnCount() ||
               m_rows->isNull(at(), column);
    }
    // No statement can be run again over stored rows.
    bool reset(const QString &) override { return false; }
    bool fetch(int row) override
    {
        if (row < 0 || row >= m_rows->rowCount())
            return false;
        setAt(row);
        return true;
    }
    bool fetchFirst() override { return fetch(0); }
    bool fetchLast() override { return fetch(m_rows->rowCount() - 1); }
    int size() override { return -1; }
    int numRowsAffected() override { return -1; }
    // The field description passed to read(), shared by every row.
    QSqlRecord record() const override { return m_rows->record(); }

private:
    std::shared_ptr<const kvStoredRows> m_rows;
};

} // namespace

std::shared_ptr<kvStoredRows> kvStoredRows::read(QSqlDatabase db, const QString &statement,
                                                 const QSqlRecord &record, int joinColumn)
{
    sqlite3 *connection = SqliteStatement::connectionOf(db);
    if (!connection)
        return nullptr;

    std::shared_ptr<kvStoredRows> rows(new kvStoredRows);
    rows->m_record = record;
    rows->m_columns = rows->m_record.count();

    sqlite3_stmt *stmt = nullptr;
    // The statement goes in as UTF-16 with its length in bytes, two per QChar.
    if (sqlite3_prepare16_v2(connection, statement.utf16(), int(statement.size() * 2), &stmt,
                             nullptr) != SQLITE_OK ||
        !stmt) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    const int columns = rows->m_columns;
    // The statement must give exactly as many columns as the record describes, or cells would not
    // line up with fields.
    if (sqlite3_column_count(stmt) != columns) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    std::vector<Cell> cells(static_cast<std::size_t>(columns));
    // A join column outside the columns is ignored and no keys are noted.
    if (joinColumn >= 0 && joinColumn < columns)
        rows->m_joinColumn = joinColumn;
    int step;
    while ((step = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::size_t payload = 0;
        for (int c = 0; c < columns; ++c) {
            Cell &cell = cells[std::size_t(c)];
            // Each cell starts pointing at its own number buffer with no bytes, so a NULL stores
            // nothing.
            cell.bytes = cell.number;
            cell.size = 0;
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_NULL:
                cell.kind = Null;
                break;
            case SQLITE_INTEGER:
                setNumber(cell, Integer, qlonglong(sqlite3_column_int64(stmt, c)));
                break;
            case SQLITE_FLOAT:
                setNumber(cell, Real, sqlite3_column_double(stmt, c));
                break;
            case SQLITE_BLOB:
                cell.kind = Blob;
                cell.bytes = sqlite3_column_blob(stmt, c);
                cell.size = std::uint32_t(sqlite3_column_bytes(stmt, c));
                break;
            default: {
                const auto *text = sqlite3_column_text(stmt, c);
                const auto size = std::size_t(sqlite3_column_bytes(stmt, c));
                if (text && wellFormedUtf8(text, size)) {
                    cell.kind = Utf8;
                    cell.bytes = text;
                    cell.size = std::uint32_t(size);
                } else {
                    // Converts the column in place: the UTF-8 pointer is no longer used.
                    cell.kind = Utf16;
                    cell.bytes = sqlite3_column_text16(stmt, c);
                    cell.size = std::uint32_t(sqlite3_column_bytes16(stmt, c));
                }
                break;
            }
            }
            payload += cell.size;
        }
        // A row whose cells pass half of the 32-bit range ends the read with no result, so end
        // offsets fit their 32-bit fields.
        if (payload > 0xffffffffU / 2) {
            sqlite3_finalize(stmt);
            return nullptr;
        }
        // store() copies the cells right away, since SQLite's column pointers are valid only until
        // the next step.
        char *row = rows->store(cells);
        rows->m_rows.push_back(row);
        // The key is noted per row so joinOrdered() need not read the cell again; a non-integer
        // key is noted with its kind and 0.
        if (rows->m_joinColumn >= 0) {
            const Cell &key = cells[std::size_t(rows->m_joinColumn)];
            qlonglong integer = 0;
            if (key.kind == Integer)
                std::memcpy(&integer, key.number, 8);
            rows->m_joinKeys.push_back({key.kind, integer});
        }
    }
    sqlite3_finalize(stmt);
    // Anything other than SQLITE_DONE, such as an error part way, discards the rows read so far.
    if (step != SQLITE_DONE)
        return nullptr;
    return rows;
}

std::shared_ptr<kvStoredRows>
kvStoredRows::joinOrdered(std::vector<std::shared_ptr<kvStoredRows>> parts, int column)
{
    if (parts.empty() || !parts.front())
        return nullptr;
    const int columns = parts.front()->m_columns;
    if (column < 0 || column >= columns)
        return nullptr;
    std::size_t total = 0;
    for (const auto &part : parts) {
        // Every part must have as many columns as the first.
        if (!part || part->m_columns != columns)
            return nullptr;
        total += part->m_rows.size();
    }
    // A NULL sorts before every integer; it is kept as the smallest key.
    struct Keyed
    {
        bool null;
        qlonglong key;
        char *row;
    };
    // NULL orders before any integer, integers ascend, and two NULLs are equal.
    const auto before = [](const Keyed &a, const Keyed &b) {
        return a.null != b.null ? a.null : a.key < b.key;
    };
    // Each part sorted on its own (most come in key order already), then merged: linear for
    // the usual library, whose record order follows its rows' order.
    std::vector<Keyed> keyed;
    keyed.reserve(total);
    std::vector<Keyed> merged;
    for (const auto &part : parts) {
        const auto from = keyed.size();
        // Noted keys are used only when noted for this column and still one per row; otherwise the
        // cells are read.
        const bool noted =
            part->m_joinColumn == column && part->m_joinKeys.size() == part->m_rows.size();
        for (int r = 0; r < part->rowCount(); ++r) {
            Kind kind;
            qlonglong key = 0;
            if (noted) {
                kind = part->m_joinKeys[std::size_t(r)].kind;
                key = part->m_joinKeys[std::size_t(r)].integer;
            } else {
                std::uint32_t size;
                const char *p = part->cell(r, column, &kind, &size);
                if (kind == Integer)
                    std::memcpy(&key, p, 8);
            }
            // A text, real or blob key cannot be ordered here, so the join gives up.
            if (kind != Integer && kind != Null)
                return nullptr;
            keyed.push_back({kind == Null, key, part->m_rows[std::size_t(r)]});
        }
        const auto begin = keyed.begin() + std::ptrdiff_t(from);
        if (!std::is_sorted(begin, keyed.end(), before))
            std::sort(begin, keyed.end(), before);
        // E.g. a first part with keys 1, 3 and a second with 4, 2: the second is sorted alone to
        // 2, 4, then merged with the first into 1, 2, 3, 4.
        if (from > 0) {
            merged.resize(keyed.size());
            std::merge(keyed.begin(), begin, begin, keyed.end(), merged.begin(), before);
            keyed.swap(merged);
        }
    }
    // Equal keys leave the order of their rows to SQLite's sort: not this one's to give.
    for (std::size_t i = 1; i < keyed.size(); ++i) {
        // A tie, two NULLs included, fails the join rather than choosing an order.
        if (!before(keyed[i - 1], keyed[i]))
            return nullptr;
    }

    std::shared_ptr<kvStoredRows> rows(new kvStoredRows);
    rows->m_columns = columns;
    rows->m_record = parts.front()->m_record;
    rows->m_rows.reserve(total);
    for (const Keyed &k : keyed)
        rows->m_rows.push_back(k.row);
    // The joined rows take every block, since their row pointers point into them; the parts are
    // left with no blocks, rows or keys.
    for (auto &part : parts) {
        for (Block &block : part->m_blocks)
            rows->m_blocks.push_back(std::move(block));
        part->m_blocks.clear();
        part->m_rows.clear();
        part->m_joinKeys.clear();
    }
    // The last block may be another part's, filled further than this one knows: a row stored
    // later starts a block of its own.
    rows->m_blockUsed = 0;
    // A zero size makes the next allocate() of a nonzero row open a fresh block.
    rows->m_blockSize = 0;
    return rows;
}

template<typename Number>
void kvStoredRows::setNumber(Cell &cell, Kind kind, Number value)
{
    // The number buffer must match the value exactly: a qlonglong and a double both fill its 8
    // bytes.
    static_assert(sizeof(Number) == sizeof(cell.number));
    cell.kind = kind;
    std::memcpy(cell.number, &value, sizeof value);
    cell.bytes = cell.number;
    cell.size = sizeof value;
}

char *kvStoredRows::store(const std::vector<Cell> &cells)
{
    const std::size_t columns = cells.size();
    // A 4-byte end offset per column, then one kind byte per column, then the payloads back to
    // back; e.g. 3 columns give a 15-byte header, and cells of 8, 0 and 5 bytes give ends 8, 8, 13
    // in a 28-byte row.
    const std::size_t header = columns * (sizeof(std::uint32_t) + 1);
    std::size_t payload = 0;
    for (const Cell &cell : cells)
        payload += cell.size;
    char *row = allocate(header + payload);
    auto *ends = reinterpret_cast<unsigned char *>(row);
    auto *kinds = reinterpret_cast<unsigned char *>(row + columns * 4);
    char *data = row + header;
    std::uint32_t end = 0;
    for (std::size_t c = 0; c < columns; ++c) {
        const Cell &cell = cells[c];
        if (cell.size)
            std::memcpy(data + end, cell.bytes, cell.size);
        end += cell.size;
        // Copied byte by byte: rows are packed back to back, so a row need not start on a 4-byte
        // boundary.
        std::memcpy(ends + c * 4, &end, 4);
        kinds[c] = cell.kind;
    }
    return row;
}

bool kvStoredRows::integersOnly(int column) const
{
    Kind kind;
    std::uint32_t size;
    // With no rows the answer is true.
    for (int r = 0; r < rowCount(); ++r) {
        cell(r, column, &kind, &size);
        if (kind != Integer)
            return false;
    }
    return true;
}

int kvStoredRows::integerRun(int column, qlonglong magnitude) const
{
    Kind kind;
    std::uint32_t size;
    qlonglong previous = 0;
    bool rising = true;
    bool falling = true;
    // The loop stops early once neither direction can still hold.
    for (int r = 0; r < rowCount() && (rising || falling); ++r) {
        const char *p = cell(r, column, &kind, &size);
        if (kind != Integer)
            return 0;
        qlonglong v;
        std::memcpy(&v, p, 8);
        if (v > magnitude || v < -magnitude)
            return 0;
        if (r > 0) {
            rising = rising && v > previous;
            falling = falling && v < previous;
        }
        previous = v;
    }
    // 1 for strictly rising, -1 for strictly falling, else 0; e.g. 3, 5, 9 gives 1 and 3, 3 gives
    // 0, while one row or none gives 1.
    return rising ? 1 : falling ? -1 : 0;
}

qlonglong kvStoredRows::integer(int row, int column) const
{
    Kind kind;
    std::uint32_t size;
    const char *p = cell(row, column, &kind, &size);
    qlonglong v = 0;
    // A cell of any other kind reads as 0.
    if (kind == Integer)
        std::memcpy(&v, p, 8);
    return v;
}

void kvStoredRows::setInteger(int row, int column, qlonglong value)
{
    // Noted keys describe the rows as read; rows changed since are joined from their cells.
    m_joinKeys.clear();
    Kind kind;
    std::uint32_t size;
    const char *p = cell(row, column, &kind, &size);
    // An integer cell already has its 8 bytes, so the new value is written over them in place.
    if (kind == Integer) {
        std::memcpy(const_cast<char *>(p), &value, 8);
        return;
    }
    // Another kind takes other room: the row is laid out anew.
    std::vector<Cell> cells(static_cast<std::size_t>(m_columns));
    for (int c = 0; c < m_columns; ++c) {
        Cell &cell = cells[std::size_t(c)];
        // store() copies the old cells into a new row; the old row's bytes stay unused in their
        // block.
        cell.bytes = this->cell(row, c, &cell.kind, &cell.size);
    }
    Cell &changed = cells[std::size_t(column)];
    setNumber(changed, Integer, value);
    m_rows[std::size_t(row)] = store(cells);
}

void kvStoredRows::insertRow(int row, const QHash<int, qlonglong> &integers)
{
    m_joinKeys.clear();
    std::vector<Cell> cells(static_cast<std::size_t>(m_columns));
    for (int c = 0; c < m_columns; ++c) {
        Cell &cell = cells[std::size_t(c)];
        cell.kind = Null;
        cell.bytes = cell.number;
        cell.size = 0;
        const auto it = integers.constFind(c);
        if (it != integers.constEnd())
            setNumber(cell, Integer, it.value());
    }
    // Row must lie from 0 to rowCount(); there is no check.
    m_rows.insert(m_rows.begin() + row, store(cells));
}

void kvStoredRows::removeRows(const std::vector<int> &rows)
{
    m_joinKeys.clear();
    // Their storage stays with the blocks until these rows go.
    std::size_t kept = 0;
    auto removed = rows.cbegin();
    // The row numbers must ascend without repeats, as the walk passes each once; e.g. {1, 3} on
    // five rows keeps rows 0, 2 and 4.
    for (std::size_t row = 0; row < m_rows.size(); ++row) {
        if (removed != rows.cend() && std::size_t(*removed) == row) {
            ++removed;
            continue;
        }
        m_rows[kept++] = m_rows[row];
    }
    m_rows.resize(kept);
}

void kvStoredRows::FreeBlock::operator()(char *p) const
{
    std::free(p);
}

char *kvStoredRows::allocate(std::size_t bytes)
{
    // E.g. a 600 KiB row passes a quarter block (512 KiB); its block goes before the last so the
    // partly filled block stays last and keeps taking rows.
    if (bytes > BlockSize / 4) {
        // A large row gets a block of its own, placed before the block being filled.
        Block block(newBlock(bytes, alignof(std::max_align_t)));
        char *p = block.get();
        m_blocks.insert(m_blocks.empty() ? m_blocks.end() : m_blocks.end() - 1, std::move(block));
        return p;
    }
    if (m_blocks.empty() || m_blockUsed + bytes > m_blockSize) {
        m_blocks.emplace_back(newBlock(BlockSize, BlockSize));
        m_blockSize = BlockSize;
        m_blockUsed = 0;
    }
    char *p = m_blocks.back().get() + m_blockUsed;
    m_blockUsed += bytes;
    return p;
}

QVariant kvStoredRows::value(int row, int column) const
{
    Kind kind;
    std::uint32_t size;
    const char *p = cell(row, column, &kind, &size);
    switch (kind) {
    case Null:
        // NULL comes back as a null QVariant typed QString.
        return QVariant(QMetaType::fromType<QString>());
    case Integer: {
        qlonglong v;
        std::memcpy(&v, p, 8);
        return QVariant(v);
    }
    case Real: {
        double v;
        std::memcpy(&v, p, 8);
        return QVariant(v);
    }
    case Utf8:
        return QVariant(QString::fromUtf8(p, qsizetype(size)));
    case Utf16:
        // The size is in bytes, so there are half as many QChars.
        return QVariant(QString(reinterpret_cast<const QChar *>(p), qsizetype(size / 2)));
    case Blob:
        // An empty blob gives an empty QByteArray without touching p.
        return QVariant(QByteArray(size ? p : nullptr, qsizetype(size)));
    }
    return QVariant();
}

bool kvStoredRows::isNull(int row, int column) const
{
    Kind kind;
    std::uint32_t size;
    cell(row, column, &kind, &size);
    return kind == Null;
}

QSqlQuery kvStoredRows::query(const std::shared_ptr<const kvStoredRows> &rows,
                              const QSqlDriver *driver, const QString &statement)
{
    // The result holds a shared pointer to the rows, so they live as long as the query does.
    return QSqlQuery(new StoredRowsResult(driver, rows, statement));
}
