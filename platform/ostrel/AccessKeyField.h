#pragma once

#include "platform/ostrel/Request.h"
#include "platform/ostrel/include/ostrel_sim.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace OstrelSim {

// The key field of the ACCESS CONTROL IN CDBs (opcode 0x86): bytes 2-9, the key's characters
// zero-padded. ACCESS CONTROL OUT (0x87) carries it in its parameter data, bytes 4-11.
inline constexpr uint8_t kAccessControlIn = 0x86;
inline constexpr uint8_t kAccessControlOut = 0x87;
inline constexpr std::size_t kAccessKeyAt = 2;
inline constexpr std::size_t kAccessKeyLength = 8;
inline constexpr std::size_t kParameterKeyAt = 4;

// Whether the CDB's key field holds the key (the empty key: all zeros).
bool carriesKey(std::span<const uint8_t> cdb, const std::string &key);
// Whether the CDB's key opens a report that the device key guards: any key when the device has
// none.
bool keyOpens(std::span<const uint8_t> cdb, const std::string &deviceKey);
// What the CDB's key field holds beside the device key; None for a CDB too short to hold one.
KeyCarried keyCarried(std::span<const uint8_t> cdb, const std::string &deviceKey);
// The same of an ACCESS CONTROL IN or OUT request, wherever its kind carries the key.
KeyCarried keyCarried(const Request &request, const std::string &deviceKey);
// Whether a change (ACCESS CONTROL OUT) carries the key the controller takes: its device key,
// or the empty key when it has none.
bool changeKeyAccepted(const Request &request, const std::string &deviceKey);

} // namespace OstrelSim
