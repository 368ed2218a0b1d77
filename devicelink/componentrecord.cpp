/*
 * Holds one component's record and renders its version, hardware and derived codes as text. One
 * constructor keeps version, hardware, byte9, byte10 and an id; the other makes a named speed-trap
 * list that keeps two list numbers and at most two name bytes. Each text and code method first
 * chooses by the record's type.
 */
#include "devicelink/componentrecord.h"

#include <QStringList>

// Dotted decimal of the id bytes: bytes 1, 2, 3 give "1.2.3", and no bytes give an empty string.
QString ComponentId::toString() const
{
    QStringList parts;
    for (quint8 b : m_bytes)
        parts << QString::number(b);
    return parts.join(QLatin1Char('.'));
}

ComponentRecord::ComponentRecord(qint32 type, quint8 versionMajor, quint8 versionMinor,
                                 quint8 versionBuild, quint8 hardwareMajor, quint8 hardwareMinor,
                                 quint8 byte9, quint8 byte10, const ComponentId &id)
    : m_type(type)
    , m_hardwareMajor(hardwareMajor)
    , m_hardwareMinor(hardwareMinor)
    , m_versionMajor(versionMajor)
    , m_versionMinor(versionMinor)
    , m_versionBuild(versionBuild)
    , m_byte9(byte9)
    , m_byte10(byte10)
    , m_id(id)
{}

ComponentRecord::ComponentRecord(quint16 listNumberA, quint16 listNumberB, const QByteArray &name)
    : m_type(ComponentSpeedTrapList)
    , m_named(true)
    , m_listNumberA(listNumberA)
    , m_listNumberB(listNumberB)
    , m_name(name.left(2))
{}

ComponentRecord ComponentRecord::headOf(const ComponentRecord &other)
{
    // Only the first constructor's fields are passed, so the list numbers, name and named flag are
    // not carried over.
    return ComponentRecord(other.m_type, other.m_versionMajor, other.m_versionMinor,
                           other.m_versionBuild, other.m_hardwareMajor, other.m_hardwareMinor,
                           other.m_byte9, other.m_byte10, other.m_id);
}

QString ComponentRecord::versionText() const
{
    if (m_type == ComponentSpeedTrapList) {
        if (m_named) {
            // Named list: the name up to its first NUL, then list number A, "v" and B, so "DE", 12
            // and 3 give "DE12v3".
            const int zero = m_name.indexOf('\0');
            const QByteArray name = zero < 0 ? m_name : m_name.left(zero);
            // One multi-argument arg(): a name holding "%1" must not be filled in again.
            return QStringLiteral("%1%2v%3").arg(QString::fromLatin1(name),
                                                 QString::number(m_listNumberA),
                                                 QString::number(m_listNumberB));
        }
        QString letters;
        // Unnamed list: the three version bytes read as Latin-1 letters, then "20" with
        // hardwareMajor in two digits, then "v" and hardwareMinor; 'A', 'B', 'C', 5 and 2 give
        // "ABC2005v2".
        letters += QChar(QLatin1Char(char(m_versionMajor)));
        letters += QChar(QLatin1Char(char(m_versionMinor)));
        letters += QChar(QLatin1Char(char(m_versionBuild)));
        return letters + QStringLiteral("20%1").arg(m_hardwareMajor, 2, 10, QLatin1Char('0')) +
               QStringLiteral("v%1").arg(m_hardwareMinor);
    }
    // The build is padded to two digits: 1, 4, 7 give "1.4.07".
    return QStringLiteral("%1.%2.%3")
        .arg(m_versionMajor)
        .arg(m_versionMinor)
        .arg(m_versionBuild, 2, 10, QLatin1Char('0'));
}

QString ComponentRecord::hardwareText() const
{
    if (m_type == ComponentSpeedTrapList)
        return {};
    return QStringLiteral("%1.%2").arg(m_hardwareMajor).arg(m_hardwareMinor);
}

// Kos only. Codes 6, 7 and 8 map to 1, 2 and 3, taken first from the low nibble of byte10, then
// from hardwareMajor. Failing both, a major version other than 1 gives 4, and minor 0–1 gives 1,
// 2–4 gives 2, 6 gives 3, and 5 or anything above 6 gives 4. Example: byte10 0x27 gives 2.
int ComponentRecord::qxRevision() const
{
    if (m_type != ComponentKos)
        return 0;
    auto revisionOf = [](int code) {
        switch (code) {
        case 6:
            return 1;
        case 7:
            return 2;
        case 8:
            return 3;
        default:
            return 0;
        }
    };
    if (const int r = revisionOf(m_byte10 & 0x0F))
        return r;
    if (const int r = revisionOf(m_hardwareMajor))
        return r;
    if (m_versionMajor != 1)
        return 4;
    switch (m_versionMinor) {
    case 0:
    case 1:
        return 1;
    case 2:
    case 3:
    case 4:
        return 2;
    case 6:
        return 3;
    default:
        return 4;
    }
}

int ComponentRecord::regionVariant() const
{
    // Kos and Zrt read bits 0x10, 0x20 and 0x40 of byte10: all three give 0, else 0x10 gives 3,
    // 0x20 without 0x40 gives 1, 0x40 gives 3, and none gives 2. Example: 0x60 gives 3.
    if (m_type == ComponentKos || m_type == ComponentZrt) {
        const bool b10 = m_byte10 & 0x10;
        const bool b20 = m_byte10 & 0x20;
        const bool b40 = m_byte10 & 0x40;
        if (b10 && b20 && b40)
            return 0;
        if (b10)
            return 3;
        if (b20 && !b40)
            return 1;
        if (b40)
            return 3;
        return 2;
    }
    // Trelle: byte10 0 gives 0, 1 gives 1, any other value 2; every other type gives 3.
    if (m_type == ComponentTrelle) {
        if (m_byte10 == 0)
            return 0;
        if (m_byte10 == 1)
            return 1;
        return 2;
    }
    return 3;
}
