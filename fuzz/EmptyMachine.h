// A fresh tree for a fuzz target that loads fleets again and again.
#pragma once

#include "fuzz/FuzzSupport.h"

#include "core/Device.h"
#include "module/DeviceFactory.h"
#include "platform/ostrel/include/ostrel_sim.h"

#include <string>

namespace fuzzsupport {

// A fleet loaded again keeps its devices' identities while its handles change, so a tree
// reenumerated over it would match the devices to the ones it holds and keep handles that name
// nothing: an empty machine, discovered, drops them first.
inline void discoverEmptyMachine()
{
    static const char empty[] = "{}";
    const std::string path = inputFile("empty-fleet.json", reinterpret_cast<const uint8_t *>(empty), 2);
    require(OstrelSim::loadFleet(path).ok);
    Core::DeviceFactory().GetRoot()->Reenumerate(Core::Device::ReenumeratePredicate());
}

} // namespace fuzzsupport
