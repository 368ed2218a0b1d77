/*
 * Builds CSV text in one QString: appendLine sizes each line exactly, grows the string once and
 * writes the fields in place; setHeader swaps the line at the front, and addRow appends.
 */
#include "reports/kvcsvtable.h"

#include <QVarLengthArray>

#include <algorithm>

namespace {

// Writes the line straight into the text's storage: one size check a line instead of three
// appends a field.
void appendLine(QString &out, const QStringList &fields)
{
    const qsizetype n = fields.size();
    if (n == 0)
        return;
    QVarLengthArray<qsizetype, 32> quotes(n);
    qsizetype length = 1; // the line feed after the last field's closing quote and "\r"
    for (qsizetype i = 0; i < n; ++i) {
        const QString &field = fields.at(i);
        quotes[i] = field.count(QLatin1Char('"'));
        // A field takes its text, one more character for each doubled quote, and three more: its
        // two quotes and the comma or CR after it. Fields ab and c"d make 1 + 5 + 7 = 13.
        length += field.size() + quotes[i] + 3;
    }
    const qsizetype start = out.size();
    out.resize(start + length);
    QChar *p = out.data() + start;
    for (qsizetype i = 0; i < n; ++i) {
        const QString &field = fields.at(i);
        *p++ = QLatin1Char('"');
        if (quotes[i] == 0) {
            std::copy_n(field.constData(), field.size(), p);
            p += field.size();
        } else {
            for (const QChar c : field) {
                if (c == QLatin1Char('"'))
                    *p++ = c;
                *p++ = c;
            }
        }
        *p++ = QLatin1Char('"');
        *p++ = (i + 1 < n) ? QLatin1Char(',') : QLatin1Char('\r');
    }
    *p++ = QLatin1Char('\n');
    Q_ASSERT(p == out.data() + out.size());
}

} // namespace

void kvCsvTable::setHeader(const QStringList &fields)
{
    QString header;
    appendLine(header, fields);
    // Only the old header's characters are replaced, so rows already added stay behind it; an
    // empty field list removes the header.
    m_text.replace(0, m_headerSize, header);
    m_headerSize = header.size();
}

void kvCsvTable::reserve(qsizetype characters)
{
    m_text.reserve(characters);
}

void kvCsvTable::addRow(const QStringList &fields)
{
    appendLine(m_text, fields);
}

QString kvCsvTable::toString() const
{
    return m_text;
}
