#pragma once

#include "core/AttributeSource.h"

#include <cstdint>

namespace Operations {

// A block count or size attribute as an unsigned decimal; 0 when it is absent or no whole number.
uint64_t attributeNumber(const Core::AttributeSource &device, const char *name);

} // namespace Operations
