#pragma once

#include <cstdint>

// The transfer kinds of a ScsiRequest that the command classes use.
inline constexpr uint32_t kScsiDataIn = 0;
inline constexpr uint32_t kScsiDataOut = 2;
inline constexpr uint32_t kScsiNoData = 4;
