#pragma once
// What a device reports it carries: one record per component (its own software, module
// firmware, speed-trap lists, sound set), each with an identifier and a version.
#include <QByteArray>
#include <QList>
#include <QString>
#include <array>
#include <compare>

// Type numbers of the records; a device may report others, which are carried as they come.
enum ComponentType : qint32 {
    ComponentKos = 1,
    ComponentLmFirmware = 2,
    ComponentWen = 3,
    ComponentTu = 4,
    ComponentTrelle = 9,
    ComponentHzd = 10,
    ComponentZrt = 11,
    ComponentSpeedTrapList = 200,
    ComponentSoundSet = 201,
};

class ComponentId
{
public:
    ComponentId() { clear(); }

    void clear() { m_bytes.fill(0); }
    void setByte(quint8 value, int index)
    {
        if (index >= 0 && index < 8)
            m_bytes[size_t(index)] = value;
    }
    quint8 byte(int index) const { return index >= 0 && index < 8 ? m_bytes[size_t(index)] : 0; }
    QString toString() const;

    bool operator==(const ComponentId &other) const = default;

private:
    std::array<quint8, 8> m_bytes;
};

class VersionTriple
{
public:
    VersionTriple() = default;
    VersionTriple(quint8 major, quint8 minor, quint8 build)
        : m_major(major)
        , m_minor(minor)
        , m_build(build)
    {}

    void clear() { m_major = m_minor = m_build = 0; }
    quint8 major() const { return m_major; }
    quint8 minor() const { return m_minor; }
    quint8 build() const { return m_build; }

    // Lexicographic on major, minor, build: "at least" a threshold means not below it.
    auto operator<=>(const VersionTriple &other) const = default;
    bool operator==(const VersionTriple &other) const = default;

private:
    quint8 m_major = 0;
    quint8 m_minor = 0;
    quint8 m_build = 0;
};

class ComponentRecord
{
public:
    ComponentRecord() = default;
    ComponentRecord(qint32 type, quint8 versionMajor, quint8 versionMinor, quint8 versionBuild,
                    quint8 hardwareMajor, quint8 hardwareMinor, quint8 byte9, quint8 byte10,
                    const ComponentId &id);
    // A named speed-trap list entry (type 200).
    ComponentRecord(quint16 listNumberA, quint16 listNumberB, const QByteArray &name);
    // Copies the head (type, the seven bytes, identifier) of another record, not its list naming.
    static ComponentRecord headOf(const ComponentRecord &other);

    qint32 type() const { return m_type; }
    quint8 hardwareMajor() const { return m_hardwareMajor; }
    quint8 hardwareMinor() const { return m_hardwareMinor; }
    quint8 versionMajor() const { return m_versionMajor; }
    quint8 versionMinor() const { return m_versionMinor; }
    quint8 versionBuild() const { return m_versionBuild; }
    quint8 byte9() const { return m_byte9; }
    quint8 byte10() const { return m_byte10; }
    bool isNamed() const { return m_named; }
    quint16 listNumberA() const { return m_listNumberA; }
    quint16 listNumberB() const { return m_listNumberB; }
    QByteArray name() const { return m_name; }

    ComponentId id() const { return m_id; }
    VersionTriple version() const { return {m_versionMajor, m_versionMinor, m_versionBuild}; }
    QString versionText() const;
    QString hardwareText() const;
    int qxRevision() const;
    int lmGeneration() const { return m_versionMajor >= 2 ? 2 : 0; }
    int regionVariant() const;

private:
    qint32 m_type = 0;
    quint8 m_hardwareMajor = 0;
    quint8 m_hardwareMinor = 0;
    quint8 m_versionMajor = 0;
    quint8 m_versionMinor = 0;
    quint8 m_versionBuild = 0;
    quint8 m_byte9 = 0;
    quint8 m_byte10 = 0;
    ComponentId m_id;
    bool m_named = false;
    quint16 m_listNumberA = 0;
    quint16 m_listNumberB = 0;
    QByteArray m_name;
};

using ComponentRecords = QList<ComponentRecord>;
