#include "shell/kvcollectionwidget.h"

kvCollectionWidgetItem::kvCollectionWidgetItem(const QString &text, QListWidget *list)
    : QListWidgetItem(text, list, QListWidgetItem::Type)
{}

kvCollectionWidget::kvCollectionWidget(QWidget *parent)
    : QListWidget(parent)
{}

// The folder actions of the context menu and the drop frame come with the folder list's
// own behaviour; until then these requests have nothing to act on.
void kvCollectionWidget::removeCollection() {}

void kvCollectionWidget::editCollection() {}

void kvCollectionWidget::printCollection() {}

void kvCollectionWidget::exportCollection() {}

void kvCollectionWidget::clearRubberBand() {}
