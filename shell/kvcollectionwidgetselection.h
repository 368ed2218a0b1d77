#pragma once
// The frame the folder list draws around the folder a drag of trips hovers. A drag that enters
// the frame or drops on it is handed to the list, so the frame never swallows a drop.
#include <QFrame>

class kvCollectionWidget;

class kvCollectionWidgetSelection : public QFrame
{
    Q_OBJECT
public:
    // Blue over a folder that is not the list's current entry, grey over the current one.
    static const QString OtherFolderStyle;
    static const QString CurrentFolderStyle;

    explicit kvCollectionWidgetSelection(kvCollectionWidget *list);

public Q_SLOTS:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    kvCollectionWidget *m_list;
};
