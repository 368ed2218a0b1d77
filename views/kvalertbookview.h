#pragma once
// The table of logged alerts. Its one record action deletes the selected alerts from the library.
#include "views/kvdataview.h"

class QAction;
class kvAlertBookProxyModel;

class kvAlertBookView : public kvDataView
{
    Q_OBJECT
public:
    explicit kvAlertBookView(QWidget *parent = nullptr);

    QList<QAction *> recordActions() override;

    // The view's alert proxy with its rows in place (null without one): a proxy that holds its
    // rows places them when read through here or when the view is shown.
    kvAlertBookProxyModel *proxyModel() const;
    void placeRows() const;

    // The plain-text drag of the selection: each selected alert's number followed by ":".
    QString dragText() const;

public slots:
    void removeRecords();

protected:
    void showEvent(QShowEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // No alert may go while an import writes alerts numbered on from these: true, after telling
    // the user, when one runs.
    bool refusedWhileImporting();

    QAction *m_deleteAction = nullptr;
    QList<QAction *> m_recordActions;
};
