#pragma once
// Server HTML that Qt's rich-text layout takes minutes or more over, or turns into structure,
// for the tests and the benchmark of the server text views, and a check of what such a view
// then holds.
#include <QByteArray>
#include <QList>
#include <QString>

class QTextDocument;

namespace kvtest {

struct HostileHtml
{
    const char *name;
    QByteArray html; // at most the 1 MiB a server text may have
    QString word;    // shown by a view: at the deepest point, or at the start of the text
    bool shortened;  // a view tells the reader that the text was cut
};

// The last paragraph of a view that shows a shortened text, in English.
inline const QString ShortenedText = QStringLiteral(
    "This text has been shortened: it is too long or too complex to be shown in full.");

// Tables nested 400 deep, one table with cellpadding=100000000, and 1 MiB each of nested lists
// (with an item at each level), of nested divs, of nested blockquotes, of text without a tag,
// of characters Qt reads as structure (U+FDD0 and U+FDD1 frame markers, raw and as entities,
// U+FFFC objects, U+2028 and U+2029 separators) and of text costly to shape (Latin and Hebrew
// letters in turn, raw and as entities, Hebrew letters and digits in turn, a base with 999
// combining marks, a run of combining marks without end). Each starts with its word or ends in
// it.
QList<HostileHtml> hostileHtml();

// Empty when the document holds what kvSafeServerHtml() promises (with one paragraph more for
// a view's note): no table or other frame, no block longer than a bounded paragraph, lists
// nested at most kvServerHtmlMaxListDepth deep, a bounded number of blocks, of characters, of
// script and direction runs, no character Qt reads as structure, no base with more than
// kvServerHtmlMaxMarks marks. Otherwise what is wrong.
QString unboundedLayout(const QTextDocument *document);

} // namespace kvtest
