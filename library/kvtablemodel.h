#pragma once
// Editable model over one library table that holds every row and writes edits in one
// transaction.
#include <QSqlTableModel>

class kvTableModel : public QSqlTableModel
{
    Q_OBJECT
public:
    explicit kvTableModel(QObject *parent = nullptr, QSqlDatabase db = QSqlDatabase());

    // Loads the whole table (the SQLite driver reports no row count, so the base class alone
    // would fetch in blocks on demand).
    bool select() override;

public Q_SLOTS:
    // Writes the pending edits in one transaction: committed when every edit was written,
    // rolled back (nothing written, edits kept in the model) otherwise. Inside a transaction
    // the caller already holds, the edits join it.
    bool submitAll();
};
