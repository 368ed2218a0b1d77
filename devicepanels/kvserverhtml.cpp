#include "devicepanels/kvserverhtml.h"

#include <QStringView>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <limits>
#include <utility>
#include <vector>

namespace {

// Past this size a block is split at the next space; at kvServerHtmlBlockSize anywhere.
constexpr qsizetype SoftBlockSize = kvServerHtmlBlockSize / 2;
constexpr int MaxBreaksInARow = 2;
// Room kept below kvServerHtmlMaxSize for what one character may add (the elements that hold
// it, a space, a line break, an escape) and for the ellipsis and the closing tags at the end.
constexpr qsizetype Reserve = 256;
// The same below kvServerHtmlMaxText: a space, a line break, a pair of surrogates, the ellipsis.
constexpr qsizetype TextReserve = 8;

// Unicode's non-characters, among them U+FDD0 and U+FDD1, which Qt's documents use as frame
// markers and turn into blocks.
bool isNonCharacter(char32_t c)
{
    return (c >= 0xfdd0 && c <= 0xfdef) || (c & 0xfffe) == 0xfffe;
}

// What is shown of a character of server text: 0 for nothing (non-characters, byte order
// marks), a space for controls and the separators Qt would take as line or paragraph ends,
// U+FFFD for an object replacement character (Qt's inline object) or a lone surrogate.
char32_t shownCharacter(char32_t c)
{
    if (c < 0x20 || (c >= 0x7f && c < 0xa0) || c == 0x2028 || c == 0x2029)
        return ' ';
    if (c == 0xfeff || isNonCharacter(c))
        return 0;
    if (c == QChar::ObjectReplacementCharacter || (c >= 0xd800 && c < 0xe000))
        return QChar::ReplacementCharacter;
    return c;
}

// What stacks on the base before it: combining marks, and the characters that show nothing,
// after which a mark finds no base of its own and is drawn on the one before: the format
// characters (the joiners U+200C and U+200D, tag characters, U+200B, U+2060, direction marks,
// the soft hyphen, ...) and the code points Unicode keeps for more of them.
bool extendsCluster(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
        return true;
    default:
        return c == 0x2065 || (c >= 0xfff0 && c <= 0xfff8) || (c >= 0xe0000 && c <= 0xe0fff);
    }
}

// What one base carries: at most kvServerHtmlMaxMarks of what extends its cluster. Such a
// character neither ends the count nor lets a base after U+200D (which Qt joins to the cluster
// before it, as in emoji sequences) start a new one.
class ClusterMarks
{
public:
    // Whether c may be written next: not one extender more than the bound.
    bool allows(char32_t c) const { return m_count < kvServerHtmlMaxMarks || !extendsCluster(c); }
    // c was written.
    void add(char32_t c)
    {
        if (extendsCluster(c))
            ++m_count;
        else if (!m_afterJoiner)
            m_count = 0;
        m_afterJoiner = c == 0x200d;
    }
    // A space, a line break or a new block: a new base comes.
    void reset() { *this = ClusterMarks(); }

private:
    int m_count = 0;
    bool m_afterJoiner = false;
};

// Characters that change the order in which the letters around them are shown: embeddings,
// overrides, isolates and the direction marks.
bool isDirectionControl(char32_t c)
{
    return (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069) || c == 0x200e ||
           c == 0x200f || c == 0x061c;
}

// What Qt lays out as runs of their own: a script (characters of all scripts join the one
// around them) and a direction level (neutrals join the one around them, European digits the
// letters before them unless those are right-to-left); each explicit embedding, override or
// isolate starts one.
struct Run
{
    int script = -1;
    int level = -1;
    int strong = 0; // the direction of the last letter: 0 left-to-right, 1 right-to-left
    bool sameAs(const Run &other) const { return script == other.script && level == other.level; }
};

constexpr int NumberLevel = 2;
constexpr int ExplicitLevel = 3;

// The run `c` continues or starts after `last`.
Run runOf(char32_t c, Run last)
{
    switch (QChar::direction(c)) {
    case QChar::DirL:
        last.level = last.strong = 0;
        break;
    case QChar::DirR:
    case QChar::DirAL:
        last.level = last.strong = 1;
        break;
    case QChar::DirEN:
        last.level = last.strong == 1 ? NumberLevel : 0;
        break;
    case QChar::DirAN:
        last.level = NumberLevel;
        break;
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirPDF:
    case QChar::DirLRI:
    case QChar::DirRLI:
    case QChar::DirFSI:
    case QChar::DirPDI:
        // Never the same as the run before it, so each is counted.
        last.level = last.level == ExplicitLevel ? ExplicitLevel + 1 : ExplicitLevel;
        return last;
    default:
        break;
    }
    const QChar::Script script = QChar::script(c);
    if (script > QChar::Script_Common)
        last.script = int(script);
    return last;
}

enum class Element : quint8 { Ul, Ol, Li, P, H1, H2, H3, H4, H5, H6, B, I, U };

constexpr std::array<QLatin1StringView, 13> ElementNames{
    QLatin1StringView("ul"), QLatin1StringView("ol"), QLatin1StringView("li"),
    QLatin1StringView("p"),  QLatin1StringView("h1"), QLatin1StringView("h2"),
    QLatin1StringView("h3"), QLatin1StringView("h4"), QLatin1StringView("h5"),
    QLatin1StringView("h6"), QLatin1StringView("b"),  QLatin1StringView("i"),
    QLatin1StringView("u")};

enum Format { Bold, Italic, Underline, Formats };

bool isList(Element e)
{
    return e == Element::Ul || e == Element::Ol;
}
bool isInline(Element e)
{
    return e >= Element::B;
}

// The output side: the elements the input asks for are opened only when text reaches them, so
// empty paragraphs, items and lists cost nothing, and closed as soon as the input ends them.
class Writer
{
public:
    explicit Writer(qsizetype inputSize)
    {
        m_out.reserve(std::min(inputSize + inputSize / 4, kvServerHtmlMaxSize) + 16);
    }

    bool full() const { return m_full; }
    // Something was left out to keep within the bounds.
    bool cut() const { return m_cut; }

    // One character of text, dropped past the bounds.
    void text(char32_t c);
    // Collapsible whitespace: one space between words on a line, formatted as where it began.
    void wordBreak()
    {
        if (m_lineHasText && !m_space) {
            m_space = true;
            m_spaceFormats = wantedFormats();
        }
    }
    void lineBreak();
    // A block element begins or ends.
    void blockBreak();
    void heading(int level)
    {
        blockBreak();
        m_heading = level;
    }
    void listStart(bool ordered);
    void listEnd();
    // An item begins or ends.
    void itemBreak();
    void format(Format f, bool on)
    {
        if (on)
            m_formats[f] = std::min(m_formats[f] + 1, 1 << 30);
        else if (m_formats[f] > 0)
            --m_formats[f];
    }

    QString finish();

private:
    void open(Element e);
    void closeTo(qsizetype count);
    // The innermost open element that is not formatting, or -1.
    qsizetype blockIndex() const;
    qsizetype listIndex(int level) const;
    void openItem(int level);
    // Opens what the next character or line break goes into.
    void prepareBlock();
    int wantedFormats() const;
    // Whether the next character needs an element opened (or formatting changed).
    bool needsElement() const;
    void syncFormats(int formats);
    void fill() { m_full = m_cut = true; }
    void character(QChar c, bool newRun);
    void write(QChar c, bool newRun);
    void append(QChar c);

    QString m_out;
    QVarLengthArray<Element, 16> m_open;
    int m_openLists = 0;
    int m_depth = 0; // lists the input has open; only the outer ones are kept
    std::array<bool, kvServerHtmlMaxListDepth> m_ordered{};
    std::array<int, kvServerHtmlMaxListDepth> m_items{};
    int m_heading = 0;
    std::array<int, Formats> m_formats{};
    int m_elementsLeft = kvServerHtmlMaxElements;
    bool m_plain = false;
    bool m_full = false;
    bool m_cut = false;
    qsizetype m_blockSize = 0;
    qsizetype m_text = 0; // characters of text written
    Run m_run;
    int m_runs = 0;
    int m_blockRuns = 0;
    ClusterMarks m_marks; // on the last base written
    bool m_lineHasText = false;
    bool m_space = false;
    int m_spaceFormats = 0;
    bool m_itemBreak = false; // a block ended inside an item: a line break before more text
    int m_breaksInARow = 0;
};

void Writer::open(Element e)
{
    m_out += QLatin1Char('<');
    m_out += ElementNames[size_t(e)];
    m_out += QLatin1Char('>');
    m_open.append(e);
    --m_elementsLeft;
    if (isList(e))
        ++m_openLists;
    if (!isInline(e)) {
        m_blockSize = 0;
        m_blockRuns = 0;
        m_marks.reset();
        m_lineHasText = false;
    }
}

void Writer::closeTo(qsizetype count)
{
    while (m_open.size() > count) {
        const Element e = m_open.last();
        m_open.removeLast();
        m_out += QLatin1String("</");
        m_out += ElementNames[size_t(e)];
        m_out += QLatin1Char('>');
        if (isList(e))
            --m_openLists;
        if (!isInline(e)) {
            m_blockSize = 0;
            m_blockRuns = 0;
            m_marks.reset();
            m_lineHasText = false;
            m_space = false;
            m_itemBreak = false;
        }
    }
}

qsizetype Writer::blockIndex() const
{
    for (qsizetype i = m_open.size() - 1; i >= 0; --i) {
        if (!isInline(m_open.at(i)))
            return i;
    }
    return -1;
}

qsizetype Writer::listIndex(int level) const
{
    int seen = 0;
    for (qsizetype i = 0; i < m_open.size(); ++i) {
        if (isList(m_open.at(i)) && ++seen == level)
            return i;
    }
    return -1;
}

void Writer::openItem(int level)
{
    // Qt's layout time grows with the square of a list's items.
    if (m_items[level - 1] >= kvServerHtmlMaxListItems) {
        const qsizetype list = listIndex(level);
        const Element kind = m_open.at(list);
        closeTo(list);
        open(kind);
        m_items[level - 1] = 0;
    }
    open(Element::Li);
    ++m_items[level - 1];
}

void Writer::prepareBlock()
{
    const int level = m_plain ? 0 : std::min(m_depth, kvServerHtmlMaxListDepth);
    if (level == 0) {
        if (blockIndex() < 0)
            open(m_heading > 0 && !m_plain ? Element(int(Element::H1) + m_heading - 1)
                                           : Element::P);
        return;
    }
    if (m_openLists < level)
        closeTo(blockIndex() + 1); // the formatting of the item's text so far
    while (m_openLists < level) {
        const qsizetype block = blockIndex();
        // A list inside a list needs an item to hold it.
        if (block >= 0 && isList(m_open.at(block)))
            openItem(m_openLists);
        open(m_ordered[size_t(m_openLists)] ? Element::Ol : Element::Ul);
        m_items[size_t(m_openLists - 1)] = 0;
    }
    if (isList(m_open.at(blockIndex())))
        openItem(level);
}

int Writer::wantedFormats() const
{
    int formats = 0;
    for (int f = 0; f < Formats && !m_plain; ++f) {
        if (m_formats[f] > 0)
            formats |= 1 << f;
    }
    return formats;
}

// Formatting is opened in one order (b, i, u) inside the innermost block.
void Writer::syncFormats(int formats)
{
    QVarLengthArray<Element, Formats> wanted;
    for (int f = 0; f < Formats; ++f) {
        if (formats & (1 << f))
            wanted.append(Element(int(Element::B) + f));
    }
    const qsizetype first = blockIndex() + 1;
    qsizetype same = 0;
    while (same < wanted.size() && first + same < m_open.size() &&
           m_open.at(first + same) == wanted.at(same))
        ++same;
    closeTo(first + same);
    for (qsizetype i = same; i < wanted.size(); ++i)
        open(wanted.at(i));
}

void Writer::append(QChar c)
{
    switch (c.unicode()) {
    case '<':
        m_out += QLatin1String("&lt;");
        break;
    case '>':
        m_out += QLatin1String("&gt;");
        break;
    case '&':
        m_out += QLatin1String("&amp;");
        break;
    case 0xa0: // Qt's parser would collapse the character itself
        m_out += QLatin1String("&nbsp;");
        break;
    default:
        m_out += c;
    }
    ++m_blockSize;
    ++m_text;
}

void Writer::text(char32_t c)
{
    if (m_full)
        return;
    // Marks after a space to come go on that space.
    if (!m_marks.allows(c) && !m_space && !m_itemBreak) {
        m_cut = true;
        return;
    }
    const Run run = runOf(c, m_run);
    const bool newRun = !run.sameAs(m_run);
    if (newRun && m_runs >= kvServerHtmlMaxRuns) {
        fill();
        return;
    }
    if (QChar::requiresSurrogates(c)) {
        character(QChar(QChar::highSurrogate(c)), newRun);
        character(QChar(QChar::lowSurrogate(c)), false);
    } else {
        character(QChar(char16_t(c)), newRun);
    }
    if (m_full)
        return;
    m_run = run;
    if (newRun)
        ++m_runs;
    m_marks.add(c);
}

void Writer::character(QChar c, bool newRun)
{
    if (m_full)
        return;
    // The second half of a pair goes with the first.
    if ((m_out.size() >= kvServerHtmlMaxSize - Reserve ||
         m_text >= kvServerHtmlMaxText - TextReserve) &&
        !c.isLowSurrogate()) {
        fill();
        return;
    }
    write(c, newRun);
}

bool Writer::needsElement() const
{
    const qsizetype block = blockIndex();
    if (block < 0 || isList(m_open.at(block)) || m_itemBreak ||
        m_openLists < std::min(m_depth, kvServerHtmlMaxListDepth))
        return true;
    int open = 0;
    for (qsizetype i = block + 1; i < m_open.size(); ++i)
        open |= 1 << (int(m_open.at(i)) - int(Element::B));
    return (m_space && m_spaceFormats != open) || wantedFormats() != open;
}

void Writer::write(QChar c, bool newRun)
{
    const qsizetype block = blockIndex();
    if (block >= 0 && !isList(m_open.at(block))) {
        const qsizetype adds =
            (m_itemBreak ? 1 : 0) + (m_space ? 1 : 0) + (c.isHighSurrogate() ? 2 : 1);
        if (((m_space || m_itemBreak) && m_blockSize >= SoftBlockSize) ||
            (m_blockSize + adds > kvServerHtmlBlockSize && !c.isLowSurrogate()) ||
            (newRun && m_blockRuns >= kvServerHtmlMaxBlockRuns))
            closeTo(block);
    }
    if (!m_plain && m_elementsLeft <= 0 && needsElement()) {
        // The elements still open could take the text that follows.
        closeTo(0);
        m_plain = true;
    }
    prepareBlock();
    if (m_itemBreak) {
        m_out += QLatin1String("<br>");
        --m_elementsLeft;
        ++m_blockSize;
        ++m_text;
        m_marks.reset();
        m_itemBreak = false;
        m_space = false;
    }
    if (m_space) {
        syncFormats(m_plain ? 0 : m_spaceFormats);
        m_out += QLatin1Char(' ');
        ++m_blockSize;
        ++m_text;
        m_marks.reset();
        m_space = false;
    }
    syncFormats(wantedFormats());
    if (newRun)
        ++m_blockRuns;
    append(c);
    m_lineHasText = true;
    m_breaksInARow = 0;
}

void Writer::lineBreak()
{
    if (m_plain || m_elementsLeft <= 0) {
        wordBreak();
        return;
    }
    if (m_full || m_breaksInARow >= MaxBreaksInARow)
        return;
    if (m_out.size() >= kvServerHtmlMaxSize - Reserve ||
        m_text >= kvServerHtmlMaxText - TextReserve) {
        fill();
        return;
    }
    ++m_breaksInARow;
    const qsizetype block = blockIndex();
    if (block >= 0 && !isList(m_open.at(block)) && m_blockSize >= SoftBlockSize) {
        closeTo(block); // the next block starts on a line of its own
        return;
    }
    prepareBlock();
    m_out += QLatin1String("<br>");
    --m_elementsLeft;
    ++m_blockSize;
    ++m_text;
    m_marks.reset();
    m_lineHasText = false;
    m_space = false;
    m_itemBreak = false;
}

void Writer::blockBreak()
{
    if (m_plain) {
        wordBreak();
        return;
    }
    const qsizetype block = blockIndex();
    if (block < 0)
        return;
    const Element e = m_open.at(block);
    if (e == Element::Li) {
        if (m_lineHasText)
            m_itemBreak = true;
        m_space = false;
    } else if (!isList(e)) {
        closeTo(block);
    }
}

void Writer::listStart(bool ordered)
{
    if (m_depth == std::numeric_limits<int>::max())
        return;
    ++m_depth;
    if (m_plain) {
        wordBreak();
        return;
    }
    if (m_depth > kvServerHtmlMaxListDepth) {
        blockBreak();
        return;
    }
    m_ordered[size_t(m_depth - 1)] = ordered;
    const qsizetype block = blockIndex();
    if (block >= 0 && !isList(m_open.at(block)) && m_open.at(block) != Element::Li)
        closeTo(block); // the paragraph the list follows
    m_space = false;
    m_itemBreak = false;
}

void Writer::listEnd()
{
    if (m_depth == 0) {
        blockBreak();
        return;
    }
    --m_depth;
    if (m_plain) {
        wordBreak();
        return;
    }
    if (m_depth >= kvServerHtmlMaxListDepth) {
        blockBreak();
        return;
    }
    if (m_openLists > m_depth)
        closeTo(listIndex(m_depth + 1));
    m_space = false;
    m_itemBreak = false;
}

void Writer::itemBreak()
{
    if (m_plain) {
        wordBreak();
        return;
    }
    if (m_depth == 0) {
        blockBreak();
        return;
    }
    const int level = std::min(m_depth, kvServerHtmlMaxListDepth);
    if (m_openLists >= level)
        closeTo(listIndex(level) + 1);
    m_space = false;
    m_itemBreak = false;
}

QString Writer::finish()
{
    if (m_full) {
        wordBreak();
        write(QChar(0x2026), false);
    }
    closeTo(0);
    return std::move(m_out);
}

// Entities ---------------------------------------------------------------------------------

// The names of U+00A0 to U+00FF.
constexpr std::array<const char *, 96> Latin1Names{
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",
    "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn",
    "sup2",   "sup3",   "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",
    "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde",
    "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave",
    "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde",
    "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",
    "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
    "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",   "eth",
    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
    "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

struct NamedEntity
{
    const char *name;
    char32_t code;
};

constexpr NamedEntity OtherNames[]{
    {"amp", '&'},       {"lt", '<'},        {"gt", '>'},       {"quot", '"'},
    {"apos", '\''},     {"OElig", 0x152},   {"oelig", 0x153},  {"Scaron", 0x160},
    {"scaron", 0x161},  {"Yuml", 0x178},    {"fnof", 0x192},   {"circ", 0x2c6},
    {"tilde", 0x2dc},   {"ensp", 0x2002},   {"emsp", 0x2003},  {"thinsp", 0x2009},
    {"zwnj", 0x200c},   {"zwj", 0x200d},    {"lrm", 0x200e},   {"rlm", 0x200f},
    {"ndash", 0x2013},  {"mdash", 0x2014},  {"lsquo", 0x2018}, {"rsquo", 0x2019},
    {"sbquo", 0x201a},  {"ldquo", 0x201c},  {"rdquo", 0x201d}, {"bdquo", 0x201e},
    {"dagger", 0x2020}, {"Dagger", 0x2021}, {"bull", 0x2022},  {"hellip", 0x2026},
    {"permil", 0x2030}, {"prime", 0x2032},  {"Prime", 0x2033}, {"lsaquo", 0x2039},
    {"rsaquo", 0x203a}, {"euro", 0x20ac},   {"trade", 0x2122}, {"larr", 0x2190},
    {"uarr", 0x2191},   {"rarr", 0x2192},   {"darr", 0x2193},  {"harr", 0x2194},
    {"minus", 0x2212},  {"infin", 0x221e},  {"ne", 0x2260},    {"le", 0x2264},
    {"ge", 0x2265},     {"check", 0x2713},
};

// Windows-1252 for the numeric references 128 to 159, as browsers read them; 0: none.
constexpr std::array<char16_t, 32> Windows1252{
    0x20ac, 0,      0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017d, 0,      0,      0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
    0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0,      0x017e, 0x0178};

constexpr qsizetype LongestEntityName = 6;

// 0 when the name is not one of ours.
char32_t namedEntity(QStringView name)
{
    static const std::vector<std::pair<QLatin1StringView, char32_t>> table = [] {
        std::vector<std::pair<QLatin1StringView, char32_t>> all;
        for (size_t i = 0; i < Latin1Names.size(); ++i)
            all.emplace_back(QLatin1StringView(Latin1Names[i]), char32_t(0xa0 + i));
        for (const NamedEntity &e : OtherNames)
            all.emplace_back(QLatin1StringView(e.name), e.code);
        std::sort(all.begin(), all.end(),
                  [](const auto &a, const auto &b) { return a.first.compare(b.first) < 0; });
        return all;
    }();
    const auto it =
        std::lower_bound(table.begin(), table.end(), name,
                         [](const auto &e, QStringView n) { return n.compare(e.first) > 0; });
    return it != table.end() && name.compare(it->first) == 0 ? it->second : 0;
}

// The input side ---------------------------------------------------------------------------

bool isHtmlSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\n' || u == '\r' || u == '\f';
}

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

bool isAsciiAlnum(QChar c)
{
    return isAsciiLetter(c) || (c.unicode() >= '0' && c.unicode() <= '9');
}

enum class Tag {
    Other,
    Dropped, // its content is not shown
    Break,
    Block,
    Heading,
    List,
    OrderedList,
    Item,
    Cell,
    Pre,
    Bold, // as the formats, in their order
    Italic,
    Underline,
};

struct TagInfo
{
    Tag tag = Tag::Other;
    int level = 0; // of a heading
};

TagInfo classify(QStringView name)
{
    // Longer names are none of ours.
    if (name.size() > 10)
        return {};
    char lower[11];
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t u = name.at(i).unicode();
        if (u >= 0x80)
            return {};
        lower[i] = char(u >= 'A' && u <= 'Z' ? u + 32 : u);
    }
    const QLatin1StringView n(lower, name.size());
    if (n.size() == 2 && n[0] == 'h' && n[1] >= '1' && n[1] <= '6')
        return {Tag::Heading, n[1].unicode() - '0'};
    static const std::pair<const char *, Tag> tags[]{
        {"script", Tag::Dropped},   {"style", Tag::Dropped},  {"title", Tag::Dropped},
        {"br", Tag::Break},         {"ul", Tag::List},        {"menu", Tag::List},
        {"dir", Tag::List},         {"ol", Tag::OrderedList}, {"li", Tag::Item},
        {"td", Tag::Cell},          {"th", Tag::Cell},        {"pre", Tag::Pre},
        {"listing", Tag::Pre},      {"b", Tag::Bold},         {"strong", Tag::Bold},
        {"i", Tag::Italic},         {"em", Tag::Italic},      {"u", Tag::Underline},
        {"ins", Tag::Underline},    {"p", Tag::Block},        {"div", Tag::Block},
        {"blockquote", Tag::Block}, {"center", Tag::Block},   {"address", Tag::Block},
        {"article", Tag::Block},    {"aside", Tag::Block},    {"section", Tag::Block},
        {"header", Tag::Block},     {"footer", Tag::Block},   {"main", Tag::Block},
        {"nav", Tag::Block},        {"hgroup", Tag::Block},   {"figure", Tag::Block},
        {"figcaption", Tag::Block}, {"details", Tag::Block},  {"summary", Tag::Block},
        {"dialog", Tag::Block},     {"dl", Tag::Block},       {"dt", Tag::Block},
        {"dd", Tag::Block},         {"table", Tag::Block},    {"caption", Tag::Block},
        {"thead", Tag::Block},      {"tbody", Tag::Block},    {"tfoot", Tag::Block},
        {"tr", Tag::Block},         {"hr", Tag::Block},       {"form", Tag::Block},
        {"fieldset", Tag::Block},   {"legend", Tag::Block},   {"html", Tag::Block},
        {"body", Tag::Block},       {"head", Tag::Block},     {"textarea", Tag::Block},
        {"select", Tag::Block},     {"option", Tag::Block},   {"frameset", Tag::Block},
    };
    for (const auto &[tagName, tag] : tags) {
        if (n == QLatin1StringView(tagName))
            return {tag};
    }
    return {};
}

class Reader
{
public:
    Reader(const QString &html, Writer &writer)
        : m_begin(html.constData())
        , m_end(html.constData() + html.size())
        , m_writer(writer)
    {}

    void run();

private:
    const QChar *markup(const QChar *p);
    const QChar *entity(const QChar *p);
    // Past the attributes and the '>' of a tag, or nullptr when the text ends inside it.
    const QChar *skipAttributes(const QChar *p) const;
    // Past the end tag of a dropped element, or the end of the text.
    const QChar *skipRawText(const QChar *p, QStringView name) const;
    const QChar *find(const QChar *p, QChar c) const;
    void text(char32_t c);
    void tag(const TagInfo &info, bool end);

    const QChar *const m_begin;
    const QChar *const m_end;
    Writer &m_writer;
    int m_pre = 0;
    bool m_afterPre = false; // the newline right after <pre> is not part of its text
};

void Reader::run()
{
    const QChar *p = m_begin;
    while (p < m_end && !m_writer.full()) {
        const QChar c = *p;
        if (c == QLatin1Char('<')) {
            p = markup(p);
        } else if (c == QLatin1Char('&')) {
            p = entity(p);
        } else if (c == QLatin1Char('\r')) {
            // A line ends in CR LF, LF or CR.
            if (p + 1 == m_end || p[1] != QLatin1Char('\n'))
                text('\n');
            ++p;
        } else if (c.isHighSurrogate() && p + 1 < m_end && p[1].isLowSurrogate()) {
            text(QChar::surrogateToUcs4(c, p[1]));
            p += 2;
        } else {
            text(c.unicode());
            ++p;
        }
    }
}

const QChar *Reader::find(const QChar *p, QChar c) const
{
    while (p < m_end && *p != c)
        ++p;
    return p;
}

void Reader::text(char32_t c)
{
    const bool afterPre = std::exchange(m_afterPre, false);
    if (c == '\r' || c == '\n') {
        if (m_pre == 0)
            m_writer.wordBreak();
        else if (!afterPre)
            m_writer.lineBreak();
        return;
    }
    if (c == '\f' || c == ' ' || c == '\t') {
        m_writer.wordBreak();
        return;
    }
    c = shownCharacter(c);
    if (c == ' ')
        m_writer.wordBreak();
    else if (c != 0)
        m_writer.text(c);
}

const QChar *Reader::entity(const QChar *p)
{
    const QChar *q = p + 1;
    if (q < m_end && *q == QLatin1Char('#')) {
        const QChar *r = q + 1;
        const bool hex = r < m_end && (*r == QLatin1Char('x') || *r == QLatin1Char('X'));
        if (hex)
            ++r;
        const QChar *digits = r;
        char32_t value = 0;
        for (; r < m_end; ++r) {
            const char16_t u = r->unicode();
            int digit;
            if (u >= '0' && u <= '9')
                digit = u - '0';
            else if (hex && u >= 'a' && u <= 'f')
                digit = u - 'a' + 10;
            else if (hex && u >= 'A' && u <= 'F')
                digit = u - 'A' + 10;
            else
                break;
            value = std::min<char32_t>(value * (hex ? 16 : 10) + char32_t(digit), 0x110000);
        }
        if (r == digits) {
            text('&');
            return q;
        }
        if (r < m_end && *r == QLatin1Char(';'))
            ++r;
        if (value >= 0x80 && value < 0xa0)
            value = Windows1252[value - 0x80] ? Windows1252[value - 0x80] : 0xfffd;
        else if (value == 0 || value > 0x10ffff)
            value = 0xfffd;
        text(value);
        return r;
    }
    const QChar *r = q;
    while (r < m_end && r - q <= LongestEntityName && isAsciiAlnum(*r))
        ++r;
    if (r < m_end && *r == QLatin1Char(';')) {
        if (const char32_t code = namedEntity(QStringView(q, r))) {
            text(code);
            return r + 1;
        }
    }
    // Without the semicolon browsers still read the older names, those of Latin-1, as the
    // longest one that begins the text: "&copy2024", "&nbsp".
    for (const QChar *n = std::min(r, q + LongestEntityName); n - q >= 2; --n) {
        const char32_t code = namedEntity(QStringView(q, n));
        if (code && code < 0x100 && code != '\'') {
            text(code);
            return n;
        }
    }
    text('&');
    return q;
}

const QChar *Reader::skipAttributes(const QChar *p) const
{
    while (true) {
        while (p < m_end && isHtmlSpace(*p))
            ++p;
        if (p >= m_end)
            return nullptr;
        if (*p == QLatin1Char('>'))
            return p + 1;
        if (*p == QLatin1Char('/')) {
            ++p;
            continue;
        }
        // A name, its first character whatever it is.
        ++p;
        while (p < m_end && !isHtmlSpace(*p) && *p != QLatin1Char('/') && *p != QLatin1Char('>') &&
               *p != QLatin1Char('='))
            ++p;
        while (p < m_end && isHtmlSpace(*p))
            ++p;
        if (p >= m_end || *p != QLatin1Char('='))
            continue;
        ++p;
        while (p < m_end && isHtmlSpace(*p))
            ++p;
        if (p < m_end && (*p == QLatin1Char('"') || *p == QLatin1Char('\''))) {
            p = find(p + 1, *p);
            if (p >= m_end)
                return nullptr;
            ++p;
        } else {
            while (p < m_end && !isHtmlSpace(*p) && *p != QLatin1Char('>'))
                ++p;
        }
    }
}

const QChar *Reader::skipRawText(const QChar *p, QStringView name) const
{
    for (p = find(p, QLatin1Char('<')); p < m_end; p = find(p + 1, QLatin1Char('<'))) {
        const QChar *n = p + 2;
        if (n + name.size() > m_end || p[1] != QLatin1Char('/') ||
            QStringView(n, name.size()).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const QChar *after = n + name.size();
        if (after < m_end && !isHtmlSpace(*after) && *after != QLatin1Char('/') &&
            *after != QLatin1Char('>'))
            continue;
        const QChar *rest = skipAttributes(after);
        return rest ? rest : m_end;
    }
    return m_end;
}

const QChar *Reader::markup(const QChar *p)
{
    const QChar *q = p + 1;
    if (q >= m_end) {
        text('<');
        return q;
    }
    if (*q == QLatin1Char('!')) {
        if (m_end - q >= 3 && q[1] == QLatin1Char('-') && q[2] == QLatin1Char('-')) {
            const QChar *c = q + 3;
            // "<!-->" and "<!--->" are whole comments.
            if (c < m_end && *c == QLatin1Char('>'))
                return c + 1;
            if (m_end - c >= 2 && c[0] == QLatin1Char('-') && c[1] == QLatin1Char('>'))
                return c + 2;
            for (; c + 2 < m_end; ++c) {
                if (c[0] == QLatin1Char('-') && c[1] == QLatin1Char('-') &&
                    c[2] == QLatin1Char('>'))
                    return c + 3;
            }
            return m_end;
        }
        const QChar *close = find(q, QLatin1Char('>'));
        return close < m_end ? close + 1 : m_end;
    }
    if (*q == QLatin1Char('?')) {
        const QChar *close = find(q, QLatin1Char('>'));
        return close < m_end ? close + 1 : m_end;
    }
    const bool end = *q == QLatin1Char('/');
    const QChar *name = end ? q + 1 : q;
    if (name >= m_end || !isAsciiLetter(*name)) {
        if (!end) {
            text('<');
            return q;
        }
        if (name >= m_end) {
            text('<');
            text('/');
            return name;
        }
        // "</>" is nothing, "</" and anything else a comment up to the next '>'.
        const QChar *close = find(name, QLatin1Char('>'));
        return close < m_end ? close + 1 : m_end;
    }
    const QChar *r = name;
    while (r < m_end && !isHtmlSpace(*r) && *r != QLatin1Char('/') && *r != QLatin1Char('>'))
        ++r;
    const QStringView tagName(name, r);
    const QChar *rest = skipAttributes(r);
    if (!rest)
        return m_end; // a tag the text ends in is no tag
    const TagInfo info = classify(tagName);
    if (!end && info.tag == Tag::Dropped)
        return skipRawText(rest, tagName);
    tag(info, end);
    return rest;
}

void Reader::tag(const TagInfo &info, bool end)
{
    m_afterPre = false;
    switch (info.tag) {
    case Tag::Other:
    case Tag::Dropped:
        break;
    case Tag::Break: // "</br>" is read as "<br>"
        m_writer.lineBreak();
        break;
    case Tag::Block:
        m_writer.blockBreak();
        break;
    case Tag::Heading:
        m_writer.heading(end ? 0 : info.level);
        break;
    case Tag::List:
    case Tag::OrderedList:
        if (end)
            m_writer.listEnd();
        else
            m_writer.listStart(info.tag == Tag::OrderedList);
        break;
    case Tag::Item:
        m_writer.itemBreak();
        break;
    case Tag::Cell:
        m_writer.wordBreak();
        break;
    case Tag::Pre:
        m_writer.blockBreak();
        if (!end) {
            m_pre = std::min(m_pre + 1, 1 << 30);
            m_afterPre = true;
        } else if (m_pre > 0) {
            --m_pre;
        }
        break;
    case Tag::Bold:
    case Tag::Italic:
    case Tag::Underline:
        m_writer.format(Format(int(info.tag) - int(Tag::Bold)), !end);
        break;
    }
}

} // namespace

QString kvSafeServerHtml(const QString &html, bool *cut)
{
    Writer writer(html.size());
    Reader(html, writer).run();
    QString kept = writer.finish();
    if (cut)
        *cut = writer.cut();
    return kept;
}

QString kvServerLine(const QString &value)
{
    QString line;
    line.reserve(std::min(value.size(), kvServerLineMaxLength) + 1);
    ClusterMarks marks;
    for (qsizetype i = 0; i < value.size() && line.size() <= kvServerLineMaxLength; ++i) {
        char32_t c = value.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < value.size() && value.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(value.at(i), value.at(i + 1));
            ++i;
        }
        c = isDirectionControl(c) ? 0 : shownCharacter(c);
        if (c == 0 || !marks.allows(c))
            continue;
        marks.add(c);
        line += QString::fromUcs4(&c, 1);
    }
    if (line.size() > kvServerLineMaxLength) {
        // Cut before the last character, whole: it may be half a pair.
        line.truncate(kvServerLineMaxLength - 1);
        if (line.back().isHighSurrogate())
            line.chop(1);
        line += QChar(0x2026);
    }
    return line;
}
