#pragma once

#include "core/OperationRow.h"

#include <span>

namespace Core {

// The (device type, operation class) pairs of the device model's own registration, in
// registration order; the order decides which creator an operation name keeps.
std::span<const OperationRow> moduleOperationRows();

} // namespace Core
