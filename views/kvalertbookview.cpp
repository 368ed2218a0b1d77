#include "views/kvalertbookview.h"

#include "library/kvimportrecords.h"
#include "library/kvtablemodel.h"
#include "views/kvalertbookproxymodel.h"
#include "views/kvmileagelogview.h"
#include "views/kvremoverecordsmessagebox.h"

#include <QAbstractProxyModel>
#include <QAction>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QMimeData>

kvAlertBookView::kvAlertBookView(QWidget *parent)
    : kvDataView(parent)
{
    setAlternatingRowColors(true);
    setSortingEnabled(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setDragEnabled(false);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setShowGrid(false);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->hide();
    resizeColumnsToContents();
    m_deleteAction = new QAction(tr("Delete selected record(s)"), this);
    connect(m_deleteAction, &QAction::triggered, this, &kvAlertBookView::removeRecords);
    m_recordActions = {m_deleteAction};
}

kvAlertBookProxyModel *kvAlertBookView::proxyModel() const
{
    placeRows();
    return qobject_cast<kvAlertBookProxyModel *>(model());
}

void kvAlertBookView::placeRows() const
{
    if (auto *proxy = qobject_cast<kvAlertBookProxyModel *>(model()))
        proxy->placeRows();
}

void kvAlertBookView::showEvent(QShowEvent *event)
{
    // Before the table lays out its rows.
    placeRows();
    kvDataView::showEvent(event);
}

QList<QAction *> kvAlertBookView::recordActions()
{
    m_deleteAction->setEnabled(false);
    placeRows();
    if (model() && model()->rowCount() > 0)
        m_deleteAction->setEnabled(currentIndex().isValid());
    return m_recordActions;
}

bool kvAlertBookView::refusedWhileImporting()
{
    // A running import numbers its alerts on from those it found, and holds the file's write
    // lock until it ends.
    const auto *proxy = qobject_cast<QAbstractProxyModel *>(model());
    if (!proxy || !kvImportRecords::isImportingInto(proxy->sourceModel()))
        return false;
    kvMileagelogView::tellImportRunning(this);
    return true;
}

void kvAlertBookView::removeRecords()
{
    if (refusedWhileImporting())
        return;
    // The alerts as the user confirms them: the box runs the event loop, and a reload may give
    // their ids to other alerts meanwhile.
    const QList<kvRowIdentity> confirmed = selectedRecords();
    const QPointer<kvAlertBookView> self(this);
    if (!kvRemoveRecordsMessageBox::confirm(this) || !self)
        return;
    kvTableModel::waitForWrites();
    // An import may have started while the box was open.
    if (refusedWhileImporting())
        return;
    emit widgetBecameInactive(nullptr);
    if (removeFromTable(confirmed, {}))
        emit recordsRemoved();
}

void kvAlertBookView::contextMenuEvent(QContextMenuEvent *event)
{
    if (!model() || model()->rowCount() == 0)
        return;
    // Not on this stack as the view's child: what the menu's loop runs must not be able to
    // delete it twice.
    QPointer<QMenu> menu = new QMenu(this);
    menu->addAction(m_deleteAction);
    menu->exec(event->globalPos());
    if (menu)
        menu->deleteLater();
}

QString kvAlertBookView::dragText() const
{
    QString text;
    if (!model())
        return text;
    const QList<int> rows = selectedRows();
    for (int row : rows)
        text += model()->data(model()->index(row, 0)).toString() + QLatin1Char(':');
    return text;
}

void kvAlertBookView::mouseMoveEvent(QMouseEvent *event)
{
    if (!dragDistanceReached(event))
        return;
    const QString text = dragText();
    if (text.isEmpty())
        return;
    auto *drag = new QDrag(this);
    auto *mime = new QMimeData;
    mime->setText(text);
    drag->setMimeData(mime);
    const QPointer<QDrag> ran(drag);
    drag->exec(Qt::MoveAction);
    if (ran)
        drag->deleteLater();
}
