/*
 * A QLineEdit that emits focusGained or focusLost after the base focus handling, unless blocking
 * is on, in which case both handlers return before the base handler runs.
 */
#include "views/focusawarelineedit.h"

focusawareLineEdit::focusawareLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
}

void focusawareLineEdit::focusInEvent(QFocusEvent *event)
{
    if (m_focusEventsBlocked)
        return;
    QLineEdit::focusInEvent(event);
    emit focusGained();
}

void focusawareLineEdit::focusOutEvent(QFocusEvent *event)
{
    if (m_focusEventsBlocked)
        return;
    QLineEdit::focusOutEvent(event);
    emit focusLost();
}
