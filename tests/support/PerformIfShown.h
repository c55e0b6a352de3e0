#pragma once

// A host performs an operation only on a device that the tree shows: where a scene's look-up finds
// none (a discovery that could not read it), the answer is a failure and nothing is sent, as for a
// host that found no such device. Header-only.

#include "core/Device.h"
#include "core/OperationReturn.h"
#include "core/Vocabulary.h"

inline Core::OperationReturn performIfShown(const Core::DevicePtr &device, const Core::DeviceOperationPtr &operation)
{
    if (device.get() == nullptr)
        return Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_FAILURE));
    return device->Perform(operation);
}
