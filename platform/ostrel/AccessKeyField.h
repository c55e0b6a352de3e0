#pragma once

#include "platform/ostrel/include/ostrel_sim.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace OstrelSim {

// The key field of the ACCESS CONTROL IN and OUT CDBs (opcodes 0x86 and 0x87): bytes 2-9, the
// key's characters zero-padded.
inline constexpr uint8_t kAccessControlIn = 0x86;
inline constexpr uint8_t kAccessControlOut = 0x87;
inline constexpr std::size_t kAccessKeyAt = 2;
inline constexpr std::size_t kAccessKeyLength = 8;

// Whether the CDB's key field holds the key (the empty key: all zeros).
bool carriesKey(std::span<const uint8_t> cdb, const std::string &key);
// Whether the CDB's key opens a report that the device key guards: any key when the device has
// none.
bool keyOpens(std::span<const uint8_t> cdb, const std::string &deviceKey);
// What the CDB's key field holds beside the device key; None for a CDB too short to hold one.
KeyCarried keyCarried(std::span<const uint8_t> cdb, const std::string &deviceKey);

} // namespace OstrelSim
