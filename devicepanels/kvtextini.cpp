#include "devicepanels/kvtextini.h"

#include <QByteArrayView>
#include <QStringDecoder>

namespace {

bool isLineSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isLineSpecial(char c)
{
    return c == '\n' || c == '\r' || c == '"' || c == ';' || c == '=' || c == '\\';
}

// One logical line from pos on: leading blanks and comment lines skipped, a quoted part or an
// escaped line end kept inside. Sets start and length of the line and the position of its first
// "=" outside quotes (-1 without); false at the end of the text.
bool nextLine(QByteArrayView data, qsizetype &pos, qsizetype &start, qsizetype &length,
              qsizetype &equals)
{
    const qsizetype size = data.size();
    bool inQuotes = false;
    equals = -1;
    start = pos;
    while (start < size && isLineSpace(data[start]))
        ++start;

    qsizetype i = start;
    while (i < size) {
        const char c = data[i];
        if (!isLineSpecial(c)) {
            ++i;
            continue;
        }
        ++i;
        if (c == '=') {
            if (!inQuotes && equals == -1)
                equals = i - 1;
        } else if (c == '\n' || c == '\r') {
            if (i == start + 1) {
                ++start;
            } else if (!inQuotes) {
                --i;
                break;
            }
        } else if (c == '\\') {
            // The escaped character, and a whole "\r\n" or "\n\r" after it, stays in the line.
            if (i < size) {
                const char escaped = data[i++];
                if (i < size) {
                    const char next = data[i];
                    if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n'))
                        ++i;
                }
            }
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else { // ';'
            if (i == start + 1) {
                while (i < size && data[i] != '\n' && data[i] != '\r')
                    ++i;
                while (i < size && isLineSpace(data[i]))
                    ++i;
                start = i;
            } else if (!inQuotes) {
                --i;
                break;
            }
        }
    }
    pos = i;
    length = i - start;
    return length > 0;
}

// A section or key name: "\" is "/", "%XX" and "%UXXXX" are hexadecimal character codes (read
// as QString::toUShort reads them); anything else is itself.
void appendName(QByteArrayView name, QString &out)
{
    const QString decoded = QString::fromUtf8(name);
    const qsizetype size = decoded.size();
    out.reserve(out.size() + size);
    qsizetype i = 0;
    while (i < size) {
        const QChar c = decoded.at(i);
        if (c == u'\\') {
            out += u'/';
            ++i;
            continue;
        }
        if (c != u'%' || i == size - 1) {
            out += c;
            ++i;
            continue;
        }
        qsizetype first = i + 1;
        qsizetype digits = 2;
        if (decoded.at(first) == u'U') {
            ++first;
            digits = 4;
        }
        bool ok = false;
        const ushort code = first + digits <= size
                                ? QStringView(decoded).sliced(first, digits).toUShort(&ok, 16)
                                : 0;
        if (!ok) {
            out += u'%';
            ++i;
            continue;
        }
        out += QChar(code);
        i = first + digits;
    }
}

void chopTrailingBlanks(QString &text, qsizetype limit)
{
    qsizetype n = text.size();
    while (n > limit && (text.at(n - 1) == u' ' || text.at(n - 1) == u'\t'))
        --n;
    text.truncate(n);
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

char simpleEscape(char c)
{
    switch (c) {
    case 'a':
        return '\a';
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    case 'v':
        return '\v';
    case '"':
    case '?':
    case '\'':
    case '\\':
        return c;
    default:
        return 0;
    }
}

// The text of a value: quotes removed, escapes applied, outer blanks dropped. A comma outside
// quotes makes the value a list, which reads as the empty text. UTF-8 is decoded with one
// decoder across the whole value, so a sequence split by an escape still joins, and one cut off
// at the end is dropped: this is what QSettings gives.
QString valueText(QByteArrayView str)
{
    enum class State { SkipBlanks, Normal, Hex, Octal };
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text;
    bool isList = false;
    bool inQuotes = false;
    bool quoted = false; // the current element had a quote
    char16_t code = 0;
    qsizetype chopLimit = 0;
    qsizetype i = 0;
    const qsizetype size = str.size();
    State state = State::SkipBlanks;

    // Each pass of the loop either consumes input or changes state towards Normal, which
    // consumes; the text ends in one of the returns below.
    for (;;) {
        switch (state) {
        case State::SkipBlanks:
            while (i < size && (str[i] == ' ' || str[i] == '\t'))
                ++i;
            state = State::Normal;
            break;
        case State::Hex:
        case State::Octal: {
            const int digit = i < size ? hexDigit(str[i]) : -1;
            const bool more = state == State::Hex ? digit >= 0 : (digit >= 0 && digit < 8);
            if (more) {
                code = char16_t(state == State::Hex ? (code << 4) + digit : (code << 3) + digit);
                ++i;
                break;
            }
            text += QChar(code);
            if (i >= size)
                return isList ? QString() : text;
            state = State::Normal;
            break;
        }
        case State::Normal: {
            chopLimit = text.size();
            bool restart = false;
            while (i < size && !restart) {
                const char c = str[i];
                if (c == '\\') {
                    ++i;
                    if (i >= size)
                        return isList ? QString() : text;
                    const char escaped = str[i++];
                    if (const char simple = simpleEscape(escaped)) {
                        text += QLatin1Char(simple);
                        restart = true;
                    } else if (escaped == 'x') {
                        code = 0;
                        if (i >= size)
                            return isList ? QString() : text;
                        if (hexDigit(str[i]) >= 0) {
                            state = State::Hex;
                            restart = true;
                        } else {
                            chopLimit = text.size();
                        }
                    } else if (escaped >= '0' && escaped <= '7') {
                        code = char16_t(escaped - '0');
                        state = State::Octal;
                        restart = true;
                    } else {
                        // A line end after "\" continues the value; any other character is
                        // dropped with its "\".
                        if ((escaped == '\n' || escaped == '\r') && i < size) {
                            const char next = str[i];
                            if ((next == '\n' || next == '\r') && next != escaped)
                                ++i;
                        }
                        chopLimit = text.size();
                    }
                } else if (c == '"') {
                    ++i;
                    quoted = true;
                    inQuotes = !inQuotes;
                    if (!inQuotes) {
                        state = State::SkipBlanks;
                        restart = true;
                    }
                } else if (c == ',' && !inQuotes) {
                    if (!quoted)
                        chopTrailingBlanks(text, chopLimit);
                    isList = true;
                    text.clear();
                    quoted = false;
                    ++i;
                    state = State::SkipBlanks;
                    restart = true;
                } else {
                    qsizetype j = i + 1;
                    while (j < size && str[j] != '\\' && str[j] != '"' && str[j] != ',')
                        ++j;
                    text += utf8(str.sliced(i, j - i));
                    i = j;
                }
            }
            if (restart)
                break;
            if (!quoted)
                chopTrailingBlanks(text, chopLimit);
            return isList ? QString() : text;
        }
        }
    }
}

// Leading and trailing "/" dropped, doubled ones made single.
QString normalizedKey(const QString &key)
{
    QString out;
    out.reserve(key.size());
    for (const QChar c : key) {
        if (c == u'/' && (out.isEmpty() || out.endsWith(u'/')))
            continue;
        out += c;
    }
    if (out.endsWith(u'/'))
        out.chop(1);
    return out;
}

} // namespace

kvTextIni kvTextIni::fromBytes(const QByteArray &bytes)
{
    const QByteArrayView data(bytes);

    // First the lines of each section, by section name ("" for the top level, else the name
    // with a "/"), the parts of a section given more than once joined in their order.
    QMap<QString, QByteArray> sections;
    QString current;
    qsizetype currentStart = 0;
    // A UTF-8 byte order mark is passed over when sections are looked for, but stays in the
    // top level's text, as in QSettings: before a first key it keeps the key's leading blanks
    // (the name's decoding drops the mark itself).
    qsizetype pos = data.startsWith("\xef\xbb\xbf") ? 3 : 0;
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype equals = -1;
    const auto closeSection = [&] {
        QByteArray &lines = sections[current];
        if (!lines.isEmpty())
            lines += '\n';
        lines += data.sliced(currentStart, start - currentStart);
    };
    while (nextLine(data, pos, start, length, equals)) {
        const QByteArrayView line = data.sliced(start, length);
        if (!line.startsWith('['))
            continue;
        closeSection();
        qsizetype close = line.indexOf(']');
        if (close < 0)
            close = length;
        const QByteArrayView name = line.sliced(1, close - 1).trimmed();
        current.clear();
        if (name.compare("general", Qt::CaseInsensitive) != 0) {
            if (name.compare("%general", Qt::CaseInsensitive) == 0)
                current = QString::fromLatin1(name.sliced(1));
            else
                appendName(name, current);
            current += u'/';
        }
        currentStart = pos;
    }
    closeSection();

    // Then the keys, section by section in name order; a later one of the same name wins.
    kvTextIni ini;
    for (auto section = sections.cbegin(); section != sections.cend(); ++section) {
        const QByteArrayView text(section.value());
        qsizetype at = 0;
        while (nextLine(text, at, start, length, equals)) {
            if (equals < 0)
                continue;
            QString key = section.key();
            appendName(text.sliced(start, equals - start).trimmed(), key);
            ini.m_values.insert(key,
                                valueText(text.sliced(equals + 1, start + length - equals - 1)));
        }
    }
    for (auto it = ini.m_values.begin(); it != ini.m_values.end(); ++it) {
        if (it.value().startsWith(QLatin1String("@@")))
            it.value().remove(0, 1);
    }
    return ini;
}

QString kvTextIni::value(const QString &key) const
{
    // As QSettings: no value for the empty key, though "/" finds a top-level key "".
    if (key.isEmpty())
        return {};
    return m_values.value(normalizedKey(key));
}

bool kvTextIni::contains(const QString &key) const
{
    return m_values.contains(normalizedKey(key));
}
