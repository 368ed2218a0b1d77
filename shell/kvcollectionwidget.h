#pragma once
// The lists of the window's left panel (library, device, folders) and their entries. An entry
// of a folder carries the trip view of that folder.
#include <QListWidget>
#include <QListWidgetItem>

class kvMileagelogView;

class kvCollectionWidgetItem : public QListWidgetItem
{
public:
    explicit kvCollectionWidgetItem(const QString &text, QListWidget *list = nullptr);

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
    explicit kvCollectionWidget(QWidget *parent = nullptr);

Q_SIGNALS:
    void collectionEmptied(int id);
    void removeCollection(int id);
    void removeSmartCollection(int id);
    void collectionChanged(int id);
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
};
