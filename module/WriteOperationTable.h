#pragma once

#include "core/OperationRow.h"

#include <span>

namespace Core {

// The (device type, write operation class) pairs of the write-operation registration, in its
// order; the order decides which creator an operation name keeps (the first).
std::span<const OperationRow> writeOperationRows();

} // namespace Core
