#pragma once
// Reading a written PDF file as its reader would, with the poppler tools when the machine has
// them.
#include <QString>

namespace kvtest {

// What pdfinfo tells of the PDF file (page count, page size...); empty when pdfinfo is not
// available or cannot read it.
QString pdfInfo(const QString &file);

// The page count of the PDF file; -1 when pdfinfo is not available or cannot read it.
int pdfPageCount(const QString &file);

// The text of the PDF file in reading order, its page layout kept (pdftotext -layout); empty
// when pdftotext is not available.
QString pdfText(const QString &file);

} // namespace kvtest
