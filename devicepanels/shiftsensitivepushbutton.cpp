#include "devicepanels/shiftsensitivepushbutton.h"

#include <QMouseEvent>

ShiftSensitivePushButton::ShiftSensitivePushButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{}

void ShiftSensitivePushButton::mousePressEvent(QMouseEvent *event)
{
    // Other buttons (a right click for a context menu) start nothing.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    if (event->modifiers() == Qt::ShiftModifier)
        Q_EMIT clickedWithShift();
    else
        Q_EMIT clicked(false);
}
