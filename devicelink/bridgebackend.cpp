/*
 * Out-of-line virtual destructors, and the product's default backend, a libftdi1 one.
 */
#include "devicelink/bridgebackend.h"

#include "devicelink/libftdibackend.h"

BridgeHandle::~BridgeHandle() = default;
BridgeBackend::~BridgeBackend() = default;

std::shared_ptr<BridgeBackend> defaultBridgeBackend()
{
    return std::make_shared<LibFtdiBackend>();
}
