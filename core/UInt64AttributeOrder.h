#pragma once

#include "core/AttributeNumberOrder.h"

#include <cstdint>

namespace Core {

// Devices by the named attribute read as a signed 64-bit number taken unsigned, so block offsets
// and sizes of any width keep their order.
using UInt64AttributeOrder = AttributeNumberOrder<std::uint64_t, readInt64Unsigned>;

} // namespace Core
