#include "platform/ostrel/FleetState.h"

#include "platform/ostrel/FleetNode.h"

#include <fstream>

namespace OstrelSim::FleetState {

nlohmann::ordered_json describe(const Fleet &fleet) {
  nlohmann::ordered_json description = fleet.description;
  for (const auto &device : fleet.devices()) {
    nlohmann::ordered_json &node =
        description[nlohmann::ordered_json::json_pointer(device->description)];
    if (device->firmware) node["firmwareRevision"] = device->firmware->revision();
    if (device->present) {
      node.erase("attached");
    } else {
      node["attached"] = false;
    }
  }
  return description;
}

void save(const Fleet &fleet, const std::string &path) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << describe(fleet).dump(2) << '\n';
  if (!file.flush()) throw FleetError(path + ": cannot be written");
}

}  // namespace OstrelSim::FleetState
