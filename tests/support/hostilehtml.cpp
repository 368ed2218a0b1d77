#include "support/hostilehtml.h"

#include "devicepanels/kvserverhtml.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>

namespace kvtest {

namespace {

constexpr qsizetype Size = 1024 * 1024;

// `unit` repeated until `word` fills the 1 MiB.
QByteArray nested(const QByteArray &unit, const QString &word)
{
    const QByteArray end = word.toUtf8();
    QByteArray html = unit.repeated((Size - end.size()) / unit.size());
    return html + end;
}

} // namespace

QList<HostileHtml> hostileHtml()
{
    QByteArray tables = QByteArray("<table><tr><td>").repeated(400) + "Tablebottom" +
                        QByteArray("</td></tr></table>").repeated(400);
    QByteArray words = QByteArray("Flatstart");
    while (words.size() < Size - 8)
        words += " lorem";
    return {
        {"tables nested 400 deep", tables, QStringLiteral("Tablebottom")},
        {"cellpadding=100000000", "<table cellpadding=100000000><tr><td>Padded</td></tr></table>",
         QStringLiteral("Padded")},
        {"1 MiB of nested lists", nested("<ul><li>item ", "Listbottom"),
         QStringLiteral("Listbottom")},
        {"1 MiB of nested divs", nested("<div>", "Divbottom"), QStringLiteral("Divbottom")},
        {"1 MiB of nested blockquotes", nested("<blockquote>", "Quotebottom"),
         QStringLiteral("Quotebottom")},
        {"1 MiB without a tag", words, QStringLiteral("Flatstart")},
    };
}

QString unboundedLayout(const QTextDocument *document)
{
    if (!document->rootFrame()->childFrames().isEmpty())
        return QStringLiteral("a table or frame");
    // Plain paragraphs once the elements are spent are each at least half full.
    const int maxBlocks =
        kvServerHtmlMaxElements + int(kvServerHtmlMaxSize / (kvServerHtmlBlockSize / 2)) + 1;
    if (document->blockCount() > maxBlocks)
        return QStringLiteral("%1 blocks").arg(document->blockCount());
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // The length counts the end of the block.
        if (block.length() > kvServerHtmlBlockSize + 1)
            return QStringLiteral("a block of %1 characters").arg(block.length());
        if (const QTextList *list = block.textList();
            list && list->format().indent() > kvServerHtmlMaxListDepth)
            return QStringLiteral("a list at depth %1").arg(list->format().indent());
    }
    return {};
}

} // namespace kvtest
