#pragma once
// The known-devices registry: which devices the application has met and which library belongs
// to each, kept in the application settings as the array "Devices".
#include <QList>
#include <QVariant>

class kvDeviceEntry
{
public:
    int type = 0; // 0 LM unit, 1 Trelle unit, 2 ZRT key (3, no device kind, is never stored)
    QVariant identifier;
    QVariant driver;
    QVariant carbrand;
    QVariant cartype;
    QVariant carlicense;
    QVariant database;
};

QList<kvDeviceEntry> readDevices();
// Rewrites the array with these entries.
void writeDevices(const QList<kvDeviceEntry> &devices);
bool hasDevice(const QVariant &identifier);
// The library of the first entry with that identifier; the empty text when there is none.
QVariant databaseOfDevice(const QVariant &identifier);
// Remove the first entry with that identifier / library path.
void removeDeviceByIdentifier(const QVariant &identifier);
void removeDeviceByDatabase(const QVariant &database);
// Records that the device's library is database: replaces the device's former entry and the
// entry that claimed the same library. Ignored for an empty identifier or path, or type 3.
void registerDevice(int type, const QVariant &identifier, const QVariant &database,
                    const QVariant &driver, const QVariant &carbrand, const QVariant &cartype,
                    const QVariant &carlicense);
