#include "shell/kvsplashscreen.h"

#include "shell/kvappinfo.h"

#include <QPainter>

kvSplashScreen::kvSplashScreen(const QPixmap &pixmap, Qt::WindowFlags flags)
    : QSplashScreen(pixmap, flags)
{}

void kvSplashScreen::drawContents(QPainter *painter)
{
    // An empty source rectangle takes the whole pixmap, which is scaled into the splash's current
    // size.
    painter->drawPixmap(QRect(0, 0, width(), height()), pixmap(), QRect());

    QFont regular(QStringLiteral("Lucida Grande"));
    regular.setPixelSize(12);
    QFont bold(regular);
    bold.setWeight(QFont::Bold);

    // save and restore hand the painter back to the caller with its own font and pen.
    painter->save();
    painter->translate(0.0, 0.0);
    painter->setFont(bold);
    painter->setPen(QColor(QStringLiteral("#ffffff")));
    painter->drawText(QPointF(325, 199), QObject::tr("Loading..."));
    painter->setPen(QColor(QStringLiteral("#b5d6e5")));
    painter->drawText(QPointF(325, 247), QObject::tr("Korvane Desktop"));
    painter->setFont(regular);
    painter->drawText(QPointF(325, 263), kvVersionText());
    painter->drawText(QPointF(325, 279), kvCopyrightText());
    painter->restore();
}
