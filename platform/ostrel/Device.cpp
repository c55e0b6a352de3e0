/*
 * Answers questions about a device by walking the fleet's links: down one level for an address
 * lookup, up through the parents for presence, and into the loaded records for a feature flag.
 */
#include "platform/ostrel/Device.h"
#include "platform/ostrel/include/ostrel.h"

#include <cstring>

namespace OstrelSim {

Device *Device::findTarget(const LunAddress &targetAddress) const
{
    for (Device *target : targets) {
        // A removed target is passed over, so a lookup for its address ends in null.
        if (target->address == targetAddress && target->reachable())
            return target;
    }
    return nullptr;
}

bool Device::reachable() const
{
    for (const Device *device = this; device != nullptr; device = device->parent) {
        if (!device->present)
            return false;
    }
    return true;
}

bool Device::allowsControllerDirections() const
{
    auto record = info.find(OSTREL_INFO_CONTROLLER_FEATURES);
    if (record == info.end())
        return false;
    OSTREL_CONTROLLER_FEATURES features;
    std::memcpy(&features, record->second.data(), sizeof features);
    return (features.features & OSTREL_FEATURE_CONTROLLER_DIRECTIONS) != 0;
}

} // namespace OstrelSim
