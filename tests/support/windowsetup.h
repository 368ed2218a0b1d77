#pragma once
// The main window's outside world for tests: a simulated USB-serial bridge, no USB keys, no
// world map and no postal-code databases.
#include "shell/korvanedesktop.h"

namespace kvtest {

KorvaneDesktopSetup simulatedWindowSetup();

} // namespace kvtest
