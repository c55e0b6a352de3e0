/*
 * Hands the device straight to CollectFrom, without testing it for deletion here.
 */
#include "core/DeletedDeviceFinder.h"

namespace Core {

void DeletedDeviceFinder::Collect(DevicePtr device, DeviceList &found, int scope)
{
    CollectFrom(device, found, scope);
}

} // namespace Core
