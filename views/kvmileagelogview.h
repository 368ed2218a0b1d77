#pragma once
// The trip table: the whole mileage log, or one folder or smart folder of it. Offers the record
// actions Delete, Insert before, Insert after, Get Info and Add record, and starts drags of the
// selected trip ids ("application/x-mileagelog-records": each id followed by ":").
#include "library/kvcollectioninfo.h"
#include "library/kvtablemodel.h"
#include "views/kvdataview.h"

#include <QByteArray>
#include <QList>
#include <QMimeData>
#include <QPointer>
#include <QSqlError>

class QAction;
class QDrag;
class kvMileagelogProxyModel;
class kvProxyFilter;

// The data of a drag the trip view starts: the ids in the drag format, and the trips as the view
// showed them when the drag began, so that a drop files those trips only (another program may
// give one's id to another trip while the drag runs).
class kvTripDragData : public QMimeData
{
    Q_OBJECT
public:
    QList<kvRowIdentity> trips;
};

class kvMileagelogView : public kvDataView
{
    Q_OBJECT
public:
    static constexpr const char *DragMimeType = "application/x-mileagelog-records";

    explicit kvMileagelogView(QAbstractItemModel *sourceModel, QWidget *parent = nullptr);
    // A folder's view: its rows are filtered and sorted when it is first shown or its proxy is
    // first asked for, not when the library opens. While it is not shown, a reload or a
    // renumbering of the trips makes it let go of its rows instead of filtering the whole log
    // again; showing it or asking for its proxy brings it up to date.
    kvMileagelogView(QAbstractItemModel *sourceModel, const kvCollectionInfo &collection,
                     QWidget *parent = nullptr);

    // The proxy with the view's rows in place and up to date.
    kvMileagelogProxyModel *proxyModel() const;
    // Brings a folder's rows into place now; reading or showing them does it too.
    void placeRows() const;
    // The trip table under the view, also while a folder's rows are not in place.
    kvTableModel *tableModel() const override;

    void setCollection(const kvCollectionInfo &collection);
    kvCollectionInfo collection() const { return m_collection; }
    // Reads the folder's filters again (its members changed); a folder whose rows are not in
    // place reads them when it is shown or its rows are asked for.
    void refreshFilter();
    // The folder's trips could not be read (error): tells the user once the event loop runs,
    // and once until a read of them succeeds.
    void tellFolderUnread(const QSqlError &error);
    // Filters in force instead of the folder's (the search); the proxy owns them.
    void setFilters(const QList<kvProxyFilter *> &filters);

    void setInsertDisabled(bool disabled) { m_insertDisabled = disabled; }
    void setRecordActionsDisabled(bool disabled) { m_recordActionsDisabled = disabled; }

    QList<QAction *> recordActions() override;

    // The drag text of the selection ("12:7:30:"); empty when nothing is selected.
    QByteArray dragText() const;
    // The drag the view starts for its selection, not yet executed; null when nothing is
    // selected, or (after telling the user) when the selection holds a trip not yet stored while
    // an import runs: the import may take that trip's id, so the drag would carry another trip.
    // The caller owns it.
    QDrag *createDrag();

    // Tells the user that no trip can be added or taken away until the running import ended.
    static void tellImportRunning(QWidget *parent);
    // Refuses a change of the library (a folder, the vehicle data) while an import writes to it
    // (it holds the file until its end), told with the same box; true when refused.
    static bool refuseWhileAnImportWrites(QWidget *parent);

signals:
    // A trip's type or mileage was changed through this view (the footer's sums change).
    void tripFiguresChanged();
    void recordInserted();
    void recordsUpdated();
    void dragTargetChanged(QWidget *target);
    void dragEnded();
    void dragInProgress();
    // Get Info for a proxy row (the trip information dialog opens from here).
    void getInfoRequested(int row);

public slots:
    void openGetInfo();
    void changeSelectedRow(int row);
    void removeRecords();
    void insertRecordBeforeSelection();
    void insertRecordAfterSelection();
    void addRecord(int sortid);
    void addRecord();

protected:
    void showEvent(QShowEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;

private:
    // Sets the folder's filters as the library holds them now and places the rows; when they
    // cannot be read, the rows stay as they are and a user who sees the folder is told.
    void applyFolderFilters();
    // Gives the proxy its trips again, filtered by the filters it holds; nothing while it
    // holds none (a folder never read), which shows no row.
    void takeRows();
    // A folder's page not shown lets go of its rows before the trips are loaded again,
    // reordered or renumbered: it would filter and sort the whole log for a page nobody sees.
    void letGoOfRowsWhileHidden();
    void insertRecord(bool after);
    void selectSourceRow(int sourceRow);
    void tellInsertFailed(QWidget *parent, const QSqlError &error = QSqlError());
    // The insert found the trip chosen gone or replaced in the file (anchorGone), or failed.
    void tellInsertRefused(QWidget *parent, bool anchorGone, const QSqlError &error = QSqlError());
    // No trip is added or inserted on rows whose load failed (the view shows none, or old ones):
    // the rows are read again, and true, after telling the user, when that fails again.
    bool refusedWhileUnread();
    // While an import writes trips numbered on from this log's, no trip may be added or taken
    // away: true, after telling the user, when one runs.
    bool refusedWhileImporting();
    // Takes these trips (as the user confirmed them) out of the view's folder, in one
    // transaction; false, after telling the user, when that failed.
    bool removeFromFolder(const QList<kvRowIdentity> &trips);

    bool m_recordActionsDisabled = false;
    bool m_insertDisabled = false;
    QAction *m_deleteAction = nullptr;
    QAction *m_insertBeforeAction = nullptr;
    QAction *m_insertAfterAction = nullptr;
    QAction *m_getInfoAction = nullptr;
    QAction *m_addRecordAction = nullptr;
    kvCollectionInfo m_collection;
    // The trip table; a folder's proxy has it as its source only while its rows are in place.
    QPointer<QAbstractItemModel> m_source;
    // The proxy holds filters to show rows by: the folder's as once read, or a search's.
    bool m_hasFilters = false;
    // The folder's filters in the proxy may not be those the library holds now: read again
    // when the folder is shown or its rows are asked for.
    bool m_filtersOutdated = false;
    // A failed read of the folder's trips was told; cleared by the next read that succeeds.
    bool m_unreadTold = false;
    // The last read of the folder's trips failed: showing the folder reads them again.
    bool m_readFailed = false;
    QList<QAction *> m_recordActions;
    kvMileagelogProxyModel *m_proxy = nullptr;
};
