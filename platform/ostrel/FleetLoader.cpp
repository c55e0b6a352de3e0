#include "platform/ostrel/FleetLoader.h"

#include "platform/ostrel/InfoRecords.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace OstrelSim {
namespace {

std::string childName(const Device &parent, const char *tag, std::size_t index) {
  return parent.name + "/" + tag + std::to_string(index);
}

DeviceKind targetKind(const FleetNode &target) {
  FleetNode kind = target.at("kind");
  std::string name = kind.text(16);
  if (name == "sep") return DeviceKind::Sep;
  if (name == "expander") return DeviceKind::Expander;
  if (name == "controller") return DeviceKind::ExternalController;
  if (name == "disk") return DeviceKind::Disk;
  kind.fail("expected sep, expander, controller or disk");
}

}  // namespace

std::shared_ptr<Fleet> FleetLoader::parse(std::string_view text) {
  nlohmann::json root;
  try {
    root = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error &error) {
    // Drop the library's exception tag; keep its "parse error at line L, column C: ...".
    std::string what = error.what();
    if (auto tag = what.find("] "); tag != std::string::npos) what.erase(0, tag + 2);
    throw FleetError("not JSON: " + what);
  }
  auto fleet = std::make_shared<Fleet>();
  FleetLoader(*fleet).loadFleet(FleetNode(root, ""));
  return fleet;
}

std::shared_ptr<Fleet> FleetLoader::load(const std::string &path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw FleetError(path + ": cannot be read");
  std::ostringstream text;
  text << file.rdbuf();
  try {
    return parse(text.str());
  } catch (const FleetError &error) {
    throw FleetError(path + ": " + error.what());
  }
}

void FleetLoader::loadFleet(const FleetNode &root) {
  root.allowOnly({"libraryVersion", "controllers", "failedControllers", "hostBusAdapters",
                  "otherControllers"});
  // The library hands its version out in a 32-byte buffer.
  if (root.has("libraryVersion")) fleet_.version = root.at("libraryVersion").text(31);
  struct TopLevelList {
    const char *key;
    const char *namePrefix;
    void (FleetLoader::*load)(const FleetNode &, const std::string &);
  };
  static constexpr TopLevelList lists[] = {
      {"controllers", "ctl", &FleetLoader::loadArrayController},
      {"failedControllers", "failed", &FleetLoader::loadFailedController},
      {"hostBusAdapters", "hba", &FleetLoader::loadHostBusAdapter},
      {"otherControllers", "other", &FleetLoader::loadOtherController},
  };
  for (const TopLevelList &list : lists) {
    auto nodes = root.list(list.key);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      (this->*list.load)(nodes[i], list.namePrefix + std::to_string(i));
    }
  }
}

Device &FleetLoader::addDevice(const FleetNode &node, DeviceKind kind,
                               const std::string &defaultName) {
  std::string name = node.has("name") ? node.at("name").text(64) : defaultName;
  if (name.empty()) node.at("name").fail("empty");
  Device *device = fleet_.add(kind, name);
  if (device == nullptr) {
    (node.has("name") ? node.at("name") : node).fail("device name " + name + " is taken");
  }
  return *device;
}

void FleetLoader::loadArrayController(const FleetNode &node, const std::string &defaultName) {
  node.allowOnly({"name", "board", "boardId", "bus", "pci", "slot", "cellLocation", "bladeSlot",
                  "lockupCode", "accessId", "serialNumber", "firmwareRevision",
                  "controllerDirections", "separateLogicalDriveClasses", "logicalDrives",
                  "physicalDrives", "tapeDrives", "remoteDevices", "targets"});
  Device &controller = addDevice(node, DeviceKind::ArrayController, defaultName);
  controller.info[OSTREL_INFO_HOST_DEVICE] = InfoRecords::hostDevice(node);
  controller.info[OSTREL_INFO_CONTROLLER_FEATURES] = InfoRecords::controllerFeatures(node);
  // The access id travels in a 16-byte field; the error never repeats it.
  controller.accessId = node.text("accessId", 16);
  controller.serialNumber = node.text("serialNumber", 40);
  controller.firmwareRevision = node.text("firmwareRevision", 8);
  loadLogicalDrives(node, controller);
  loadDrives(node, controller, "physicalDrives", DeviceKind::PhysicalDrive,
             OSTREL_CLASS_PHYSICAL_DRIVE, "pd");
  loadDrives(node, controller, "tapeDrives", DeviceKind::TapeDrive, OSTREL_CLASS_TAPE_DRIVE,
             "tape");
  loadRemoteDevices(node, controller);
  loadTargets(node, controller);
  fleet_.arrayControllers().children[OSTREL_CLASS_MEMBER].push_back(&controller);
}

void FleetLoader::loadFailedController(const FleetNode &node, const std::string &defaultName) {
  node.allowOnly({"name", "board", "boardId", "bus", "pci", "slot", "cellLocation", "bladeSlot",
                  "lockupCode"});
  Device &controller = addDevice(node, DeviceKind::FailedController, defaultName);
  controller.info[OSTREL_INFO_HOST_DEVICE] = InfoRecords::hostDevice(node);
  fleet_.arrayControllers().children[OSTREL_CLASS_FAILED_CONTROLLER].push_back(&controller);
}

void FleetLoader::loadHostBusAdapter(const FleetNode &node, const std::string &defaultName) {
  node.allowOnly({"name", "board", "boardId", "bus", "pci", "slot", "cellLocation", "bladeSlot",
                  "wwnNode", "wwnPort", "remoteDevices"});
  Device &adapter = addDevice(node, DeviceKind::HostBusAdapter, defaultName);
  adapter.info[OSTREL_INFO_HOST_DEVICE] = InfoRecords::hostDevice(node);
  adapter.info[OSTREL_INFO_FIBRE_DEVICE] = InfoRecords::fibreDevice(node);
  loadRemoteDevices(node, adapter);
  fleet_.hostBusAdapters().children[OSTREL_CLASS_MEMBER].push_back(&adapter);
}

void FleetLoader::loadOtherController(const FleetNode &node, const std::string &defaultName) {
  node.allowOnly(
      {"name", "board", "boardId", "pci", "description", "deviceName", "present", "drives"});
  Device &controller = addDevice(node, DeviceKind::OtherController, defaultName);
  controller.info[OSTREL_INFO_CONTROLLER] = InfoRecords::controller(node);
  auto &drives = controller.children[OSTREL_CLASS_OTHER_PHYSICAL_DRIVE];
  auto nodes = node.list("drives");
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    nodes[i].allowOnly({"name", "protocol"});
    Device &drive =
        addDevice(nodes[i], DeviceKind::OtherPhysicalDrive, childName(controller, "drive", i));
    drive.info[OSTREL_INFO_ATTACHED_DRIVE] = InfoRecords::attachedDrive(nodes[i]);
    drives.push_back(&drive);
  }
  fleet_.otherControllers().children[OSTREL_CLASS_OTHER_CONTROLLER].push_back(&controller);
}

void FleetLoader::loadLogicalDrives(const FleetNode &controllerNode, Device &controller) {
  // Without the separate classes the library answers "not offered" for them, and callers fall
  // back to the class that lists local and remote drives together.
  bool separate = controllerNode.flag("separateLogicalDriveClasses", true);
  auto &all = controller.children[OSTREL_CLASS_LOGICAL_DRIVE];
  if (separate) {
    controller.children[OSTREL_CLASS_LOCAL_LOGICAL_DRIVE];
    controller.children[OSTREL_CLASS_REMOTE_LOGICAL_DRIVE];
  }
  auto nodes = controllerNode.list("logicalDrives");
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const FleetNode &node = nodes[i];
    node.allowOnly({"name", "number", "label", "inUse", "remote", "identifier",
                    "enclosureProductId", "enclosureWwid", "extents"});
    Device &drive = addDevice(node, DeviceKind::LogicalDrive, childName(controller, "ld", i));
    drive.info[OSTREL_INFO_LOGICAL_DRIVE_NUMBER] = InfoRecords::logicalDriveNumber(node);
    drive.info[OSTREL_INFO_LOGICAL_DRIVE] = InfoRecords::logicalDrive(node);
    loadExtents(node, drive);
    all.push_back(&drive);
    if (!separate) continue;
    bool remote = node.flag("remote", false);
    controller
        .children[remote ? OSTREL_CLASS_REMOTE_LOGICAL_DRIVE : OSTREL_CLASS_LOCAL_LOGICAL_DRIVE]
        .push_back(&drive);
  }
}

void FleetLoader::loadExtents(const FleetNode &driveNode, Device &drive) {
  auto &extents = drive.children[OSTREL_CLASS_DISK_EXTENT];
  auto nodes = driveNode.list("extents");
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    nodes[i].allowOnly({"name", "number", "offset", "size", "mountPoint"});
    Device &extent = addDevice(nodes[i], DeviceKind::DiskExtent, childName(drive, "extent", i));
    extent.info[OSTREL_INFO_DISK_EXTENT] = InfoRecords::diskExtent(nodes[i]);
    extents.push_back(&extent);
  }
}

void FleetLoader::loadDrives(const FleetNode &parentNode, Device &parent, const char *key,
                             DeviceKind kind, uint32_t childClass, const char *tag) {
  auto &drives = parent.children[childClass];
  auto nodes = parentNode.list(key);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    nodes[i].allowOnly({"name", "number"});
    Device &drive = addDevice(nodes[i], kind, childName(parent, tag, i));
    drive.info[OSTREL_INFO_DRIVE_NUMBER] = InfoRecords::driveNumber(nodes[i]);
    drives.push_back(&drive);
  }
}

void FleetLoader::loadRemoteDevices(const FleetNode &parentNode, Device &parent) {
  auto &remotes = parent.children[OSTREL_CLASS_REMOTE_DEVICE];
  auto nodes = parentNode.list("remoteDevices");
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    nodes[i].allowOnly({"name", "deviceType", "bus", "productId", "address", "targets"});
    Device &remote = addDevice(nodes[i], DeviceKind::RemoteDevice, childName(parent, "remote", i));
    remote.info[OSTREL_INFO_REMOTE_DEVICE] = InfoRecords::remoteDevice(nodes[i]);
    loadTargets(nodes[i], remote);
    remotes.push_back(&remote);
  }
}

void FleetLoader::loadTargets(const FleetNode &parentNode, Device &parent) {
  auto nodes = parentNode.list("targets");
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    nodes[i].allowOnly({"name", "kind", "address"});
    DeviceKind kind = targetKind(nodes[i]);
    FleetNode addressNode = nodes[i].at("address");
    LunAddress address;
    std::ranges::copy(addressNode.hexBytes(address.size()), address.begin());
    if (parent.findTarget(address) != nullptr) addressNode.fail("address taken by another target");
    Device &target = addDevice(nodes[i], kind, childName(parent, "target", i));
    target.address = address;
    parent.targets.push_back(&target);
  }
}

}  // namespace OstrelSim
