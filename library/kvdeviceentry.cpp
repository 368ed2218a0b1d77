/*
 * Keeps the known devices in the application's QSettings as the array "Devices". Every change
 * reads all entries, edits the list in memory and rewrites the whole array. Lookups and removals
 * compare identifiers and library paths by their text form, so a number and its digit string
 * match. registerDevice removes the device's earlier entry and the first entry claiming the same
 * library, then appends the new one.
 */
#include "library/kvdeviceentry.h"

#include <QSettings>

#include <algorithm>

namespace {

const char ArrayKey[] = "Devices";

// The member pointer picks the field to match, identifier or database. Only the first match is
// removed, and the array is rewritten even when nothing matched.
void removeFirst(const QVariant &value, QVariant kvDeviceEntry::*member)
{
    QList<kvDeviceEntry> devices = readDevices();
    const QString text = value.toString();
    for (qsizetype i = 0; i < devices.size(); ++i) {
        if ((devices.at(i).*member).toString() == text) {
            devices.removeAt(i);
            break;
        }
    }
    writeDevices(devices);
}

} // namespace

QList<kvDeviceEntry> readDevices()
{
    QSettings settings;
    QList<kvDeviceEntry> devices;
    // The returned size is 0 when no array is stored yet, which gives an empty list.
    const int size = settings.beginReadArray(QLatin1String(ArrayKey));
    for (int i = 0; i < size; ++i) {
        settings.setArrayIndex(i);
        kvDeviceEntry e;
        e.type = settings.value(QStringLiteral("type")).toInt();
        e.identifier = settings.value(QStringLiteral("identifier"));
        e.database = settings.value(QStringLiteral("database"));
        e.driver = settings.value(QStringLiteral("driver"));
        e.carbrand = settings.value(QStringLiteral("carbrand"));
        e.cartype = settings.value(QStringLiteral("cartype"));
        e.carlicense = settings.value(QStringLiteral("carlicense"));
        devices.append(e);
    }
    settings.endArray();
    return devices;
}

void writeDevices(const QList<kvDeviceEntry> &devices)
{
    QSettings settings;
    // Rows of a former, longer array would otherwise stay in the file beyond the new size.
    settings.remove(QLatin1String(ArrayKey));
    settings.beginWriteArray(QLatin1String(ArrayKey));
    for (int i = 0; i < devices.size(); ++i) {
        const kvDeviceEntry &e = devices.at(i);
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("type"), e.type);
        settings.setValue(QStringLiteral("identifier"), e.identifier);
        settings.setValue(QStringLiteral("database"), e.database);
        settings.setValue(QStringLiteral("driver"), e.driver);
        settings.setValue(QStringLiteral("carbrand"), e.carbrand);
        settings.setValue(QStringLiteral("cartype"), e.cartype);
        settings.setValue(QStringLiteral("carlicense"), e.carlicense);
    }
    settings.endArray();
}

bool hasDevice(const QVariant &identifier)
{
    const QString text = identifier.toString();
    const QList<kvDeviceEntry> devices = readDevices();
    return std::any_of(devices.cbegin(), devices.cend(),
                       [&](const kvDeviceEntry &e) { return e.identifier.toString() == text; });
}

QVariant databaseOfDevice(const QVariant &identifier)
{
    const QString text = identifier.toString();
    for (const kvDeviceEntry &e : readDevices()) {
        if (e.identifier.toString() == text)
            return e.database;
    }
    // A miss returns an empty string variant, not a null QVariant, so a caller's toString() and
    // isEmpty() both treat it as "no library".
    return QString(QLatin1String(""));
}

void removeDeviceByIdentifier(const QVariant &identifier)
{
    removeFirst(identifier, &kvDeviceEntry::identifier);
}

void removeDeviceByDatabase(const QVariant &database)
{
    removeFirst(database, &kvDeviceEntry::database);
}

void registerDevice(int type, const QVariant &identifier, const QVariant &database,
                    const QVariant &driver, const QVariant &carbrand, const QVariant &cartype,
                    const QVariant &carlicense)
{
    // Type 3 is the "no device kind" value, so it is never stored.
    if (identifier.toString().isEmpty() || database.toString().isEmpty() || type == 3)
        return;
    if (hasDevice(identifier))
        removeDeviceByIdentifier(identifier);
    // Each removal rewrites the settings by itself. The list is read again afterwards so both
    // removals are seen before the append.
    removeDeviceByDatabase(database);
    QList<kvDeviceEntry> devices = readDevices();
    kvDeviceEntry e;
    e.type = type;
    e.identifier = identifier;
    e.database = database;
    e.driver = driver;
    e.carbrand = carbrand;
    e.cartype = cartype;
    e.carlicense = carlicense;
    // The new entry goes last, so the most recent registration ends up at the end of the array.
    devices.append(e);
    writeDevices(devices);
}
