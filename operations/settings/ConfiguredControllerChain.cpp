#include "operations/settings/ConfiguredControllerChain.h"

#include "operations/common/FilterControllerStatus.h"
#include "operations/configuration/FilterConfiguredController.h"

#include "core/Device.h"

namespace Operations {

Core::FilterReturn configuredControllerInOrder(const Core::DevicePtr &device)
{
    const Core::FilterReturn status = FilterControllerStatus().Apply(device);
    if (!status.IsAvailable())
        return status;
    return FilterConfiguredController().Apply(device);
}

} // namespace Operations
