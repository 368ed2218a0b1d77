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
#include <QSet>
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
    // A folder's view: its rows are filtered and sorted when it is first shown or its rows are
    // first asked for, not when the library opens. While it is not shown and nothing uses its
    // rows, a reload or a renumbering of the trips makes it let go of them instead of filtering
    // the whole log again; showing it or asking for its rows brings them up to date.
    kvMileagelogView(QAbstractItemModel *sourceModel, const kvCollectionInfo &collection,
                     QWidget *parent = nullptr);

    // The one way to the page's rows, for everyone who reads them (the page shown, the footer,
    // print, CSV, a drop's count, the search, Get Info, the Records actions): the proxy with the
    // rows in place, the folder read first when its rows are out of date, were never read or
    // could not be read last time. After a read that failed the proxy shows no row, or the
    // folder as read before when no change to it is known since; rowsUnread() tells which reads
    // failed, and the user who sees the page is told once for each failure.
    kvMileagelogProxyModel *proxyModel() const;
    // The last read of the folder's rows failed: what the proxy shows is not known to be the
    // folder's. Asking for the rows again reads again.
    bool rowsUnread() const { return m_rows == Rows::Unread || m_rows == Rows::Unconfirmed; }
    // An action on the rows (print, CSV) was refused because they could not be read: told with
    // the box that tells a failed read, also when that failure was told already.
    void tellRowsRefused();
    // The trip table under the view, also while a folder's rows are not in place.
    kvTableModel *tableModel() const override;

    // Keeps the page's rows while a dialog, box, menu or drag of the page uses them: a page not
    // shown lets go of its rows only when nothing does.
    class RowsInUse
    {
    public:
        explicit RowsInUse(kvMileagelogView *view);
        ~RowsInUse();
        RowsInUse(const RowsInUse &) = delete;
        RowsInUse &operator=(const RowsInUse &) = delete;

    private:
        QPointer<kvMileagelogView> m_view;
    };

    // The folder shown, changed (its members or rules): its rows are read again.
    void setCollection(const kvCollectionInfo &collection);
    kvCollectionInfo collection() const { return m_collection; }
    // Reads the folder's rows again: at once while the page is shown, its rows are used or in
    // place, otherwise when they are next asked for. Until then, and when that read fails, the
    // rows read last stay: no change to them is known.
    void refreshFilter();
    // The search's filters over the page's trips (a trip shows when any of them takes it; none:
    // no search), owned by the view from now. A folder is read again for them and shows the
    // trips of it that they take; when that read fails the page stays as it is.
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
    // Reads the folder's filters from the library and places the rows by them and by the
    // search's filters, when given; false when that read failed.
    bool readFolder(const QList<kvProxyFilter *> &search = {});
    // Brings the rows into place as their state asks; false when a read of them failed.
    bool placeRows();
    // Gives the proxy the trip table again (it filters and sorts it by its filters).
    void takeTrips();
    // A folder's page not shown lets go of its rows before the trips are loaded again,
    // reordered or renumbered: it would filter and sort the whole log for a page nobody sees.
    // Not while anything uses them.
    void letGoOfRowsWhileHidden();
    // Whether the page's rows are seen, used or held by the proxy now: a change to the folder
    // is read at once then, otherwise when the rows are next asked for.
    bool rowsInPlace() const;
    // The folder's rows changed in the library (members added or taken out, other rules): the
    // rows read before are no longer the folder's.
    void rowsOutdated();
    // Tells the user, once the event loop runs, that the folder's trips could not be read; once
    // for each failure unless again.
    void tellFolderUnread(bool again);
    // The user's place on the page (current trip, selection, scroll position), kept by trip id
    // while the trips are loaded again or the page has let go of them, and given back once they
    // are in place again.
    void keepPlace();
    void restorePlace();
    // The trip id of a proxy row; -1 when there is none.
    qlonglong tripIdAt(int proxyRow) const;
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
    // What the proxy holds of the folder's rows. The whole log is always Current.
    enum class Rows {
        Outdated,    // never read, or the folder changed since: read when asked for
        Current,     // the folder as read last, in place
        LetGo,       // the folder as read last; the trips let go of while the page is hidden
        Recheck,     // the folder as read last, to be read again when next asked for
        Unconfirmed, // the read again failed: shows the folder as read before, no change to it
                     // known; read again each time asked for
        Unread,      // a read failed and no rows are known: shows none; read again each time
    };
    Rows m_rows = Rows::Current;
    // The error of the last read that failed, and whether that failure was told.
    QSqlError m_readError;
    bool m_unreadTold = false;
    bool m_tellQueued = false;
    // Dialogs, boxes, menus and drags of the page that use its rows now.
    int m_rowUsers = 0;
    // The user's place while the trips are loaded again or let go of: trip ids, the trip at the
    // top, the horizontal scroll position.
    struct Place
    {
        qlonglong current = -1;
        int currentColumn = 0;
        QSet<qlonglong> selected;
        qlonglong top = -1;
        int horizontal = 0;
        bool kept = false;
    };
    Place m_place;
    QList<QAction *> m_recordActions;
    kvMileagelogProxyModel *m_proxy = nullptr;
};
