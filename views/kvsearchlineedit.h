#pragma once
// The frame around the search field; a press on its magnifier zone (x 135 to 151) is a click.
#include <QFrame>

class kvSearchLineEdit : public QFrame
{
    Q_OBJECT
public:
    explicit kvSearchLineEdit(QWidget *parent = nullptr);

signals:
    void clicked();

protected:
    // Presses and releases are consumed, so they never reach the parent.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
