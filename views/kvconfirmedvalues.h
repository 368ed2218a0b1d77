#pragma once
// Values the user confirmed with a dialog's OK that the library refused only because it was held
// (another program at the file, or the window's own import): they count as the user's edits. A
// stop signal that ends the dialog stores them as it saves the other edits, waiting alike, or
// names them as it ends without them.
#include <QSqlError>
#include <QStringList>

#include <functional>

struct kvConfirmedValues
{
    // Writes them into the library of the default connection; false with the reason otherwise.
    std::function<bool(QSqlError *error)> store;
    // Each value as a line of standard error names it.
    QStringList lines;

    bool isEmpty() const { return !store; }
};
