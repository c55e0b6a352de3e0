#pragma once

#include <cstdint>

// Positions in the 16-byte command block of an ATA request: two task-file images (previous, then
// current) of features, sector count, LBA low, mid, high, device, command, reserved.
inline constexpr int kAtaSectorCount = 9;
inline constexpr int kAtaLbaLow = 10;
inline constexpr int kAtaCommand = 14;

inline constexpr uint32_t kAtaDataIn = 0;
