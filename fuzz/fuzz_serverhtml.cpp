// Arbitrary bytes as server HTML (release notes, licence texts), read as the dialogs read them:
// what comes out is only the allowed elements, without attributes, nested as allowed and
// closed in order, with escaped text between them, within every bound the pass promises; and
// a QTextDocument made of it, as the views make one, holds no more blocks than the pass allows
// and no character it reads as structure. A small result passes through unchanged a second time.
#include "devicepanels/kvserverhtml.h"

#include <QGuiApplication>
#include <QString>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

[[noreturn]] void fail(const char *what, const QString &html)
{
    std::fprintf(stderr, "%s\n%s\n", what, qPrintable(html.left(2000)));
    __builtin_trap();
}

enum Kind { Paragraph, Heading, List, Item, Format, Break, Unknown };

Kind kindOf(QStringView name)
{
    if (name == u"p")
        return Paragraph;
    if (name.size() == 2 && name[0] == u'h' && name[1] >= u'1' && name[1] <= u'6')
        return Heading;
    if (name == u"ul" || name == u"ol")
        return List;
    if (name == u"li")
        return Item;
    if (name == u"b" || name == u"i" || name == u"u")
        return Format;
    if (name == u"br")
        return Break;
    return Unknown;
}

struct Open
{
    QStringView name;
    Kind kind;
    bool filled = false;
};

// Walks the result and traps at the first broken promise; returns the elements it opened.
qsizetype check(const QString &html)
{
    if (html.size() > kvServerHtmlMaxSize)
        fail("too long", html);
    QList<Open> open;
    qsizetype elements = 0;
    qsizetype blockSize = 0; // characters since the last block began or ended
    int breaksInARow = 0;
    int lists = 0;
    const auto content = [&](bool text) {
        if (open.isEmpty())
            fail("text outside a block", html);
        const Kind where = open.last().kind;
        if (where == List)
            fail("text in a list outside an item", html);
        for (Open &o : open)
            o.filled = true;
        if (++blockSize > kvServerHtmlBlockSize)
            fail("block too long", html);
        breaksInARow = text ? 0 : breaksInARow + 1;
        if (breaksInARow > 2)
            fail("more than two line breaks in a row", html);
    };
    for (qsizetype i = 0; i < html.size();) {
        const QChar c = html.at(i);
        if (c == u'>')
            fail("'>' in text", html);
        if (c == u'&') {
            const qsizetype semicolon = html.indexOf(u';', i);
            const QStringView entity = QStringView(html).mid(i, semicolon - i + 1);
            if (semicolon < 0 || (entity != u"&amp;" && entity != u"&lt;" && entity != u"&gt;" &&
                                  entity != u"&nbsp;"))
                fail("'&' that is none of the escapes", html);
            content(true);
            i = semicolon + 1;
            continue;
        }
        if (c != u'<') {
            content(true);
            ++i;
            continue;
        }
        const qsizetype close = html.indexOf(u'>', i);
        if (close < 0)
            fail("'<' in text", html);
        const bool end = html.at(i + 1) == u'/';
        const QStringView name =
            QStringView(html).mid(i + (end ? 2 : 1), close - i - (end ? 2 : 1));
        const Kind kind = kindOf(name);
        if (kind == Unknown)
            fail("an element that is not allowed, or attributes", html);
        i = close + 1;
        if (end) {
            if (open.isEmpty() || open.last().name != name || kind == Break)
                fail("end tag that closes nothing open", html);
            if (!open.last().filled)
                fail("empty element", html);
            open.removeLast();
            if (kind == List)
                --lists;
            if (kind != Format)
                blockSize = 0;
            continue;
        }
        ++elements;
        if (kind == Break) {
            content(false);
            continue;
        }
        const Kind parent = open.isEmpty() ? Unknown : open.last().kind;
        bool allowed = false;
        switch (kind) {
        case Paragraph:
        case Heading:
            allowed = parent == Unknown;
            break;
        case List:
            allowed = parent == Unknown || parent == Item;
            break;
        case Item:
            allowed = parent == List;
            break;
        case Format:
            allowed = parent != Unknown && parent != List;
            for (const Open &o : open) {
                if (o.name == name)
                    allowed = false;
            }
            break;
        default:
            break;
        }
        if (!allowed)
            fail("element where it may not be", html);
        if (kind == List && ++lists > kvServerHtmlMaxListDepth)
            fail("lists nested too deep", html);
        if (kind != Format)
            blockSize = 0;
        open.append({name, kind});
    }
    if (!open.isEmpty())
        fail("elements left open", html);
    // The spent elements, a few more opened for the character that spent the last, and the
    // plain paragraphs after them, each at least half full.
    if (elements > kvServerHtmlMaxElements + 16 + html.size() / (kvServerHtmlBlockSize / 2))
        fail("too many elements", html);
    return elements;
}

bool isStructure(char32_t c)
{
    return (c >= 0xfdd0 && c <= 0xfdef) || (c & 0xfffe) == 0xfffe || c == 0xfffc || c == 0x2029 ||
           c == 0xfeff || c == '\n' || c == '\r';
}

// Marks, and the characters that show nothing (format characters, among them the joiners and
// tag characters), after which a mark is drawn on the base before.
bool extendsCluster(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing || category == QChar::Other_Format || c == 0x2065 ||
           (c >= 0xfff0 && c <= 0xfff8) || (c >= 0xe0000 && c <= 0xe0fff);
}

// The result as Qt's rich text reads it: its blocks within the bound, its line breaks only
// those of the result, no character that is structure to Qt, no base with more marks than the
// bound, counted through joiners.
void checkDocument(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    if (document.blockCount() > kvServerHtmlMaxBlocks)
        fail("more blocks than the bound", html);
    qsizetype lineBreaks = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        int marks = 0;
        bool afterJoiner = false;
        for (const char32_t c : block.text().toUcs4()) {
            if (isStructure(c))
                fail("a character Qt reads as structure", html);
            lineBreaks += c == 0x2028 ? 1 : 0;
            // A space or a line break is a base of its own; U+200D joins the next base on.
            if (c == ' ' || c == 0x2028)
                marks = 0;
            else
                marks = extendsCluster(c) ? marks + 1 : afterJoiner ? marks : 0;
            afterJoiner = c == 0x200d;
            if (marks > kvServerHtmlMaxMarks)
                fail("a base with more marks than the bound", html);
        }
    }
    if (lineBreaks > html.count(QLatin1String("<br>")))
        fail("a line break that the result does not hold", html);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The replay driver brings a core application; libFuzzer none.
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "fuzz_serverhtml";
        static char *argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
    }
    const QString html = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    bool cut = false;
    const QString kept = kvSafeServerHtml(html, &cut);
    const qsizetype elements = check(kept);
    checkDocument(kept);
    if (!cut && elements < kvServerHtmlMaxElements / 2 && kept.size() < kvServerHtmlMaxSize / 2 &&
        kvSafeServerHtml(kept) != kept)
        fail("a second pass changes the result", kept);
    return 0;
}
