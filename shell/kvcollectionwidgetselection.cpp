/*
 * A hidden frame over a folder entry of the list that takes a drag's enter and drop and passes
 * both to the list's handlers, while its own move and leave handling does nothing.
 */
#include "shell/kvcollectionwidgetselection.h"

#include "shell/kvcollectionwidget.h"

#include <QDropEvent>

const QString kvCollectionWidgetSelection::OtherFolderStyle = QStringLiteral(
    "#rubberbandReceiver { border-radius: 4px;border:2px solid #6b9ab4; margin: 2px; }");
const QString kvCollectionWidgetSelection::CurrentFolderStyle = QStringLiteral(
    "#rubberbandReceiver { border-radius: 4px;border:2px solid #666; margin: 2px; }");

kvCollectionWidgetSelection::kvCollectionWidgetSelection(kvCollectionWidget *list)
    : QFrame(list)
    , m_list(list)
{
    hide();
    // Both stylesheets select on this object name, so without it neither border shows.
    setObjectName(QStringLiteral("rubberbandReceiver"));
    setStyleSheet(OtherFolderStyle);
    setMouseTracking(true);
    // Without this the frame, lying on top of the entry, gets no drop events to pass on.
    setAcceptDrops(true);
}

void kvCollectionWidgetSelection::dragEnterEvent(QDragEnterEvent *event)
{
    m_list->handleDragEnter(event);
}

// The frame lies over the entry it marks: moving inside it keeps the list's answer.
void kvCollectionWidgetSelection::dragMoveEvent(QDragMoveEvent *) {}

void kvCollectionWidgetSelection::dropEvent(QDropEvent *event)
{
    m_list->handleDrop(event);
}

void kvCollectionWidgetSelection::leaveEvent(QEvent *) {}
