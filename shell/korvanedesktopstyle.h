#pragma once
// The application style: the platform's default style without focus rectangles or focus
// frames, which clash with the window's own drawn look.
#include <QProxyStyle>

class KorvaneDesktopStyle : public QProxyStyle
{
    Q_OBJECT
public:
    KorvaneDesktopStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr,
                  const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
};
