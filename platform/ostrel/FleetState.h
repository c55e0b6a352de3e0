#pragma once

#include "platform/ostrel/Fleet.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <string>

namespace OstrelSim {

// What commands and hot-plug have changed in a fleet, apart from its description: the running
// firmware revision of each SEP, the devices that are detached, and what set commands changed of
// controllers: their parameters, a disabled cache, the redundancy flags and a disabled partner, a
// paused background activity, and
// the last configuration written to each logical drive (a deleted drive is also detached). A
// second run loads its fleet, then the state, and starts where the first one stopped. The state never holds a description's access ids or passwords: their bytes are
// zero in the saved parameters, and a load keeps the description's.
//   {"sepFirmware": {"ctl0/enc0/sep0": "1.50", ...}, "detached": ["ctl0/pd3", ...],
//    "controllerParameters": {"ctl0": "<512 bytes in hexadecimal>", ...}, "cacheDisabled": ["ctl0"],
//    "backgroundActivityPaused": ["ctl0"],
//    "redundancy": {"ctl0": {"status": 8, "slotFlags": 128, "moreSlotFlags": 2}},
//    "logicalDriveConfigurations": {"ctl0/ld1": "<512 bytes in hexadecimal>", ...}, and the device
//    settings of SettingsState}
namespace FleetState {

// The most that a state or fleet file is read of: a larger one is refused.
inline constexpr std::size_t largestFile = std::size_t(64) << 20;

nlohmann::ordered_json describe(const Fleet &fleet);
// Replaces the file as one step (a process killed while it saves leaves the old state or the new
// one); throws FleetError naming the file and the system's reason when it cannot be written. A
// text that is not UTF-8 is kept as its bytes ({"textBytes": "<hexadecimal>"}), which load reads back.
void save(const Fleet &fleet, const std::string &path);
// Applies a saved state to the fleet, whole or not at all: a state that names a device the fleet
// lacks (or a SEP that is none), or a file larger than `largestFile`, throws FleetError naming the
// file and the value.
void load(Fleet &fleet, const std::string &path);

} // namespace FleetState
} // namespace OstrelSim
