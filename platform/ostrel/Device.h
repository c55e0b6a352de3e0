#pragma once

#include "platform/ostrel/ConcurrencyCounter.h"

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace OstrelSim {

enum class DeviceKind : uint8_t {
  Collection,  // an opened top-level class: array controllers, adapters, other controllers
  ArrayController,
  HostBusAdapter,
  FailedController,
  OtherController,  // a controller outside the array-controller family
  OtherPhysicalDrive,
  LogicalDrive,
  PhysicalDrive,
  TapeDrive,
  DiskExtent,
  RemoteDevice,  // a device such as a storage system's controller, reached through a controller
  // Devices behind a controller, reached by pass-through requests at their LUN address.
  Sep,
  Expander,
  ExternalController,
  Disk,
};

using LunAddress = std::array<uint8_t, 8>;

// One device of a fleet. What describes it (records, children, settings) is fixed when the fleet
// is loaded; its responders run one request at a time under its mutex, and its counters are
// atomic, so requests to different devices run side by side.
struct Device {
  Device(DeviceKind deviceKind, std::string deviceName, void *deviceHandle)
      : kind(deviceKind), name(std::move(deviceName)), handle(deviceHandle) {}
  Device(const Device &) = delete;
  Device &operator=(const Device &) = delete;

  // The device behind this one at an address, or null.
  Device *findTarget(const LunAddress &targetAddress) const;
  // Whether the SCSI direction codes 0x51 and 0x52 are accepted (information type 8).
  bool allowsControllerDirections() const;

  const DeviceKind kind;
  const std::string name;
  void *const handle;
  LunAddress address{};                                // of a device behind a controller
  std::map<uint32_t, std::vector<uint8_t>> info;       // information type -> record
  std::map<uint32_t, std::vector<Device *>> children;  // offered class -> children in order
  std::vector<Device *> targets;                       // devices behind it
  // Array controllers: what their controller commands answer.
  std::string accessId;
  std::string serialNumber;
  std::string firmwareRevision;

  std::mutex mutex;
  ConcurrencyCounter requests;
};

}  // namespace OstrelSim
