#include "library/kvtablemodel.h"

#include <QSignalBlocker>

kvTableModel::kvTableModel(QObject *parent, QSqlDatabase db)
    : QSqlTableModel(parent, db)
{}

bool kvTableModel::select()
{
    // One reset for the whole load: views and proxies see one change, not an insert per block
    // of rows (the query model's reset calls nest).
    beginResetModel();
    const bool ok = QSqlTableModel::select();
    if (ok) {
        const QSignalBlocker quiet(this);
        while (canFetchMore(QModelIndex()))
            fetchMore(QModelIndex());
    }
    endResetModel();
    return ok;
}

bool kvTableModel::submitAll()
{
    QSqlDatabase db = database();
    if (!db.transaction())
        return QSqlTableModel::submitAll();
    if (QSqlTableModel::submitAll())
        return db.commit();
    db.rollback();
    return false;
}
