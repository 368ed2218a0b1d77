#pragma once
// The main window's outside world for the window benchmarks: a simulated bridge, fake volumes, no
// world map, and the postal-code databases of a folder of the benchmark's own.
#include "shell/korvanedesktop.h"
#include "tests/support/fakevolumesource.h"
#include "tests/support/simbridgebackend.h"

#include <memory>

namespace kvbench {

inline KorvaneDesktopSetup simulatedWindowSetup(const QString &postalFolder)
{
    KorvaneDesktopSetup setup;
    setup.bridgeBackend = std::make_shared<kvtest::SimBridgeBackend>();
    setup.volumeSource = new kvtest::FakeVolumeSource;
    setup.mapShapePath.clear();
    setup.mapIsoCodesPath.clear();
    setup.postalFolder = postalFolder;
    return setup;
}

} // namespace kvbench
