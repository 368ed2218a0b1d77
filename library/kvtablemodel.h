#pragma once
// Editable model over one library table that holds every row and writes edits in one
// transaction.
#include <QList>
#include <QSqlRecord>
#include <QSqlTableModel>

#include <set>

class kvTableModel : public QSqlTableModel
{
    Q_OBJECT
public:
    explicit kvTableModel(QObject *parent = nullptr, QSqlDatabase db = QSqlDatabase());

    // Loads the whole table (the SQLite driver reports no row count, so the base class alone
    // would fetch in blocks on demand). Edits not yet submitted stay pending: they are laid over
    // the rows loaded again. An edit whose row the load does not bring (outside the filter, or
    // the load failed) is held, and comes back with a later load or is written by a submit.
    bool select() override;

    // Edits the last select() had to give up: their rows are no longer in the table.
    int droppedEdits() const { return m_dropped; }

    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    void revertRow(int row) override;

    // Writes the pending edits of every model (all on one connection) in one transaction:
    // committed when every edit was written, rolled back otherwise. After a failure nothing is
    // written and every edit of every model stays pending, so a later submit writes them all;
    // after success each model that had edits loads its table again.
    static bool submitAllOf(const QList<kvTableModel *> &models);

public Q_SLOTS:
    // submitAllOf() for this model alone. Needs a transaction of its own: inside one the caller
    // already holds it writes nothing and fails.
    bool submitAll();

private:
    struct PendingEdit
    {
        enum Kind { Insert, Update, Delete };
        Kind kind = Update;
        QSqlRecord key;    // the stored key of the row (update, delete)
        QSqlRecord values; // the row, its fields to write marked generated (insert, update)
    };

    QList<PendingEdit> pendingEdits() const;
    bool load(const QList<PendingEdit> &carried);
    void apply(const QList<PendingEdit> &carried);
    bool write(const QList<PendingEdit> &edits);
    QString keyText(int row) const;

    // Rows that may hold a pending edit (a superset: each is checked when the edits are read).
    std::set<int> m_touched;
    // Edits whose rows are not loaded now.
    QList<PendingEdit> m_held;
    int m_dropped = 0;
};
