#pragma once
// Decides which updates a device is offered: maps each component to a module of the version
// catalogue, compares versions and region variants, and follows the catalogue's redirects for
// older hardware and older software to the section that applies. The device update dialog
// runs it once when the catalogue arrives and shows the result.
#include "devicelink/componentrecord.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class kvTextIni;

// One offered update.
struct kvUpdateEntry
{
    QString title;
    QString notesUrl;
    QString packageUrl;
};

class kvUpdateCatalogue
{
public:
    // Redirect chains longer than this (or returning to a section already visited) are a
    // faulty catalogue: nothing is offered for that component.
    static constexpr int MaxRedirects = 16;

    // For the user's region: "%1" becomes updateBaseUrl(true) and the region answers of the
    // application settings choose the wanted region variant. A null catalogue (empty reply)
    // offers nothing.
    explicit kvUpdateCatalogue(const kvTextIni *catalogue);
    kvUpdateCatalogue(const kvTextIni *catalogue, const QString &regionBaseUrl, int regionMask);

    // Module id of the catalogue for a component, or the empty text when it has none.
    static QString updateComponentKey(const ComponentRecord &record);
    // The region variant the region answers ask for: 1 for "nl", 0 for "uk", else 2.
    static int wantedRegionVariant(int regionMask);

    // The section that applies to the component after the hardware and software redirects:
    // exactly the keys "title", "notes", "path" and "license".
    QMap<QString, QString> resolveUpdateSection(const QString &section,
                                                const ComponentRecord &record) const;
    // Records the component's update when it needs one and its section has a title.
    void evaluateDeviceUpdate(const ComponentRecord &record, const QString &moduleId);
    // Evaluates every component of the device's list, in list order.
    void evaluate(const QList<ComponentRecord> &components);

    QList<kvUpdateEntry> entries() const { return m_entries; }
    QStringList releaseNotesUrls() const { return m_releaseNotesUrls; }
    QStringList licenseUrls() const { return m_licenseUrls; }
    // One per entry: the licence URL's file name, or the empty text without a licence.
    QStringList licenseNames() const { return m_licenseNames; }

private:
    QMap<QString, QString> resolve(const QString &section, const ComponentRecord &record,
                                   QStringList &visited) const;
    QString text(const QString &section, const char *key) const;
    bool has(const QString &section, const char *key) const;
    QString expand(const QString &urlTemplate) const;

    const kvTextIni *m_catalogue = nullptr;
    QString m_regionBaseUrl;
    int m_regionMask = 0;
    QList<kvUpdateEntry> m_entries;
    QStringList m_releaseNotesUrls;
    QStringList m_licenseUrls;
    QStringList m_licenseNames;
};
