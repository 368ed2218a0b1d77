/*
 * Hides all focus indication by overriding three QProxyStyle entry points: each returns early for
 * focus-rectangle or focus-frame requests and hands every other request to the base style
 * unchanged.
 */
#include "shell/korvanedesktopstyle.h"

KorvaneDesktopStyle::KorvaneDesktopStyle()
    : QProxyStyle()
{}

void KorvaneDesktopStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                                        QPainter *painter, const QWidget *widget) const
{
    if (element == PE_FrameFocusRect)
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void KorvaneDesktopStyle::drawControl(ControlElement element, const QStyleOption *option,
                                      QPainter *painter, const QWidget *widget) const
{
    if (element == CE_FocusFrame)
        return;
    QProxyStyle::drawControl(element, option, painter, widget);
}

int KorvaneDesktopStyle::styleHint(StyleHint hint, const QStyleOption *option,
                                   const QWidget *widget, QStyleHintReturn *returnData) const
{
    // Answering 0 keeps the focus frame from being raised above the widget and gives it no mask.
    if (hint == SH_FocusFrame_AboveWidget || hint == SH_FocusFrame_Mask)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
