#pragma once

#include "platform/ostrel/Fleet.h"
#include "platform/ostrel/FleetNode.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>

namespace OstrelSim::HostAccessState {

// The part of the saved fleet state that the host-access writes change, per storage-system
// controller that a write changed: "hostAccess": {"box0": {"accessControl": true, "acl": [...],
// "serverNames": [...], "hostAttributes": [...], "lock": "thisHost"}}, in the form of the
// description's `hostAccess` object. The hosts logged in stay the description's, and no key is
// ever kept.
inline constexpr char kKey[] = "hostAccess";

// Adds what changed since the load; called under no device lock.
void describe(const Fleet &fleet, nlohmann::ordered_json &state);

// Checks the saved host access and gives what applies it; throws FleetError (naming the value)
// before anything changes.
std::function<void()> prepare(const Fleet &fleet, const FleetNode &root, const nlohmann::json &state);

} // namespace OstrelSim::HostAccessState
