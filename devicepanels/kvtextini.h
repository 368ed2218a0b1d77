#pragma once
// INI text from outside (the update server's version catalogue, the "services" file) read the
// way QSettings reads its INI format, except that every value stays text.
//
// QSettings turns a value written as "@Variant(...)", "@ByteArray(...)", "@Rect(...)" and the
// like into another type, the first through QDataStream, which overflows the stack on a deeply
// nested list and builds GUI objects from the bytes. Here such a value reads as exactly what
// it says. Only "@@", the escape QSettings writes for a text that starts with "@", is undone:
// "@@x" reads as "@x".
//
// Everything else matches what QSettings::value(key).toString(), contains(key) and allKeys()
// give for the same text:
// - a UTF-8 byte order mark is skipped (but a top-level key right after it keeps its leading
//   blanks); "\n", "\r" and "\r\n" end lines; leading blanks of a line are dropped; ";" starts a
//   comment at the start of a line and ends the line outside quotes elsewhere; a line without "="
//   is ignored;
// - "[name]" starts a section and its keys read as "name/key"; "[General]" (any case) is the
//   top level and "[%General]" the section "General"; sections of the same name are one;
// - in section and key names "\" reads as "/" and "%XX" and "%UXXXX" are hexadecimal escapes;
//   keys are trimmed, and a key given twice keeps its last value (sections taken in the order
//   of their names, as QSettings does once it has read them all);
// - in a value, quotes ("..." anywhere in it) are removed, C escapes (\n, \t, \x41, \101, ...)
//   applied and a "\" before a line end continues it; leading blanks are dropped, and trailing
//   ones unless the value was quoted; UTF-8 is decoded as QSettings does (U+FFFD for a bad
//   sequence, one split by an escape joined, one cut off at the end dropped);
// - a comma outside quotes makes the value a list, and a list reads as the empty text (the
//   key is still there);
// - a key looked up loses its leading, trailing and doubled "/", so a key stored with such
//   slashes (the top-level "/x") is listed by allKeys() but never found; value("") is empty.
//
// Reading takes two passes over the text (sections, then keys) with a fixed amount of state:
// no recursion, time linear in the text (and logarithmic in the number of keys), memory a small
// multiple of its size. The caller bounds the size.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

class kvTextIni
{
public:
    kvTextIni() = default;

    static kvTextIni fromBytes(const QByteArray &bytes);

    // "section/key", or "key" for the top level. The empty text when absent.
    QString value(const QString &key) const;
    bool contains(const QString &key) const;
    // Every key as stored, sorted.
    QStringList allKeys() const { return m_values.keys(); }

private:
    QMap<QString, QString> m_values;
};
