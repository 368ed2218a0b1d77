#include "windowsetup.h"

#include "fakevolumesource.h"
#include "simbridgebackend.h"

namespace kvtest {

KorvaneDesktopSetup simulatedWindowSetup()
{
    KorvaneDesktopSetup setup;
    setup.bridgeBackend = std::make_shared<SimBridgeBackend>();
    setup.volumeSource = new FakeVolumeSource;
    setup.mapShapePath.clear();
    setup.mapIsoCodesPath.clear();
    setup.postalFolder = QStringLiteral("/nonexistent");
    return setup;
}

} // namespace kvtest
