#pragma once

#include "core/Device.h"

#include <cstdint>

namespace Operations {

// The share of a rebuild or expansion done, (total - left) x 100 / total, as "%f" text; the total
// is the drive's decimal attribute of that name. Empty, so nothing is published, when the total is
// absent or 0 or the blocks left exceed it: a percentage then would be a division by zero or the
// wrap of the 64-bit difference.
Common::string progressPercent(Core::Device &drive, const char *totalName, uint64_t left);

// The text of a percentage that has not started.
Common::string noProgress();

} // namespace Operations
