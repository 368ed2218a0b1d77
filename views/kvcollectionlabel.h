#pragma once
// The folder caption: tells the folder list when a drag enters it, takes no drop itself.
#include <QLabel>

class kvCollectionLabel : public QLabel
{
    Q_OBJECT
public:
    explicit kvCollectionLabel(const QString &text, QWidget *parent = nullptr,
                               Qt::WindowFlags flags = {});

signals:
    void dragEntered();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
};
