#pragma once
// The lists of the window's left panel (library, device, folders) and their entries. An entry
// of a folder carries the trip view of that folder. The folder list offers a context menu per
// folder and takes trips dragged from a trip view onto a plain folder.
#include <QListWidget>
#include <QListWidgetItem>
#include <QRect>
#include <QSqlDatabase>
#include <QSqlError>

#include <memory>
#include <optional>

class QMenu;
class QMimeData;
class kvCollectionWidgetSelection;
class kvMileagelogView;
class kvTableModel;
struct kvRowIdentity;

class kvCollectionWidgetItem : public QListWidgetItem
{
public:
    explicit kvCollectionWidgetItem(const QString &text, QListWidget *list = nullptr);
    // A folder entry: name, icon and flags from the view's folder.
    explicit kvCollectionWidgetItem(kvMileagelogView *view, QListWidget *list = nullptr);

    // The folder's trip view; null for the library and device entries. Not owned.
    kvMileagelogView *view() const { return m_view; }
    void setView(kvMileagelogView *view) { m_view = view; }

private:
    kvMileagelogView *m_view = nullptr;
};

class kvCollectionWidget : public QListWidget
{
    Q_OBJECT
public:
    static constexpr int EntryHeight = 23;
    static constexpr int ExtraHeight = 20;

    explicit kvCollectionWidget(QWidget *parent = nullptr);

    // Refills the list: one entry per plain folder, then one per smart folder.
    void setFolderViews(const QList<kvMileagelogView *> &views);
    static int heightFor(int entries) { return entries * EntryHeight + ExtraHeight; }

    // Whether a drag from source may land here: only a trip view of this application.
    static bool acceptsSource(const QObject *source);
    // Adds the trips of drag data to a plain folder in one transaction of the default
    // connection, then announces the folder as changed. A dragged trip not yet stored is saved
    // first, with every edit waiting in the trip model (a failure is told). Only the trips as
    // the drag began are filed (drag data of the trip view holds them; of any other kind, the
    // trips the model shows under its ids): a trip gone or replaced under its id meanwhile is
    // passed over, and told as a change not kept. While an import into the folder's trips
    // runs, the drop is refused and told: the import holds the file, and may take a new trip's
    // id. A folder the file no longer holds (another window deleted it) gets nothing, and is
    // announced as gone. False when refused or passed over (the rest is stored), or when a
    // statement failed (nothing stored, nothing announced).
    bool dropRecords(const QMimeData *data, int folderId);
    // What a drag from source over pos (viewport coordinates) does to the drop frame; true when
    // the entry there takes the drop.
    bool dragOver(const QPoint &pos, const QObject *source);
    QListWidgetItem *dropTarget() const { return m_dropTarget; }
    kvCollectionWidgetSelection *dropFrame() const { return m_rubberBand; }

    // The right click at pos (viewport coordinates): selects the entry there as a click would
    // and returns its folder's menu, or null when it has none.
    std::unique_ptr<QMenu> contextMenuAt(const QPoint &pos);
    // The menu of a folder entry; null for any other entry.
    std::unique_ptr<QMenu> contextMenuFor(QListWidgetItem *item);
    QListWidgetItem *contextItem() const { return m_contextItem; }

    // The drag handling the drop frame passes on.
    void handleDragEnter(QDragEnterEvent *event);
    void handleDrop(QDropEvent *event);

Q_SIGNALS:
    void collectionEmptied(int id);
    void removeCollection(int id);
    void removeSmartCollection(int id);
    void collectionChanged(int id);
    // A drop was refused: the file no longer holds the folder (another window deleted it).
    void collectionGone(int id);
    void editSmartCollection(int id);
    void editCollectionName();
    void focusLost();
    void printRequested(int id);
    void exportRequested(int id);

public Q_SLOTS:
    void removeCollection();
    void editCollection();
    void printCollection();
    void exportCollection();
    void clearRubberBand();

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    enum class DropOutcome {
        Stored,
        Refused, // and told
        Failed,  // not told yet
        Gone,    // the folder is no longer in the file; not told yet
    };
    DropOutcome storeDrop(const QMimeData *data, int folderId);
    kvMileagelogView *currentView() const;
    // Saves the trip model's waiting edits when one of the trips is not stored yet.
    DropOutcome storeNewTrips(const QList<int> &recordIds, int folderId, QSqlDatabase db);
    // Whether the library holds the trip; nothing when that could not be read.
    static std::optional<bool> isStoredTrip(int recordId, QSqlDatabase db);
    // The trips a drop names, as the drag began.
    static QList<kvRowIdentity> draggedTrips(const QMimeData *data, const QList<int> &recordIds,
                                             const kvTableModel *trips);
    // The trip table under the folder's view.
    kvTableModel *tripModel(int folderId) const;

    QRect m_rubberBandRect;
    kvCollectionWidgetSelection *m_rubberBand = nullptr;
    QListWidgetItem *m_contextItem = nullptr;
    QListWidgetItem *m_dropTarget = nullptr;
    // Why the last drop could not be stored, when its commit failed.
    QSqlError m_dropError;
    QAction *m_deleteSmartFolderAction = nullptr;
    QAction *m_editFiltersAction = nullptr;
    QAction *m_deleteFolderAction = nullptr;
    QAction *m_editNameAction = nullptr;
    QAction *m_exportFolderAction = nullptr;
    QAction *m_printFolderAction = nullptr;
};
