#pragma once
// What window tests of trip edits share: finding a trip in a view by its id, typing into one of
// its cells, another program on the same library file, and a USB key log of one trip.
#include "support/logrecordbuilder.h"

#include <QByteArray>
#include <QModelIndex>
#include <QString>
#include <QTime>

class QAbstractItemView;

namespace kvtest {

// The proxy index of a record in a view, by the record's id; invalid when it is not shown.
QModelIndex shownIndex(const QAbstractItemView *view, int id, int column);
// The cell's text as shown, "<not shown>" when the record is not.
QString shown(const QAbstractItemView *view, int id, int column);
// What a cell editor commits when the user typed text.
bool type(QAbstractItemView *view, int id, int column, const QString &text);

// One trip on 5 March 2026 (after the trips of the window tests' libraries), at the time given
// (09:15 unless given), as the USB key writes it.
QByteArray oneTripKeyLog(QTime end = QTime(9, 15));
// That log written to path; path, or empty when it could not be written.
QString writeOneTripKeyLog(const QString &path);
// A log written to path; path, or empty when it could not be written.
QString writeKeyLog(const QString &path, const QByteArray &log);

// Another program on the same library file, with a connection of its own.
class OtherProgram
{
public:
    explicit OtherProgram(const QString &path);
    ~OtherProgram();
    OtherProgram(const OtherProgram &) = delete;
    OtherProgram &operator=(const OtherProgram &) = delete;

    bool exec(const QString &statement);
    // One stored value, "<no row>" when the table has no row of that id.
    QString value(const QString &table, int id, const QString &column);
};

} // namespace kvtest
