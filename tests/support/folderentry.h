#pragma once
// The folder list's entry for a folder view, for window tests: the one the list shows, or a
// new entry carrying the view when the list has none for it; an entry by its name, the names
// shown; and what a click on an entry does.
#include "shell/kvcollectionwidget.h"
#include "views/kvmileagelogview.h"

namespace kvtest {

inline QListWidgetItem *folderEntry(kvCollectionWidget *list, kvMileagelogView *view)
{
    for (int i = 0; i < list->count(); ++i) {
        auto *entry = dynamic_cast<kvCollectionWidgetItem *>(list->item(i));
        if (entry && entry->view() == view)
            return entry;
    }
    auto *entry = new kvCollectionWidgetItem(view->collection().name());
    entry->setView(view);
    list->addItem(entry);
    list->setFixedHeight(list->count() * 23 + 20);
    list->show();
    return entry;
}

// The list's entry of that name; null when none.
inline QListWidgetItem *folderEntry(const QListWidget *list, const QString &name)
{
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text() == name)
            return list->item(i);
    }
    return nullptr;
}

// The names the list shows, in its order.
inline QStringList folderEntryNames(const QListWidget *list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

// What a click on a side-list entry does: it becomes current and tells its page to show.
inline void clickEntry(QListWidgetItem *item)
{
    item->listWidget()->setCurrentItem(item);
    emit item->listWidget()->itemClicked(item);
}

} // namespace kvtest
