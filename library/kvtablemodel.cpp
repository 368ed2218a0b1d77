#include "library/kvtablemodel.h"

kvTableModel::kvTableModel(QObject *parent, QSqlDatabase db)
    : QSqlTableModel(parent, db)
{}

bool kvTableModel::select()
{
    const bool ok = QSqlTableModel::select();
    if (ok) {
        while (canFetchMore(QModelIndex()))
            fetchMore(QModelIndex());
    }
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
