#pragma once

#include "platform/ostrel/Fleet.h"
#include "platform/ostrel/FleetNode.h"

#include <memory>
#include <string>
#include <string_view>

namespace OstrelSim {

// Builds a fleet from its description (JSON; the format is in the README beside this file). The
// fleet is built whole or not at all: any problem throws FleetError naming the value and the
// problem, and the caller keeps the fleet it had.
class FleetLoader {
 public:
  static std::shared_ptr<Fleet> parse(std::string_view text);
  // As parse, from a file; the error names the file.
  static std::shared_ptr<Fleet> load(const std::string &path);

 private:
  explicit FleetLoader(Fleet &fleet) : fleet_(fleet) {}

  void loadFleet(const FleetNode &root);
  Device &addDevice(const FleetNode &node, DeviceKind kind, const std::string &defaultName);
  void loadArrayController(const FleetNode &node, const std::string &defaultName);
  void loadFailedController(const FleetNode &node, const std::string &defaultName);
  void loadHostBusAdapter(const FleetNode &node, const std::string &defaultName);
  void loadOtherController(const FleetNode &node, const std::string &defaultName);
  void loadLogicalDrives(const FleetNode &controllerNode, Device &controller);
  void loadExtents(const FleetNode &driveNode, Device &drive);
  void loadDrives(const FleetNode &parentNode, Device &parent, const char *key, DeviceKind kind,
                  uint32_t childClass, const char *tag);
  void loadRemoteDevices(const FleetNode &parentNode, Device &parent);
  void loadTargets(const FleetNode &parentNode, Device &parent);

  Fleet &fleet_;
};

}  // namespace OstrelSim
