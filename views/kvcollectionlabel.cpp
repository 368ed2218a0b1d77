#include "views/kvcollectionlabel.h"

#include <QDragEnterEvent>

kvCollectionLabel::kvCollectionLabel(const QString &text, QWidget *parent, Qt::WindowFlags flags)
    : QLabel(text, parent, flags)
{
    setAcceptDrops(true);
    setMouseTracking(true);
}

void kvCollectionLabel::dragEnterEvent(QDragEnterEvent *event)
{
    // Left unaccepted: the drag passes on to the parent widgets.
    event->ignore();
    emit dragEntered();
}
