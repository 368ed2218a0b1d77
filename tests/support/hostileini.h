#pragma once
// INI values that QSettings would turn into other types: what a hostile update server can put
// into a catalogue, as rows of a QtTest data function.

namespace kvtest {

// Adds the columns "value" (QByteArray, as written in the INI text) and "text" (QString, what it
// must read as when values stay text), and one row for each value plain, quoted and as an
// element of a list (which reads as the empty text): "@Variant(...)" of a QVariantList nested
// 40,000 deep (14 bytes a level, so a catalogue of about 560 KB; read through QDataStream it
// recurses once per level), of a GUI type (QBitmap, QImage) and of a QString that holds a
// version, "@ByteArray", "@Rect", "@Size", "@Point" and "@Invalid()".
void addHostileIniRows();

} // namespace kvtest
