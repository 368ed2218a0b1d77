#pragma once
// Looking at a window as its user would: every visible child lies inside its parent and the
// labels and buttons show their whole text. With KV_RENDER_DIR set, the window is also saved
// there as <name>.png for a human to look at.
#include <QString>

class QWidget;

namespace kvtest {

// Fails the current test (QVERIFY) when a visible child is clipped by its parent or a text
// does not fit.
void checkRendering(QWidget *window, const QString &name);

// Paints the window as its user sees it (loading whatever its texts make Qt load); with
// KV_RENDER_DIR set, saves the picture there as <name>.png.
void paintAsShown(QWidget *window, const QString &name);

// The text a widget shows, as a screen reader reads it to the user: a label taken as rich text
// without its markup (an <img> is one object character), a plain one as it is.
QString shownText(QWidget *widget);

} // namespace kvtest
