#pragma once

#include "platform/ostrel/ConcurrencyCounter.h"
#include "platform/ostrel/ControllerModel.h"
#include "platform/ostrel/DeviceKind.h"
#include "platform/ostrel/EnclosureModel.h"
#include "platform/ostrel/LogicalDriveModel.h"
#include "platform/ostrel/SepFirmware.h"
#include "platform/ostrel/TargetModel.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace OstrelSim {

using LunAddress = std::array<uint8_t, 8>;

// One device of a fleet. What describes it (records, children, models) is fixed when the fleet is
// loaded; only its presence (hot-plug) and the state its models keep change afterwards. Its
// responders run one request at a time under its mutex, and its counters are atomic, so requests
// to different devices run side by side.
struct Device {
    Device(DeviceKind deviceKind, std::string deviceName, void *deviceHandle)
        : kind(deviceKind), name(std::move(deviceName)), handle(deviceHandle)
    {
    }
    Device(const Device &) = delete;
    Device &operator=(const Device &) = delete;

    // The reachable device behind this one at an address, or null.
    Device *findTarget(const LunAddress &targetAddress) const;
    // Present, and so is every device above it: a removed controller takes its drives with it.
    bool reachable() const;
    // Whether the SCSI direction codes 0x51 and 0x52 are accepted (information type 8).
    bool allowsControllerDirections() const;
    // The lock of what its controller's commands read or change of it (a drive's erase word, a
    // tape's peripheral type, an enclosure's chassis block): the mutex of the device above it, its
    // own at the top. Taken after the device's own mutex, never before it.
    std::mutex &controllerLock() { return parent != nullptr ? parent->mutex : mutex; }

    const DeviceKind kind;
    const std::string name;
    void *const handle;
    Device *parent = nullptr; // in the fleet, not the library
    std::atomic<bool> present{true};
    LunAddress address{};                               // of a device behind a controller
    std::map<uint32_t, std::vector<uint8_t>> info;      // information type -> record
    std::map<uint32_t, std::vector<Device *>> children; // offered class -> children in order
    std::vector<Device *> targets;                      // devices behind it
    // The models of what its commands answer; each device has those of its kind.
    std::unique_ptr<ControllerModel> controller;
    std::unique_ptr<TargetModel> target;
    std::unique_ptr<SepFirmware> firmware;
    std::unique_ptr<EnclosureModel> enclosure;
    std::unique_ptr<LogicalDriveModel> logicalDrive;

    std::mutex mutex;
    ConcurrencyCounter requests;
    ConcurrencyCounter downloads; // WRITE BUFFER downloads through this controller
};

} // namespace OstrelSim
