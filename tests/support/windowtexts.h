#pragma once
// What the window says in its boxes, as the user reads it, for the window tests to compare.
#include <QString>

namespace kvtest {

inline const QString LibraryBusy =
    QStringLiteral("Another program is writing to the library; try again.");
inline const QString ImportRunning =
    QStringLiteral("Records cannot be added or deleted now. Please wait until the running import "
                   "has finished and try again.");
inline const QString ImportRefused =
    QStringLiteral("The mileage log file could not be imported now. Please wait until the "
                   "running import has finished and try again.");
inline const QString DeleteConfirmation =
    QStringLiteral("Are you sure you want to permanently delete the selected record(s)?");
inline const QString EditsNotKept =
    QStringLiteral("Some of your changes could not be kept: the records they belong to are no "
                   "longer in the database.");
inline const QString EditsNotSaved =
    QStringLiteral("Your changes to the database could not be saved.");
inline const QString InsertFailed =
    QStringLiteral("The new record could not be added to the library.");

} // namespace kvtest
