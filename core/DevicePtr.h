#pragma once

#include "foundation/List.h"
#include "foundation/SharedPtr.h"

namespace Core {

class Device;

// Devices are held by shared pointers everywhere: in their parent's child list, in associations,
// in finders' results and in the hands of operations.
using DevicePtr = Common::shared_ptr<Device>;
using DeviceList = Common::list<DevicePtr>;

} // namespace Core
