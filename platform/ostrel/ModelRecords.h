#pragma once

#include "platform/ostrel/ControllerModel.h"
#include "platform/ostrel/EnclosureModel.h"
#include "platform/ostrel/LogicalDriveModel.h"
#include "platform/ostrel/TargetModel.h"

#include <array>
#include <cstdint>
#include <vector>

namespace OstrelSim {

class FleetNode;

// The device models, read from their descriptions (README beside this file). Each reader takes
// the keys of its own model; the loader checks which keys a device may have.
namespace ModelRecords {

struct ControllerDefaults {
    bool sas = true;
    bool swappedDriveNumbers = false;
};

ControllerModel controller(const FleetNode &node, const ControllerDefaults &defaults);
EnclosureModel enclosure(const FleetNode &node, uint8_t defaultBoxIndex);
// The identify data of a device behind a controller. `inherited` holds what the device takes from
// its enclosure (port, box, paths, box index) unless its own description says otherwise.
TargetModel target(const FleetNode &node, const TargetModel &inherited);
LogicalDriveModel logicalDrive(const FleetNode &node);
// The 8 bytes of a WWID: the description's, or one made from a sequence number.
std::array<uint8_t, 8> wwid(const FleetNode &node, uint32_t sequence);

} // namespace ModelRecords
} // namespace OstrelSim
