/*
 * Writes test zip archives in two ways. buildZip goes through QuaZip and passes names on
 * unchanged. buildRawZip assembles every header by hand, so an entry's declared size can differ
 * from its content. For each raw entry it reserves a zeroed local header, has writeContent stream
 * the content while counting its CRC and sizes, writes the header over the reservation, and keeps
 * a copy of its fields for the central directory, which follows the last entry together with the
 * end record.
 */
#include "support/zipbuilder.h"

#include <QFile>
#include <QtEndian>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>
#include <zlib.h>

namespace kvtest {

bool buildZip(const QString &path, const QList<ZipEntry> &entries)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const ZipEntry &e : entries) {
        QuaZipFile f(&zip);
        if (!f.open(QIODevice::WriteOnly, QuaZipNewInfo(e.name)))
            return false;
        // An entry with empty data is still opened and closed, so it exists in the archive with no
        // content.
        if (!e.data.isEmpty() && f.write(e.data) != e.data.size())
            return false;
        f.close();
        // close() returns nothing, so a failure while finishing the entry shows only in
        // getZipError().
        if (f.getZipError() != 0)
            return false;
    }
    zip.close();
    return zip.getZipError() == 0;
}

namespace {

// Takes quint32 so callers can pass either width; only the low 16 bits are written, little-endian
// as zip requires.
void put16(QByteArray &out, quint32 v)
{
    char b[2];
    qToLittleEndian<quint16>(quint16(v), b);
    out.append(b, 2);
}

// Only the low 32 bits are kept; with no zip64 records, a larger size or offset would be cut
// short.
void put32(QByteArray &out, quint64 v)
{
    char b[4];
    qToLittleEndian<quint32>(quint32(v), b);
    out.append(b, 4);
}

// Writes the content of one entry (compressed unless stored) to the file; its CRC, compressed
// and true sizes come back.
bool writeContent(QFile &file, const RawZipEntry &e, quint32 *crc, quint64 *packed, quint64 *size)
{
    *crc = quint32(crc32(0, nullptr, 0));
    *packed = 0;
    *size = 0;
    z_stream z{};
    // A negative window size makes zlib write a raw deflate stream with no zlib header or trailer,
    // which is the form a zip entry of method 8 holds.
    if (!e.stored &&
        deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    QByteArray out(64 * 1024, Qt::Uninitialized);
    bool ok = true;
    // Runs repeat + 1 passes: the first repeat passes feed data, and the extra last pass feeds
    // nothing and only finishes the stream. With repeat 3 and 10 bytes of data, size ends at 30
    // and the CRC covers all 30 bytes.
    for (qint64 i = 0; ok && i <= e.repeat; ++i) {
        const bool last = i == e.repeat;
        const QByteArray &in = last ? QByteArray() : e.data;
        if (!last) {
            *crc = quint32(
                crc32(*crc, reinterpret_cast<const Bytef *>(in.constData()), uInt(in.size())));
            *size += quint64(in.size());
        }
        if (e.stored) {
            ok = file.write(in) == in.size();
            *packed += quint64(in.size());
            continue;
        }
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
        z.avail_in = uInt(in.size());
        int rc = Z_OK;
        // Deflate is called again while it fills the whole 64 KiB buffer, because a full buffer
        // can mean more output is pending; on the last pass it also goes on until Z_STREAM_END, so
        // the stream's end is written.
        do {
            z.next_out = reinterpret_cast<Bytef *>(out.data());
            z.avail_out = uInt(out.size());
            rc = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            const qint64 n = out.size() - qint64(z.avail_out);
            ok = ok && file.write(out.constData(), n) == n;
            *packed += quint64(n);
        } while (ok && (z.avail_out == 0 || (last && rc != Z_STREAM_END)));
    }
    // Only a deflating entry initialised the z_stream, so only such an entry ends it.
    if (!e.stored)
        deflateEnd(&z);
    return ok;
}

} // namespace

bool buildRawZip(const QString &path, const QList<RawZipEntry> &entries)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray central;
    for (const RawZipEntry &e : entries) {
        const QByteArray name = e.name.toUtf8();
        const quint64 offset = quint64(file.pos());
        // The header is written again once the sizes are known.
        const QByteArray placeholder(30 + name.size(), '\0');
        if (file.write(placeholder) != placeholder.size())
            return false;
        quint32 crc = 0;
        quint64 packed = 0;
        quint64 size = 0;
        if (!writeContent(file, e, &crc, &packed, &size))
            return false;
        // A negative declaredSize means the true size; any other value goes into both headers as
        // is, so a test can make them lie while the CRC stays true.
        const quint64 declared = e.declaredSize < 0 ? size : quint64(e.declaredSize);
        // In zip's method numbers, 0 is stored and 8 is deflated.
        const quint32 method = e.stored ? 0 : 8;

        QByteArray local;
        put32(local, 0x04034b50);
        put16(local, 20); // version needed
        put16(local, 0);  // flags
        put16(local, method);
        put16(local, 0);    // time
        put16(local, 0x21); // date: 1 January 1980
        put32(local, crc);
        put32(local, packed);
        put32(local, declared);
        put16(local, quint32(name.size()));
        put16(local, 0); // extra field
        local += name;
        const qint64 end = file.pos();
        // The finished header has the same 30 + name bytes as the placeholder it overwrites, and
        // the file then returns to its end for the next entry.
        if (!file.seek(qint64(offset)) || file.write(local) != local.size() || !file.seek(end))
            return false;

        put32(central, 0x02014b50);
        put16(central, 20); // version made by
        // Bytes 4 to 29 of the local header, from version needed through extra-field length, are
        // exactly the matching run of the central header, so they are copied rather than rebuilt.
        central += local.mid(4, 26);
        put16(central, 0); // comment
        put16(central, 0); // disk
        put16(central, 0); // internal attributes
        put32(central, 0); // external attributes
        put32(central, offset);
        central += name;
    }
    // The central directory was kept in memory while the entries were written; it now goes after
    // the last entry, at this offset.
    const quint64 centralOffset = quint64(file.pos());
    QByteArray tail = central;
    // End record: both disk numbers 0, the entry count twice (on this disk and in all), the
    // directory's size and offset, and no comment.
    put32(tail, 0x06054b50);
    put16(tail, 0);
    put16(tail, 0);
    put16(tail, quint32(entries.size()));
    put16(tail, quint32(entries.size()));
    put32(tail, quint64(central.size()));
    put32(tail, centralOffset);
    put16(tail, 0);
    return file.write(tail) == tail.size() && file.flush();
}

QByteArray fuzzedZipArchive()
{
    return QByteArray::fromHex("504b0304140000000000000021005231fb8d040002000400000009000000612f"
                               "2e2e2f2e2effffffffffffffffffffffffffffffffffffffffffffffffffffff"
                               "ffffffff3138303330ffffffffffff2f786576696c504b010214031400c70000"
                               "00000021005231fb8d04000000040000000900ffffffffffffffff0000800100"
                               "000000616b6569732e2e2f78504b05060000000001000100370000002b000000"
                               "0000");
}

} // namespace kvtest
