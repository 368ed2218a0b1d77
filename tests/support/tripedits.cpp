/*
 * Helps window tests of trip edits: finds a record's row in a view by matching an id against the
 * first column of the proxy's source model, reads or sets one cell of that row, writes USB key
 * logs to files, and opens a second SQLite connection on the library file as another program.
 * shown() and type() both go through shownIndex(), so a record the view does not show reads as a
 * marker string and takes no edit.
 */
#include "support/tripedits.h"

#include "support/logrecordbuilder.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace kvtest {

namespace {
const QString OtherConnection = QStringLiteral("other program");
}

QModelIndex shownIndex(const QAbstractItemView *view, int id, int column)
{
    // The view's model must be a proxy; ids come from column 0 of its source model, so sorting or
    // filtering in the view does not hide the match.
    const auto *proxy = qobject_cast<const QAbstractProxyModel *>(view->model());
    for (int r = 0; r < proxy->rowCount(); ++r) {
        const QModelIndex source = proxy->mapToSource(proxy->index(r, 0));
        if (proxy->sourceModel()->data(source).toInt() == id)
            return proxy->index(r, column);
    }
    return QModelIndex();
}

QString shown(const QAbstractItemView *view, int id, int column)
{
    const QModelIndex index = shownIndex(view, id, column);
    // A marker rather than an empty string keeps a hidden record apart from an empty cell.
    return index.isValid() ? index.data().toString() : QStringLiteral("<not shown>");
}

bool type(QAbstractItemView *view, int id, int column, const QString &text)
{
    const QModelIndex index = shownIndex(view, id, column);
    // Goes through the proxy's setData with the edit role, the same path a committed cell editor
    // takes.
    return index.isValid() && view->model()->setData(index, text, Qt::EditRole);
}

QByteArray oneTripKeyLog(QTime end)
{
    return milFile({milRecord({.type = TripSummaryType,
                               .dateWord = dateWord(2026, 3, 5),
                               .timeWord = timeWord(end.hour(), end.minute(), end.second()),
                               .latitude = 85260000,
                               .longitude = 111060000,
                               .odometer = 1234,
                               .duration = 1800,
                               .tripTypeCode = 1})});
}

QString writeOneTripKeyLog(const QString &path)
{
    return writeKeyLog(path, oneTripKeyLog());
}

QString writeKeyLog(const QString &path, const QByteArray &log)
{
    QFile file(path);
    // A short write counts as a failure, the same as a failed open.
    if (!file.open(QIODevice::WriteOnly) || file.write(log) != log.size())
        return QString();
    return path;
}

OtherProgram::OtherProgram(const QString &path)
{
    // A connection of its own name keeps these queries apart from the default connection the code
    // under test uses; the destructor closes and removes it by that name.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), OtherConnection);
    db.setDatabaseName(path);
    db.open();
}

OtherProgram::~OtherProgram()
{
    QSqlDatabase::database(OtherConnection).close();
    QSqlDatabase::removeDatabase(OtherConnection);
}

bool OtherProgram::exec(const QString &statement)
{
    QSqlQuery query(QSqlDatabase::database(OtherConnection));
    return query.exec(statement);
}

QString OtherProgram::value(const QString &table, int id, const QString &column)
{
    QSqlQuery query(QSqlDatabase::database(OtherConnection));
    // A failed query and a missing row give the same marker.
    if (!query.exec(QStringLiteral("SELECT %1 FROM %2 WHERE id = %3").arg(column, table).arg(id)) ||
        !query.next())
        return QStringLiteral("<no row>");
    return query.value(0).toString();
}

} // namespace kvtest
