#pragma once

#include <cstdint>

// The switch configuration of an expander: READ and WRITE BUFFER mode 1, buffer 1, 352 bytes,
// with two big-endian 16-bit fields.
inline constexpr uint32_t kSwitchConfigurationLength = 352;
inline constexpr int kSwitchConfigurationFields[] = {2, 16};
