#pragma once
// The update-check button of the device panels: a left click with exactly Shift held asks for a
// manual update (clickedWithShift()), any other left click is an ordinary click. It reacts on
// the press and shows no pressed state; keyboard activation stays an ordinary click.
#include <QPushButton>

class ShiftSensitivePushButton : public QPushButton
{
    Q_OBJECT
public:
    explicit ShiftSensitivePushButton(const QString &text, QWidget *parent = nullptr);

Q_SIGNALS:
    void clickedWithShift();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
