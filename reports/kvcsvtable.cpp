#include "reports/kvcsvtable.h"

namespace {

void appendLine(QString &out, const QStringList &fields)
{
    const qsizetype n = fields.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QString &field = fields.at(i);
        out += QLatin1Char('"');
        if (field.contains(QLatin1Char('"'))) {
            QString doubled = field;
            doubled.replace(QLatin1String("\""), QLatin1String("\"\""));
            out += doubled;
        } else {
            out += field;
        }
        out += (i + 1 < n) ? QLatin1String("\",") : QLatin1String("\"\r\n");
    }
}

qsizetype lineLength(const QStringList &fields)
{
    qsizetype length = 0;
    for (const QString &field : fields)
        length += field.size() + 3;
    return length + 1;
}

} // namespace

void kvCsvTable::setHeader(const QStringList &fields)
{
    m_header = fields;
}

void kvCsvTable::addRow(const QStringList &fields)
{
    m_rows.append(fields);
}

QString kvCsvTable::toString() const
{
    // Sized up front: the export of a large log is one text of many megabytes.
    qsizetype length = lineLength(m_header);
    for (const QStringList &row : m_rows)
        length += lineLength(row);
    QString out;
    out.reserve(length);
    appendLine(out, m_header);
    for (const QStringList &row : m_rows)
        appendLine(out, row);
    return out;
}
