/*
 * Decides which catalogue updates a device's components are offered. evaluate maps each component
 * to a module id with updateComponentKey and skips modules without "latest-version".
 * evaluateDeviceUpdate then decides whether an update is needed, and resolve follows the
 * "hwrequired" and "required" redirects to the section that applies, building a four-key map in
 * which "%1" is expanded. Each offered update adds one item to m_entries, m_releaseNotesUrls and
 * m_licenseNames, but to m_licenseUrls only when it has a licence. A null catalogue leaves all
 * four lists empty.
 */
#include "devicepanels/kvupdatecatalogue.h"

#include "devicepanels/kvtextini.h"
#include "devicepanels/updateservices.h"

namespace {

// Has the same four keys as a resolved section, all empty, so evaluateDeviceUpdate sees an empty
// title and offers nothing.
QMap<QString, QString> emptySection()
{
    return {{QStringLiteral("title"), QString()},
            {QStringLiteral("notes"), QString()},
            {QStringLiteral("path"), QString()},
            {QStringLiteral("license"), QString()}};
}

} // namespace

kvUpdateCatalogue::kvUpdateCatalogue(const kvTextIni *catalogue)
    : kvUpdateCatalogue(catalogue, updateBaseUrl(true), currentRegionMask())
{}

kvUpdateCatalogue::kvUpdateCatalogue(const kvTextIni *catalogue, const QString &regionBaseUrl,
                                     int regionMask)
    : m_catalogue(catalogue)
    , m_regionBaseUrl(regionBaseUrl)
    , m_regionMask(regionMask)
{}

// The empty text makes evaluate skip the component. For example, ComponentKos with qxRevision 2
// gives "kos_qx02", while ComponentLmFirmware with lmGeneration 1 gives no key.
QString kvUpdateCatalogue::updateComponentKey(const ComponentRecord &record)
{
    switch (record.type()) {
    case ComponentKos:
        switch (record.qxRevision()) {
        case 1:
            return QStringLiteral("kos_qx01");
        case 2:
            return QStringLiteral("kos_qx02");
        case 3:
            return QStringLiteral("kos_qx03");
        default:
            return {};
        }
    case ComponentLmFirmware:
        if (record.lmGeneration() == 0)
            return QStringLiteral("lm1");
        if (record.lmGeneration() == 2)
            return QStringLiteral("lm3");
        return {};
    case ComponentWen:
        return QStringLiteral("wen");
    case ComponentTu:
        return QStringLiteral("tu");
    case ComponentTrelle:
        return QStringLiteral("trelleos");
    case ComponentHzd:
        return QStringLiteral("hzd");
    case ComponentZrt:
        return QStringLiteral("zrt");
    default:
        return {};
    }
}

// Compares the whole mask, not single bits: 2 gives 1, 7 gives 0, and any other value, such as 3
// or 0, gives 2.
int kvUpdateCatalogue::wantedRegionVariant(int regionMask)
{
    if (regionMask == 2)
        return 1;
    if (regionMask == 7)
        return 0;
    return 2;
}

// kvTextIni normalises the slashes, so a section name ending in "/" still finds the key. A key
// whose value is a list is present here even though text() reads it as empty.
bool kvUpdateCatalogue::has(const QString &section, const char *key) const
{
    return m_catalogue && m_catalogue->contains(section + QLatin1Char('/') + QLatin1String(key));
}

QString kvUpdateCatalogue::text(const QString &section, const char *key) const
{
    if (!m_catalogue)
        return {};
    // An unquoted value with a comma reads as a list, and a list as text is empty.
    return m_catalogue->value(section + QLatin1Char('/') + QLatin1String(key));
}

// This is a plain text replace rather than QString::arg, so every "%1" becomes the base and other
// "%" sequences stay as written. For example, "%1/a.zip" with base B gives "B/a.zip".
QString kvUpdateCatalogue::expand(const QString &urlTemplate) const
{
    return QString(urlTemplate).replace(QLatin1String("%1"), m_regionBaseUrl);
}

QMap<QString, QString> kvUpdateCatalogue::resolveUpdateSection(const QString &section,
                                                               const ComponentRecord &record) const
{
    // A fresh list for each top-level call, so loop detection covers only one component's chain.
    QStringList visited;
    return resolve(section, record, visited);
}

QMap<QString, QString> kvUpdateCatalogue::resolve(const QString &section,
                                                  const ComponentRecord &record,
                                                  QStringList &visited) const
{
    // A missing redirect names no section. Looked up as such, its keys would be the
    // catalogue's top-level ones ("/title" is "title"), so it stands for nothing at all.
    if (section.isEmpty() || !m_catalogue)
        return emptySection();
    // visited holds the start section, so the start plus 16 redirects pass, and the 17th redirect
    // ends here.
    if (visited.contains(section) || visited.size() > MaxRedirects) {
        qWarning("Update catalogue: redirect loop or chain too long at section %s",
                 qPrintable(section));
        return emptySection();
    }
    visited.append(section);

    // The hardware test comes first: when both the hardware and the version are below their
    // requirements, the hardware redirect is taken. A missing redirect key gives an empty section
    // name, which the first test above turns into the empty section.
    if (has(section, "hwrequired") &&
        isBelowRequired(text(section, "hwrequired"), record.hardwareText()))
        return resolve(text(section, "less_than_hardwarerequired"), record, visited);
    if (has(section, "required") &&
        isBelowRequired(text(section, "required"), record.versionText()))
        return resolve(text(section, "less_than_required"), record, visited);

    QMap<QString, QString> map;
    map.insert(QStringLiteral("title"), text(section, "title"));
    map.insert(QStringLiteral("notes"), expand(text(section, "release_notes")));
    map.insert(QStringLiteral("path"), expand(text(section, "path")));
    // Only the licence depends on the key being present; the title is never expanded.
    map.insert(QStringLiteral("license"),
               has(section, "license") ? expand(text(section, "license")) : QString());
    return map;
}

// The region-variant test applies only to ComponentKos, ComponentTrelle and ComponentZrt, while
// the version test applies to every type. Resolution starts at the module's own section.
void kvUpdateCatalogue::evaluateDeviceUpdate(const ComponentRecord &record, const QString &moduleId)
{
    bool needed = false;
    const int type = record.type();
    if (type == ComponentKos || type == ComponentTrelle || type == ComponentZrt)
        needed = record.regionVariant() != wantedRegionVariant(m_regionMask);
    if (versionLess(record.versionText(), text(moduleId, "latest-version")))
        needed = true;
    if (!needed)
        return;

    const QMap<QString, QString> map = resolveUpdateSection(moduleId, record);
    const QString title = map.value(QStringLiteral("title"));
    if (title.isEmpty())
        return;
    m_entries.append(
        {title, map.value(QStringLiteral("notes")), map.value(QStringLiteral("path"))});
    m_releaseNotesUrls.append(map.value(QStringLiteral("notes")));
    const QString license = map.value(QStringLiteral("license"));
    // An empty name keeps m_licenseNames one-to-one with m_entries, while m_licenseUrls skips the
    // entry, so its indices need not match.
    if (license.isEmpty()) {
        m_licenseNames.append(QString());
    } else {
        m_licenseUrls.append(license);
        m_licenseNames.append(urlFileName(license));
    }
}

void kvUpdateCatalogue::evaluate(const QList<ComponentRecord> &components)
{
    if (!m_catalogue)
        return;
    for (const ComponentRecord &record : components) {
        const QString moduleId = updateComponentKey(record);
        if (moduleId.isEmpty() || !has(moduleId, "latest-version"))
            continue;
        evaluateDeviceUpdate(record, moduleId);
    }
}
