#pragma once
// Collects a header and rows of field texts and renders them as CSV text: every field in
// double quotes, fields separated by ",", lines ended by CR LF. A quote inside a field is
// doubled so that any reader gets the field back as it was (RFC 4180).
#include <QList>
#include <QString>
#include <QStringList>

class kvCsvTable
{
public:
    kvCsvTable() = default;

    void setHeader(const QStringList &fields);
    void addRow(const QStringList &fields);

    // The header line (when it has fields), then every row in the order added; a row without
    // fields writes nothing.
    QString toString() const;

private:
    QStringList m_header;
    QList<QStringList> m_rows;
};
