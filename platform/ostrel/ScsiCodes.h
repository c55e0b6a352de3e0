#pragma once

#include <cstdint>

namespace OstrelSim {

inline constexpr uint8_t kStatusGood = 0x00;
inline constexpr uint8_t kStatusCheckCondition = 0x02;

inline constexpr uint8_t kSenseKeyIllegalRequest = 0x05;
inline constexpr uint8_t kAscInvalidCommandOperationCode = 0x20;
inline constexpr uint8_t kAscInvalidFieldInCdb = 0x24;
inline constexpr uint8_t kAscLogicalUnitNotSupported = 0x25;
inline constexpr uint8_t kAscCommandSequenceError = 0x2C;

// The command status a controller gives with any target status: set commands and flash
// operations name their failures by it (status rows registered for "any" command status).
inline constexpr uint16_t kCommandStatusTargetStatus = 1;

} // namespace OstrelSim
