#pragma once
// Collects a header and rows of field texts and renders them as CSV text: every field in
// double quotes, fields separated by ",", lines ended by CR LF. A quote inside a field is
// doubled so that any reader gets the field back as it was (RFC 4180).
#include <QString>
#include <QStringList>

class kvCsvTable
{
public:
    kvCsvTable() = default;

    void setHeader(const QStringList &fields);
    // Room for this many characters of text, so that a large export is not copied as it grows.
    void reserve(qsizetype characters);
    // Rows are written out as they are added: a large export keeps one text, not millions of
    // field strings.
    void addRow(const QStringList &fields);

    // The header line (when it has fields), then every row in the order added; a row without
    // fields writes nothing.
    QString toString() const;

private:
    QString m_text;             // header line, then the rows
    qsizetype m_headerSize = 0; // characters of the header line in m_text
};
