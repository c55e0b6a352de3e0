/*
 * Applies filters one after another to a device and hands back the first answer that refuses, so a
 * later filter sees only a device that passed the earlier ones; the access-control chain runs the
 * whole configured-controller chain first and adds one test.
 */
#include "operations/settings/ConfiguredControllerChain.h"

#include "operations/common/FilterControllerStatus.h"
#include "operations/configuration/FilterConfiguredController.h"
#include "operations/discovery/FilterIsKVZ2Controller.h"

#include "core/Device.h"

namespace Operations {

Core::FilterReturn configuredControllerInOrder(const Core::DevicePtr &device)
{
    const Core::FilterReturn status = FilterControllerStatus().Apply(device);
    if (!status.IsAvailable())
        return status;
    return FilterConfiguredController().Apply(device);
}

Core::FilterReturn accessControlControllerInOrder(const Core::DevicePtr &device)
{
    const Core::FilterReturn configured = configuredControllerInOrder(device);
    if (!configured.IsAvailable())
        return configured;
    return FilterIsKVZ2Controller().Apply(device);
}

} // namespace Operations
