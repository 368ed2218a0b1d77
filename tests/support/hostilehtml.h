#pragma once
// Server HTML that Qt's rich-text layout takes minutes or more over, for the tests and the
// benchmark of the server text views, and a check of what such a view then holds.
#include <QByteArray>
#include <QList>
#include <QString>

class QTextDocument;

namespace kvtest {

struct HostileHtml
{
    const char *name;
    QByteArray html; // at most the 1 MiB a server text may have
    QString word;    // shown by a view: at the deepest point, or at the start of a flat text
};

// Tables nested 400 deep, one table with cellpadding=100000000, and 1 MiB each of nested lists
// (with an item at each level), of nested divs, of nested blockquotes and of text without a tag.
QList<HostileHtml> hostileHtml();

// Empty when the document holds what kvSafeServerHtml() promises: no table or other frame, no
// block longer than a bounded paragraph, lists nested at most kvServerHtmlMaxListDepth deep,
// a bounded number of blocks. Otherwise what is wrong.
QString unboundedLayout(const QTextDocument *document);

} // namespace kvtest
