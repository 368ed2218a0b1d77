#pragma once
// Editable model over one library table that holds every row and writes edits in one
// transaction.
#include <QHash>
#include <QList>
#include <QSqlRecord>
#include <QSqlTableModel>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class kvStoredRows;

// A row as an action found it (a delete confirmed in a box, a drag, a dialog): its key and the
// values that make it that row (kvTableModel::setRowIdentity), as stored and as shown with the
// row's pending edits laid over. Another program may remove a row and store another one under
// its key meanwhile; the action then finds no row that holds this identity.
struct kvRowIdentity
{
    QVariant key;
    bool added = false; // a row added here and not yet stored
    QVariantList stored;
    QVariantList shown;
    int row = -1; // the model's row then, where it is looked for first

    // Whether a stored row whose identifying values, read as the model reads them, are now is
    // this row: they are those stored or shown then.
    bool heldBy(const QVariantList &now) const;
};

class kvTableModel : public QSqlTableModel
{
    Q_OBJECT
public:
    explicit kvTableModel(QObject *parent = nullptr, QSqlDatabase db = QSqlDatabase());
    // A write of this model still out is waited for; its outcome is not shown any more.
    ~kvTableModel() override;

    // Loads the whole table (the SQLite driver reports no row count, so the base class alone
    // would fetch in blocks on demand). Edits not yet submitted stay pending: they are laid over
    // the rows loaded again. An edit whose row the load does not bring (outside the filter, or
    // the load failed) is held, and comes back with a later load or is written by a submit. An
    // edit whose row is gone from the whole table, or no longer holds the values the edit
    // started from (another program changed it, or gave its key to another row), is given up.
    bool select() override;
    // Whether the last load failed: the model shows none of the table's rows then, or those
    // adopted since; nothing may be built on them until a load succeeds.
    bool loadFailed() const { return m_loadFailed; }

    // Edits the last select() had to give up: their rows are no longer in the table as the
    // edits found them (removed, or changed or replaced by another program). The load tells
    // them with editsDroppedAtSave() too.
    int droppedEdits() const { return m_dropped; }

    void setSort(int column, Qt::SortOrder order) override;

    // The fields besides the key whose stored values make a row that row. Another program may
    // change any other field, or give the row another number, and an edit or an action still
    // lands on it; an edit is given up only when its row is gone, holds other values in these
    // fields, or holds another value in a field the edit changes. Without them every stored
    // value counts. numberField (when given) numbers the rows one by one: a new row whose
    // number another row took meanwhile takes one above every number when it is loaded again
    // or stored. For a table whose key is one column; after setTable().
    void setRowIdentity(const QStringList &fields, const QString &numberField = QString());

    // The row's identity now; an empty key when the row is no row of the model.
    kvRowIdentity identity(int row) const;
    // The key's one field; kept through a failed load. Empty for a key of none or several.
    QString keyField() const;
    // The rows that hold these identities now (a row added here under its key, which a
    // kvKeyFollower follows; a stored row under its key whose identifying values are those
    // stored or shown then): RowGone where no row has the key, RowReplaced where another row
    // holds it.
    static constexpr int RowGone = -1;
    static constexpr int RowReplaced = -2;
    QList<int> rowsOf(const QList<kvRowIdentity> &identities) const;
    // Whether the row is the one of this identity now, as rowsOf() finds it.
    bool holds(int row, const kvRowIdentity &identity) const;
    // How the file holds each of these rows now, read on db as the model reads its rows (inside
    // the caller's transaction, so what is read stays so until it ends). Nothing when the file
    // could not be read.
    enum class InFile { Same, Gone, Replaced };
    std::optional<QList<InFile>> inFile(const QList<kvRowIdentity> &identities,
                                        QSqlDatabase db) const;
    // An action on rows held across a box, a dialog or a drag found some of them gone or
    // replaced and left them alone: told as edits given up (editsDroppedAtSave).
    void tellRowsGone(int rows);

    // The caller has inserted a row into the table and committed it: the row holds only the
    // given integers (NULL in its other fields), and `column` of every row now holds the row's
    // 1-based place in the model's order, the new row being at `row`. Brings the model to what
    // select() would load then, without reading the table again: the new row is announced as
    // inserted and the changed numbers as changed. False, with nothing changed, when that
    // cannot be known here (edits pending, a filter, another order, numbers that were not all
    // integers, rows not read in one pass); the caller then selects.
    bool adoptInsertedRow(int row, const QHash<int, qlonglong> &integers, int column);

    // The caller has removed these rows (model rows) from the table and committed it. Brings the
    // model to them gone without reading the table again (a reload of a large table holds the
    // window for a while), announced as a reset. False, with nothing changed, when that cannot
    // be done here (edits pending, rows not read in one pass); the caller then selects.
    bool adoptRemovedRows(std::vector<int> rows);

    // Every row's value of column as data() gives it, taken as an integer (toLongLong()); read
    // from the rows of the last load, without a model index per cell, where that is the same.
    std::vector<qlonglong> integers(int column) const;

    // The rows of the last load, read in one pass, while data() gives exactly their values in
    // the same rows: no edit pending and the model's query still over them. Null otherwise;
    // valid until the model changes.
    const kvStoredRows *storedRows() const;

    // Runs work on a thread of its own, with a connection of its own to this model's file, in
    // one transaction: committed when work returns true, rolled back otherwise. The model
    // already shows what the write brings (the caller adopted it). When the write fails, the
    // model loads the table again, its pending edits laid over the rows as they are in the
    // file (an edit made meanwhile on a row the adopted insert renumbered is matched with the
    // number the row had before), and failed (which tells the user) runs in this thread from the
    // event loop, or from tellFailedWrites() if that comes first; not when context is gone. One
    // write at a time: an earlier one is waited for first.
    // When it is written, adopt (when given) runs in the gate itself as it takes the outcome,
    // before its caller reads the model again: what the file made of the rows adopted that the
    // model does not show yet (the key a new row took) is laid on the model there. Then
    // succeeded (when given) runs in this thread from the event loop, unless context is gone.
    void writeInBackground(std::function<bool(QSqlDatabase)> work, QObject *context,
                           std::function<void()> failed, std::function<void()> succeeded = {},
                           std::function<void()> adopt = {});
    // The stored row under key from is under key to in the file (a write of the caller's put it
    // there): the row, its pending edits and whoever follows its key (newRowKeyChanged) go on
    // with that key. Nothing changes when no stored row has key from.
    void moveStoredKey(qlonglong from, qlonglong to);
    // The gate: waits for the background write, if one is out, and takes its outcome as
    // writeInBackground says. Whatever writes to the library or reads it again passes here
    // first, so nothing interleaves with that write and nothing reads the file before it.
    // Runs no event loop: a failure is told later.
    static void waitForWrites();
    // The gate, and a failed write told now instead of later (before the library closes).
    static void tellFailedWrites();
    // Whether a background write is out (or its outcome not yet taken).
    static bool writePending();

    // 1 when the loaded rows hold, in the column, integers that rise strictly from row to row
    // and are each exactly a double: then ordering rows by the column's numbers is ordering
    // them by row. -1 when they fall strictly instead (the reverse order of rows); 0 when
    // neither or unknown (edits pending, rows not read in one pass).
    int numberRunByRow(int column) const;

    // The base class's index() asks for the row and column counts through two more virtual
    // calls; a proxy's sort asks for two indexes per comparison.
    QModelIndex index(int row, int column,
                      const QModelIndex &parent = QModelIndex()) const override;

    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // Titles are kept across loads, also one that had to describe the table again.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    void revertRow(int row) override;

    // Writes the pending edits of every model (all on one connection) in one transaction:
    // committed when every edit was written, rolled back otherwise. After a failure nothing is
    // written and every edit of every model stays pending, so a later submit writes them all;
    // after success each model that had edits loads its table again. An update or removal is
    // written only onto the row it was made on: the stored row, read as the model reads it,
    // must still hold the identifying values the edit started from and, for an update, the
    // values of the fields it changes. An edit whose row is gone or replaced by another program
    // (which may reuse a removed row's key), or whose field another program changed, cannot be
    // written: the others are, and the model tells with editsDroppedAtSave(). A new row whose
    // key or number another program took meanwhile is stored under a free one. Texts are
    // written as typed, a leading byte-order mark included. After a failure the model whose write
    // failed holds its error.
    static bool submitAllOf(const QList<kvTableModel *> &models);

    // Whether the row is one inserted here and not yet written: its key is not its own until it
    // is stored (a reload after an import may give it another).
    bool isNewRow(int row) const;
    // Whether a row inserted here and not yet written has this key (another program may have
    // stored a row under the same key meanwhile).
    bool isNewKey(const QVariant &key) const;

    // One edit not yet written, as the user would name it: the row's key and number (as stored
    // when the edit began; a new row's own) and, for a change, the fields it changes.
    struct PendingChange
    {
        enum Kind { Added, Changed, Removed };
        Kind kind = Changed;
        QVariant key;
        QVariant number; // the field setRowIdentity() numbers rows by; invalid without one
        QStringList fields;
    };
    // Every edit waiting to be written, also those held through a failed load.
    QList<PendingChange> pendingChanges() const;

Q_SIGNALS:
    // The model is about to take its pending edits, to write them or to lay them over the rows
    // loaded again: a view hands over the text of an open cell editor now (connected directly).
    void aboutToTakeEdits();
    // A save or a load gave up edits whose rows were gone from the table (or no longer the
    // rows the edits were made on); sent once the model shows what was saved or loaded. Also
    // sent by tellRowsGone().
    void editsDroppedAtSave(int edits);
    // A row added here took another key than the one it had: another program took its key,
    // seen by a load or by the save that stored the row. The old key may name another
    // program's row now; whoever holds the user's row by its key goes on with the new one
    // (kvKeyFollower). Sent once the model shows the row under its new key.
    void newRowKeyChanged(const QVariant &from, const QVariant &to);

public Q_SLOTS:
    // submitAllOf() for this model alone. Needs a transaction of its own: inside one the caller
    // already holds it writes nothing and fails.
    bool submitAll();

private:
    struct PendingEdit
    {
        enum Kind { Insert, Update, Delete };
        Kind kind = Update;
        QSqlRecord stored; // every stored value of the row when the edit began (update, delete)
        QSqlRecord values; // the row, its fields to write marked generated (insert, update)
    };
    // The numbers adoptInsertedRow() replaced in its column, by row of the model before it.
    struct Renumbering
    {
        int row = -1;
        int column = -1;
        std::vector<qlonglong> before;
    };

    // With renumbered, the edits of rows an adopted insert renumbered start from the numbers
    // the rows had before it.
    QList<PendingEdit> pendingEdits(const Renumbering *renumbered = nullptr) const;
    // The row's values as loaded, not as edited.
    QSqlRecord storedValues(int row) const;
    bool load(const QList<PendingEdit> &carried);
    // Describes the table to the base class again when a failed load left it without columns;
    // false, with the file's error as the model's, when that fails too.
    bool describeTable();
    // The load after a failed background write: the file is as it was before the write.
    void loadAsBeforeWrite();
    // After the base class's select(): reads the rows in one pass into compact storage. Where
    // that cannot be done here (not SQLite, the read failed) the driver's query stays.
    void readStored();
    void apply(const QList<PendingEdit> &carried);
    // Counts in gone the updates that found no row as they started from, and the removals
    // that did not either while another row holds the key.
    // Counts in gone the edits whose rows were not found; adds to moved the new rows stored
    // under another key.
    bool write(const QList<PendingEdit> &edits, int &gone,
               QList<std::pair<QVariant, QVariant>> &moved);
    QString keyText(int row) const;
    QString keyTextOf(const QSqlRecord &stored) const;
    // The model's row of each key (as keyText gives it).
    QHash<QString, int> rowsByKey() const;
    // The identifying columns among the fields of a row (every one but the key's without
    // setRowIdentity()).
    QList<int> identityColumns(const QSqlRecord &fields) const;
    // Whether now (the row as read now) still holds the row the edit began on.
    bool stillHolds(const QSqlRecord &now, const PendingEdit &edit) const;

    // Rows that may hold a pending edit (a superset: each is checked when the edits are read).
    std::set<int> m_touched;
    // Edits whose rows are not loaded now.
    QList<PendingEdit> m_held;
    int m_dropped = 0;
    // New rows the last load put under another key, told when it ends.
    QList<std::pair<QVariant, QVariant>> m_movedKeys;
    // What the last adoptInsertedRow() changed, and what the background write still out
    // changes in the file.
    Renumbering m_adopted;
    Renumbering m_unwritten;
    // The rows of the last load when they were read into compact storage, and the result of
    // the query over them.
    std::shared_ptr<kvStoredRows> m_stored;
    const void *m_storedResult = nullptr;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QStringList m_identityFields;
    QString m_numberField;
    // The key's one field, as the last load found it.
    QString m_keyField;
    bool m_loadFailed = false;
    // Horizontal header titles by section and role, as set.
    QHash<int, QHash<int, QVariant>> m_headers;
};

// Follows the keys of the rows a model adds while it lives: a key held across a save, a load or
// a modal loop (a confirmation, a dialog, a drag) names the same row afterwards through
// keyNow(), even when another program took it meanwhile.
class kvKeyFollower
{
public:
    explicit kvKeyFollower(const kvTableModel *model);
    ~kvKeyFollower();
    kvKeyFollower(const kvKeyFollower &) = delete;
    kvKeyFollower &operator=(const kvKeyFollower &) = delete;

    QVariant keyNow(const QVariant &key) const;
    qlonglong keyNow(qlonglong key) const { return keyNow(QVariant(key)).toLongLong(); }

private:
    QMetaObject::Connection m_connection;
    QList<std::pair<QVariant, QVariant>> m_moved; // in the order they came
};
