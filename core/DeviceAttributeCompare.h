#pragma once

#include "core/AttributeNumberOrder.h"

namespace Core {

// Devices by the named attribute read as a signed 32-bit number compared unsigned, so "-1" sorts
// after every positive number. Kept so; the callers' orders depend on it.
using DeviceAttributeCompare = AttributeNumberOrder<unsigned int, readInt32Unsigned>;

} // namespace Core
