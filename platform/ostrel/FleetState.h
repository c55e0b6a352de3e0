#pragma once

#include "platform/ostrel/Fleet.h"

#include <nlohmann/json.hpp>

#include <string>

namespace OstrelSim {

// The state of a fleet written back into its description: each SEP's running firmware revision
// and, for each device that hot-plug detached, "attached": false. Loading the result gives a
// fleet that starts where this one stands.
namespace FleetState {

nlohmann::ordered_json describe(const Fleet &fleet);
// Throws FleetError naming the file when it cannot be written.
void save(const Fleet &fleet, const std::string &path);

}  // namespace FleetState
}  // namespace OstrelSim
