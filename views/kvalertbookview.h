#pragma once
// The table of logged alerts. Its one record action deletes the selected alerts from the library.
#include "views/kvdataview.h"

class QAction;

class kvAlertBookView : public kvDataView
{
    Q_OBJECT
public:
    explicit kvAlertBookView(QWidget *parent = nullptr);

    QList<QAction *> recordActions() override;

    // The plain-text drag of the selection: each selected alert's number followed by ":".
    QString dragText() const;

public slots:
    void removeRecords();

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QAction *m_deleteAction = nullptr;
    QList<QAction *> m_recordActions;
};
