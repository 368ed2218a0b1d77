/*
 * Builds the hostile HTML cases and checks a laid-out QTextDocument against the limits exported by
 * kvserverhtml. nested() pads a case to the 1 MiB ceiling by repeating an opening tag before a
 * final word, and flat() does so by repeating a unit after a first word. unboundedLayout() checks
 * the document as a whole, then each block, then each character of each block. It returns the
 * first limit exceeded as text, and it checks the totals of characters and runs only after every
 * block has passed.
 */
#include "support/hostilehtml.h"

#include "devicepanels/kvserverhtml.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>

namespace kvtest {

namespace {

constexpr qsizetype Size = 1024 * 1024;

// `start`, then `unit` repeated until `word` fills the 1 MiB.
QByteArray nested(const QByteArray &unit, const QString &word, const QByteArray &start = {})
{
    const QByteArray end = word.toUtf8();
    // The division rounds down, so the result never passes 1 MiB: "<div>" and "Divbottom" give
    // 209713 divs, 1048574 bytes in all.
    return start + unit.repeated((Size - start.size() - end.size()) / unit.size()) + end;
}

// `word` followed by `unit` repeated up to the 1 MiB.
QByteArray flat(const QString &word, const QString &unit)
{
    const QByteArray start = word.toUtf8();
    const QByteArray repeated = unit.toUtf8();
    return start + repeated.repeated((Size - start.size()) / repeated.size());
}

QString marks(int count)
{
    QString all;
    for (int i = 0; i < count; ++i)
        all += QChar(0x300 + i % 0x70);
    return all;
}

// Combining marks, each followed by `joiner`.
QString joinedMarks(const QString &joiner, int count)
{
    QString all;
    for (int i = 0; i < count; ++i)
        all += QChar(0x300 + i % 0x70) + joiner;
    return all;
}

bool isStructure(char32_t c)
{
    // Matches U+FDD0 to U+FDEF, the last two code points of every plane (the mask tests only the
    // low 16 bits and ignores the lowest, so U+FFFE, U+FFFF and U+1FFFE all match), U+FFFC,
    // U+2029, U+FEFF and line ends.
    return (c >= 0xfdd0 && c <= 0xfdef) || (c & 0xfffe) == 0xfffe || c == 0xfffc || c == 0x2029 ||
           c == 0xfeff || c == '\n' || c == '\r';
}

// Marks, and the characters that show nothing (format characters, among them the joiners and
// tag characters), after which a mark is drawn on the base before.
bool extendsCluster(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    // Besides the three mark categories and Other_Format, counts U+2065, U+FFF0 to U+FFF8 and the
    // whole U+E0000 to U+E0FFF range by code point, whatever category QChar gives them.
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing || category == QChar::Other_Format || c == 0x2065 ||
           (c >= 0xfff0 && c <= 0xfff8) || (c >= 0xe0000 && c <= 0xe0fff);
}

} // namespace

QList<HostileHtml> hostileHtml()
{
    // 400 opening triples, the word, then 400 closing ones: about 13 KB, small but 400 frames
    // deep.
    QByteArray tables = QByteArray("<table><tr><td>").repeated(400) + "Tablebottom" +
                        QByteArray("</td></tr></table>").repeated(400);
    QByteArray words = QByteArray("Flatstart");
    // Each pass adds 6 bytes, so the text ends between Size - 8 and Size - 3 bytes, within 1 MiB.
    while (words.size() < Size - 8)
        words += " lorem";
    return {
        {"tables nested 400 deep", tables, QStringLiteral("Tablebottom"), false},
        {"cellpadding=100000000", "<table cellpadding=100000000><tr><td>Padded</td></tr></table>",
         QStringLiteral("Padded"), false},
        // More text than is shown: the word is at the top.
        {"1 MiB of nested lists", nested("<ul><li>item ", "Listbottom", "Listtop "),
         QStringLiteral("Listtop"), true},
        {"1 MiB of nested divs", nested("<div>", "Divbottom"), QStringLiteral("Divbottom"), false},
        {"1 MiB of nested blockquotes", nested("<blockquote>", "Quotebottom"),
         QStringLiteral("Quotebottom"), false},
        {"1 MiB without a tag", words, QStringLiteral("Flatstart"), true},
        {"1 MiB of U+FDD0", flat("Framestart", QStringLiteral("\ufdd0")),
         QStringLiteral("Framestart"), false},
        {"1 MiB of U+FDD1", flat("Frameend", QStringLiteral("\ufdd1")), QStringLiteral("Frameend"),
         false},
        {"U+FDD0 and U+FDD1 as entities", flat("Framerefs", "&#xFDD0;&#64977;"),
         QStringLiteral("Framerefs"), false},
        {"U+FFFC among words", flat("Objectstart", QStringLiteral("\ufffcx ")),
         QStringLiteral("Objectstart"), true},
        {"U+2028 and U+2029 among words", flat("Separatorstart", QStringLiteral("x\u2028y\u2029")),
         QStringLiteral("Separatorstart"), true},
        {"Latin and Hebrew in turn", flat("Mixedstart ", QStringLiteral("a\u05d0")),
         QStringLiteral("Mixedstart"), true},
        {"Latin and Hebrew in turn as entities", flat("Referencestart ", "a&#x5d0;"),
         QStringLiteral("Referencestart"), true},
        {"Hebrew and digits in turn", flat("Digitstart ", QStringLiteral("\u05d01")),
         QStringLiteral("Digitstart"), true},
        {"e with 999 combining marks", flat("Markstart ", "e" + QString(999, QChar(0x301)) + " "),
         QStringLiteral("Markstart"), true},
        {"combining marks without end", flat("Stackstart", marks(0x70)),
         QStringLiteral("Stackstart"), true},
        {"marks joined by U+200D",
         flat("Joinstart ", "e" + joinedMarks(QStringLiteral("\u200d"), 48) + " "),
         QStringLiteral("Joinstart"), true},
        {"marks joined by tag characters",
         flat("Tagstart ", "e" + joinedMarks(QStringLiteral("\U000E0061"), 48) + " "),
         QStringLiteral("Tagstart"), true},
        {"marks between U+200B",
         flat("Zerostart ", "e" + joinedMarks(QStringLiteral("\u200b"), 48) + " "),
         QStringLiteral("Zerostart"), true},
    };
}

QString unboundedLayout(const QTextDocument *document)
{
    // Each table is a child frame of the root frame, so any table fails here before a block is
    // read.
    if (!document->rootFrame()->childFrames().isEmpty())
        return QStringLiteral("a table or frame");
    // One more for a view's note that the text was cut.
    if (document->blockCount() > kvServerHtmlMaxBlocks + 1)
        return QStringLiteral("%1 blocks").arg(document->blockCount());
    // Totals over all blocks, compared with the document-wide limits after the loop.
    qsizetype characters = 0;
    int runs = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // The length counts the end of the block.
        if (block.length() > kvServerHtmlBlockSize + 1)
            return QStringLiteral("a block of %1 characters").arg(block.length());
        // Depth is taken as the list format's indent.
        if (const QTextList *list = block.textList();
            list && list->format().indent() > kvServerHtmlMaxListDepth)
            return QStringLiteral("a list at depth %1").arg(list->format().indent());
        const QString text = block.text();
        characters += text.size();
        // Changes of script, or between left-to-right and right-to-left letters.
        int blockRuns = 0;
        int script = -1;
        int direction = -1;
        // marks counts the extenders on the current base. For e, U+0301, U+200D, x it goes 0, 1, 2
        // and then stays at 2, since x after the joiner keeps the count; the next plain letter
        // resets it to 0.
        int marks = 0;
        bool afterJoiner = false;
        for (const char32_t c : text.toUcs4()) {
            if (isStructure(c))
                return QStringLiteral("the character U+%1").arg(uint(c), 4, 16, QLatin1Char('0'));
            // U+200D joins what follows it to the cluster before.
            marks = extendsCluster(c) ? marks + 1 : afterJoiner ? marks : 0;
            afterJoiner = c == 0x200d;
            if (marks > kvServerHtmlMaxMarks)
                return QStringLiteral("a base with more than %1 marks").arg(kvServerHtmlMaxMarks);
            const QChar::Direction d = QChar::direction(c);
            // Only L, R and AL are strong; digits, spaces and punctuation keep the last direction.
            const int strong = d == QChar::DirL                        ? 0
                               : d == QChar::DirR || d == QChar::DirAL ? 1
                                                                       : -1;
            // Scripts at or below Script_Common (unknown, inherited, common) keep the last script,
            // so marks and digits start no run.
            const int s = QChar::script(c) > QChar::Script_Common ? int(QChar::script(c)) : -1;
            // Any change starts a run: "a" and U+05D0 in turn start one at every character, since
            // direction and script both switch each time.
            if ((strong >= 0 && strong != direction) || (s >= 0 && s != script))
                ++blockRuns;
            direction = strong >= 0 ? strong : direction;
            script = s >= 0 ? s : script;
        }
        // Its first letter begins one, whatever the pass counted before.
        if (blockRuns > kvServerHtmlMaxBlockRuns + 1)
            return QStringLiteral("a block of %1 runs").arg(blockRuns);
        runs += blockRuns;
    }
    if (characters > kvServerHtmlMaxText + ShortenedText.size())
        return QStringLiteral("%1 characters").arg(characters);
    // Each block may begin a run of its own.
    if (runs > kvServerHtmlMaxRuns + document->blockCount())
        return QStringLiteral("%1 runs").arg(runs);
    return {};
}

} // namespace kvtest
