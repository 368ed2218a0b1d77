#pragma once
// The picture shown while the main window is built, with the name, version and copyright
// drawn over its dark right-hand part.
#include <QSplashScreen>

class kvSplashScreen : public QSplashScreen
{
    Q_OBJECT
public:
    explicit kvSplashScreen(const QPixmap &pixmap = QPixmap(), Qt::WindowFlags flags = {});

protected:
    void drawContents(QPainter *painter) override;
};
