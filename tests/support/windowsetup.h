#pragma once
// The main window's outside world for tests: a simulated USB-serial bridge, no USB keys, no
// world map and no postal-code databases.
#include "shell/korvanedesktop.h"

#include <QTest>

class QAction;

#include <memory>

namespace kvtest {

KorvaneDesktopSetup simulatedWindowSetup();
// The window's menu action of that text; null when it has none.
QAction *windowAction(QWidget *window, const QString &text);

// The settings of a user past the first start (empty but for that), with every automatic
// update check off, so no window or panel reaches for a server unasked.
void settingsOfReturningUser();

// A window of a test's own KorvaneDesktop subclass over the simulated outside world, with the
// library at path open, on the screen when asked; null when the library did not open or the
// window was not shown.
template<typename Window>
std::unique_ptr<Window> openLibraryWindow(const QString &path, bool show = false)
{
    auto window = std::make_unique<Window>();
    if (path.isEmpty() || !window->libraryOpen(path))
        return nullptr;
    if (show) {
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
    }
    return window;
}

} // namespace kvtest
