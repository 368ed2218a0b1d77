#pragma once
// INI values that QSettings would turn into other types: what a hostile update server can put
// into a catalogue. Each comes plain, quoted and as an element of a list, with the text it must
// read as when values stay text.
#include <QByteArray>
#include <QList>
#include <QString>

namespace kvtest {

struct HostileIniValue
{
    QByteArray name;
    QByteArray ini;
    QString text; // a list reads as the empty text
};

// "@Variant(...)" of a QVariantList nested depth deep, escaped as QSettings writes it (14 bytes
// a level): read through QDataStream it recurses once per level.
QByteArray deepVariantList(int depth);
QString deepVariantListText(int depth);

// The deep list 40,000 levels deep (a catalogue of about 560 KB), a GUI type (QBitmap, QImage),
// a QString that holds a version, "@ByteArray", "@Rect", "@Size", "@Point" and "@Invalid()".
QList<HostileIniValue> hostileIniValues();

} // namespace kvtest
