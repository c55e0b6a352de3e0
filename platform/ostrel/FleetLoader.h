#pragma once

#include "platform/ostrel/Fleet.h"
#include "platform/ostrel/FleetNode.h"
#include "platform/ostrel/TargetModel.h"

#include <cstdint>
#include <memory>
#include <optional>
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
    Device &addDevice(const FleetNode &node, DeviceKind kind, const std::string &defaultName, Device *parent,
                      bool withHandle = true);
    void loadArrayController(const FleetNode &node, const std::string &defaultName);
    void loadFailedController(const FleetNode &node, const std::string &defaultName);
    void loadHostBusAdapter(const FleetNode &node, const std::string &defaultName);
    void loadOtherController(const FleetNode &node, const std::string &defaultName);
    void loadLogicalDrives(const FleetNode &controllerNode, Device &controller);
    void loadExtents(const FleetNode &driveNode, Device &drive);
    void loadPhysicalDrives(const FleetNode &controllerNode, Device &controller);
    void loadTapeDrives(const FleetNode &controllerNode, Device &controller);
    void loadRemoteDevices(const FleetNode &parentNode, Device &parent);
    void loadEnclosures(const FleetNode &controllerNode, Device &controller);
    void loadTargets(const FleetNode &parentNode, Device &controller);
    // SEPs or expanders listed under `key`, behind `controller`, inside `parent` (an enclosure or
    // the controller itself), taking what `inherited` holds as their defaults.
    void loadNumberedTargets(const FleetNode &parentNode, const char *key, DeviceKind kind, Device &parent,
                             Device &controller, const TargetModel &inherited);
    void addSep(Device &sep, const FleetNode &node);
    // Files a device behind its controller under its device number and its LUN address.
    void placeBehind(const FleetNode &node, Device &controller, Device &device, std::optional<uint16_t> number,
                     std::optional<LunAddress> address);

    Fleet &fleet_;
    uint32_t wwidSequence_ = 0;
};

} // namespace OstrelSim
