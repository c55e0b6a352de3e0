#pragma once

#include "platform/ostrel/Fleet.h"
#include "platform/ostrel/FleetNode.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <vector>

namespace OstrelSim::SettingsState {

// The part of the saved fleet state that the device settings change (a SEP's configuration
// modes, ...), kept beside the rest by FleetState:
//   "sepConfigurationModes": {"ctl0/enc0/sep0": {"nvram": 5, "current": 3}},
//   "enclosureSerialNumbers": {"box0/enc0": "AB12345678X "} (as the chassis blocks hold them),
//   "tzrvModes": {"ctl0/tape0": true} (the tapes whose TZRV switch changed the mode),
//   "eraseWords": {"ctl0/pd5": 67} (the drives whose erase word an erase request changed)
const std::vector<const char *> &keys();

// Adds what changed since the load; called under no device lock.
void describe(const Fleet &fleet, nlohmann::ordered_json &state);

// Checks the settings of a state and gives what applies them; throws FleetError (naming the
// value) before anything changes.
std::function<void()> prepare(const Fleet &fleet, const FleetNode &root, const nlohmann::json &state);

} // namespace OstrelSim::SettingsState
