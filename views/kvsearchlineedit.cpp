/*
 * Emits clicked for a press whose x lies from 135 to 151; other presses and every release do
 * nothing.
 */
#include "views/kvsearchlineedit.h"

#include <QMouseEvent>

kvSearchLineEdit::kvSearchLineEdit(QWidget *parent)
    : QFrame(parent)
{
}

void kvSearchLineEdit::mousePressEvent(QMouseEvent *event)
{
    const int x = event->position().toPoint().x();
    if (x >= 135 && x <= 151)
        emit clicked();
}

void kvSearchLineEdit::mouseReleaseEvent(QMouseEvent *)
{
}
