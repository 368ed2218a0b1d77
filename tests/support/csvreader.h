#pragma once
// A small RFC 4180 reader for checking written CSV files: fields separated by ",", quoted
// fields may hold separators, line breaks and doubled quotes, records end with CR LF.
#include <QList>
#include <QString>
#include <QStringList>

namespace kvtest {

// The records of the text; ok (when given) is false for a text that breaks the format (an
// unterminated quote, text after a closing quote, a record not ended by CR LF).
QList<QStringList> readCsv(const QString &text, bool *ok = nullptr);

} // namespace kvtest
