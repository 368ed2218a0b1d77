#include "reports/kvcsvtable.h"

namespace {

void appendLine(QString &out, const QStringList &fields)
{
    const qsizetype n = fields.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QString &field = fields.at(i);
        out += QLatin1Char('"');
        if (field.contains(QLatin1Char('"'))) {
            for (const QChar c : field) {
                if (c == QLatin1Char('"'))
                    out += QLatin1Char('"');
                out += c;
            }
        } else {
            out += field;
        }
        out += (i + 1 < n) ? QLatin1String("\",") : QLatin1String("\"\r\n");
    }
}

} // namespace

void kvCsvTable::setHeader(const QStringList &fields)
{
    QString header;
    appendLine(header, fields);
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
