#pragma once
// The main window's outside world for tests: a simulated USB-serial bridge, no USB keys, no
// world map and no postal-code databases.
#include "shell/korvanedesktop.h"

namespace kvtest {

KorvaneDesktopSetup simulatedWindowSetup();
// The settings of a user past the first start (empty but for that), with every automatic
// update check off, so no window or panel reaches for a server unasked.
void settingsOfReturningUser();

} // namespace kvtest
