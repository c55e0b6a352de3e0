#pragma once

// Helpers of the boot settings tests: the system ROM's controller records and variables as the
// health driver stand-in holds them.

#include <cstdint>
#include <optional>
#include <vector>

namespace BootScene {

using Bytes = std::vector<std::uint8_t>;

// A controller record of the ROM's boot order.
Bytes record(std::uint32_t subsystemId, std::uint8_t slot, std::uint8_t bus = 0, std::uint8_t function = 0,
             std::uint8_t flag = 0);
Bytes joined(const std::vector<Bytes> &records);
// The ROM holds the variable (none without a value), and the boot tables forget what they read.
void romHolds(const char *name, const std::optional<Bytes> &value);

} // namespace BootScene
