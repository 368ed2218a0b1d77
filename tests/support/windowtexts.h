/*
 * Holds the exact wording of the window's messages as inline constants, so every test file that
 * includes this header shares one definition of each. QString equality matches only character for
 * character, line breaks included, so a message reworded in the window must be reworded here too.
 */
#pragma once
// What the window says in its boxes, as the user reads it, for the window tests to compare.
#include <QString>

namespace kvtest {

inline const QString LibraryBusy =
    QStringLiteral("Another program is using the library; try again.");
// Refuses adding or deleting records while an import runs; the next text refuses a further import
// for the same reason.
inline const QString ImportRunning =
    QStringLiteral("Records cannot be added or deleted now. Please wait until the running import "
                   "has finished and try again.");
inline const QString ImportRefused =
    QStringLiteral("The mileage log file could not be imported now. Please wait until the "
                   "running import has finished and try again.");
inline const QString DeleteConfirmation =
    QStringLiteral("Are you sure you want to permanently delete the selected record(s)?");
inline const QString EditsNotKept =
    QStringLiteral("Some of your changes could not be kept: the records they belong to were "
                   "changed or removed by another program.");
inline const QString EditsNotSaved =
    QStringLiteral("Your changes to the database could not be saved.");
inline const QString InsertFailed =
    QStringLiteral("The new record could not be added to the library.");
inline const QString InsertAnchorGone =
    QStringLiteral("The new record was not added: the record it was to be placed next to was "
                   "changed or removed by another program.");
inline const QString FileNotImported = QStringLiteral("The mileage log file was not imported.");
inline const QString ImportWriting =
    QStringLiteral("The running import is writing to the library; try again when it has "
                   "finished.");

// These texts concern a connected device and whether its log data belongs to the open database.
inline const QString OpenKeysLibrary = QStringLiteral(
    "Would you like to open the corresponding database for the current Korvane device?");
inline const QString LibraryMismatch =
    QStringLiteral("The Log data of this Korvane device does not belong to the current database.");
// The blank line between the two sentences is part of the text and must match as well.
inline const QString CloseDuringImport =
    QStringLiteral("Log data is still being imported into this database.\n\nIf you close the "
                   "database now, the import stops and none of its log data is added.");
inline const QString CannotCloseDuringImport =
    QStringLiteral("The database cannot be closed now: your changes to it cannot be saved while "
                   "another program is using it. The import goes on.");
inline const QString NewLibraryDeviceGone =
    QStringLiteral("The new database was not created: the Korvane device it was meant for is no "
                   "longer connected.");

} // namespace kvtest
