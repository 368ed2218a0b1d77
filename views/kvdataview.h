#pragma once
// Table view both record views derive from: the signals the main window listens to (removed
// records, cell editors opening and closing), columns widened after fitting, and the record
// actions each view offers in the Records menu and its context menu.
#include <QAbstractItemDelegate>
#include <QHash>
#include <QList>
#include <QPoint>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTableView>
#include <functional>

class QAction;
class kvTableModel;
struct kvRowIdentity;

class kvDataView : public QTableView
{
    Q_OBJECT
public:
    explicit kvDataView(QWidget *parent = nullptr);
    using QTableView::edit;

    // The view's record actions, their enabled state brought up to date.
    virtual QList<QAction *> recordActions() = 0;

    // Distinct proxy rows of the selected cells, a row counted at its first cell.
    QList<int> selectedRows() const;

    // Hands the text of an open cell editor to the model and closes the editor, as leaving
    // the cell does; a reload of the model would drop it otherwise. Runs whenever the table
    // model under the view is about to save or load again.
    void commitOpenEditor();

    void setModel(QAbstractItemModel *model) override;

    // The table model under the view's proxy, when it is one.
    virtual kvTableModel *tableModel() const;

    // Hides these columns now and whenever the model's columns come back: a load that failed
    // leaves the model without columns, and the header forgets then which it hid, how wide each
    // was and which one it sorts by. The view looks as before the failure again, and the hidden
    // columns never show. A view set up before its model has columns gets them hidden, and its
    // sort order, when they first come.
    void setHiddenColumns(const QList<int> &columns);

signals:
    void recordsRemoved();
    void signalSelectionChanged(int, int);
    void signalSelectionChanged(int);
    void signalSelectionChanged();
    void widgetBecameActive(QWidget *editor);
    void widgetBecameInactive(QWidget *editor);
    void widgetBecameInactive();
    void signalColumnResized(int column, int oldWidth, int newWidth);

public slots:
    // Fits the columns to their contents, then widens every column by 30 pixels.
    void resizeColumnsToContents();
    // The same, when the view is next shown (a page not shown yet need not measure its rows).
    void resizeColumnsToContentsWhenShown();
    void columnResized(int column, int oldWidth, int newWidth);

protected slots:
    // The item delegates are shared by every record view, so each view hears of every cell
    // editor: a view takes up only its own.
    void commitData(QWidget *editor) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    // Whether the left button is held and the mouse moved far enough from the press to drag.
    bool dragDistanceReached(const QMouseEvent *event) const;

    // Source rows of the selection, highest first (removing them in this order never shifts a
    // row still to be removed, also when one of them is a pending insert).
    QList<int> selectedSourceRowsDescending() const;
    // The selected records as the user sees them, to act on once a box has closed
    // (kvTableModel::rowsOf finds them again).
    QList<kvRowIdentity> selectedRecords() const;
    // Deletes these records (the user confirmed them as they were then) from the library at once,
    // together with whatever alsoRemove does with their ids on the same connection, in one
    // transaction, and reloads the table; their edits go with them. A record another program
    // replaced meanwhile (it may reuse a removed record's id) is left alone, and the user hears
    // that it could not be deleted. On a failure nothing is deleted, the rows and their edits
    // stay and the user is told; false then.
    bool removeFromTable(const QList<kvRowIdentity> &records,
                         const std::function<bool(const QVariantList &, QSqlDatabase)> &alsoRemove);
    // Tells the user that the selected records could not be deleted.
    void tellNotRemoved(const QSqlError &error = QSqlError());

private:
    bool ownsEditor(const QWidget *editor) const;
    void columnsCounted(int before, int now);
    void hideColumns();

    QList<int> m_hiddenColumns;
    // The model's columns went with a load that failed.
    bool m_columnsLost = false;
    // The width of each column the user or a fit gave it last, by column.
    QHash<int, int> m_widths;
    int m_sortSection = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;

    bool m_fitColumnsWhenShown = false;
    QPoint m_pressPosition;
    QMetaObject::Connection m_editsTaken;
};
