/*
 * Splits RFC 4180 text into records in one pass over the characters, with atFieldStart telling
 * whether a quote may open a quoted field; any break in the format clears good, which ends the
 * loop, and the records completed so far are returned.
 */
#include "csvreader.h"

namespace kvtest {

QList<QStringList> readCsv(const QString &text, bool *ok)
{
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool good = true;
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool atFieldStart = true;
    while (i < n && good) {
        const QChar c = text.at(i);
        // A quote opens a quoted field only at the start of a field; anywhere else it falls to the
        // branch below that rejects it.
        if (atFieldStart && c == QLatin1Char('"')) {
            // Quoted field: up to the closing quote, "" standing for one quote.
            ++i;
            bool closed = false;
            while (i < n) {
                if (text.at(i) == QLatin1Char('"')) {
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                field += text.at(i++);
            }
            if (!closed) {
                good = false;
                break;
            }
            atFieldStart = false;
            // After the closing quote only a separator or CR may follow: in "ab"c the c makes the
            // text bad.
            if (i < n && text.at(i) != QLatin1Char(',') && text.at(i) != QLatin1Char('\r'))
                good = false;
            continue;
        }
        if (c == QLatin1Char(',')) {
            record.append(field);
            field.clear();
            atFieldStart = true;
            ++i;
        } else if (c == QLatin1Char('\r')) {
            if (i + 1 >= n || text.at(i + 1) != QLatin1Char('\n')) {
                good = false;
                break;
            }
            record.append(field);
            field.clear();
            records.append(record);
            record.clear();
            atFieldStart = true;
            i += 2;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\n')) {
            good = false;
        } else {
            field += c;
            atFieldStart = false;
            ++i;
        }
    }
    // Example: "a,b" with no CR LF leaves field b pending, so ok is false and no record is
    // returned; an empty text gives no records and ok true.
    if (!record.isEmpty() || !field.isEmpty() || !atFieldStart)
        good = false; // the last record was not ended by CR LF
    if (ok)
        *ok = good;
    return records;
}

} // namespace kvtest
