#pragma once

#include "core/AttributeNumberOrder.h"

namespace Core {

// Devices by the named attribute read as an unsigned 16-bit number.
using NumericAttributeOrder = AttributeNumberOrder<unsigned short, readUInt16>;

} // namespace Core
