// kvTextIni against QSettings' own INI reading: every key of allKeys(), its value as text and
// contains() must agree, and a few lookups of names that are not keys as stored.
//
// QSettings turns a value starting with "@" into other types (through QDataStream, which may
// crash), so it never sees one: each "@" of the input becomes a letter the input lacks, and
// that letter, read back as "@", must give kvTextIni's text ("@@" at a value's start reads
// as "@" in both). Inputs where an escape (\x40, \100) could make a value start with "@" are
// only read by kvTextIni, as are the rare ones that leave no free letter.
#include "devicepanels/kvtextini.h"

#include <QDir>
#include <QSet>
#include <QSettings>
#include <QTemporaryFile>

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

// Letters that are nothing special anywhere in INI text: no hex digit, no "x" of "0x", no "U"
// of "%U", no letter of "general", no escape letter of a value.
constexpr char StandIns[] = "hijkmopqswyzHIJKMOPQSWYZTV";

int digitValue(char c, int base)
{
    int v = -1;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    return v < base ? v : -1;
}

// Every character a "\x.." or "\ooo" escape of a value or a "%.." or "%U...." escape of a name
// could stand for, wherever such a sequence starts (more than the reader takes as escapes).
QSet<char16_t> escapedCharacters(const QByteArray &body)
{
    QSet<char16_t> codes;
    for (qsizetype i = 0; i + 1 < body.size(); ++i) {
        if (body[i] != '\\')
            continue;
        const bool hex = body[i + 1] == 'x';
        const int base = hex ? 16 : 8;
        qsizetype j = hex ? i + 2 : i + 1;
        if (j >= body.size() || digitValue(body[j], base) < 0)
            continue;
        char16_t code = 0;
        for (; j < body.size() && digitValue(body[j], base) >= 0; ++j)
            code = char16_t(code * base + digitValue(body[j], base));
        codes.insert(code);
    }
    const QString text = QString::fromUtf8(body);
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'%')
            continue;
        for (const qsizetype digits : {2, 4}) {
            const qsizetype first = digits == 4 ? i + 2 : i + 1;
            bool ok = false;
            const ushort code = first + digits <= text.size()
                                    ? QStringView(text).sliced(first, digits).toUShort(&ok, 16)
                                    : 0;
            if (ok)
                codes.insert(code);
        }
    }
    return codes;
}

[[noreturn]] void differ(const char *what, const QString &key, const QString &mine,
                         const QString &theirs)
{
    std::fprintf(stderr,
                 "kvTextIni and QSettings differ: %s of key \"%s\": \"%s\" against \"%s\"\n", what,
                 qPrintable(key), qPrintable(mine), qPrintable(theirs));
    __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const kvTextIni ini = kvTextIni::fromBytes(body);
    const QStringList keys = ini.allKeys();

    const QSet<char16_t> escaped = escapedCharacters(body);
    if (escaped.contains(u'@'))
        return 0;
    QByteArray reference = body;
    QChar stand = u'@';
    if (body.contains('@')) {
        stand = QChar();
        for (const char c : StandIns) {
            if (c && !body.contains(c) && !escaped.contains(char16_t(c))) {
                stand = QLatin1Char(c);
                break;
            }
        }
        if (stand.isNull())
            return 0;
        reference.replace('@', stand.toLatin1());
    }

    // Never a name QSettings has seen: it keeps what it read of a file by its name.
    static quint64 run = 0;
    QTemporaryFile file(QDir::tempPath() +
                        QStringLiteral("/fuzz-textini-%1-XXXXXX.ini").arg(++run));
    if (!file.open() || file.write(reference) != reference.size() || !file.flush())
        return 0;
    const QSettings settings(file.fileName(), QSettings::IniFormat);
    // allKeys() first: QSettings reads a section only when a lookup needs it, and the lookup
    // of a key with "/" inside may pick another section than the one that holds it.
    QStringList theirKeys = settings.allKeys();
    const auto back = [stand](QString text) { return text.replace(stand, u'@'); };
    for (QString &key : theirKeys)
        key = back(key);
    theirKeys.sort(); // in the order of "@", not of its stand-in
    if (keys != theirKeys)
        differ("allKeys", QString(), keys.join(u'|'), theirKeys.join(u'|'));

    QStringList probes = keys;
    probes << QString() << QStringLiteral("/") << QStringLiteral("a") << QStringLiteral("a/b")
           << QStringLiteral("/a//b/");
    for (const QString &key : std::as_const(probes)) {
        const QString theirKey = QString(key).replace(u'@', stand);
        const bool theirContains = settings.contains(theirKey);
        if (ini.contains(key) != theirContains)
            differ("contains", key, QString::number(ini.contains(key)),
                   QString::number(theirContains));
        QString theirs = key.isEmpty() ? QString() : back(settings.value(theirKey).toString());
        if (theirs.startsWith(QLatin1String("@@")))
            theirs.remove(0, 1);
        if (ini.value(key) != theirs)
            differ("value", key, ini.value(key), theirs);
    }
    return 0;
}
