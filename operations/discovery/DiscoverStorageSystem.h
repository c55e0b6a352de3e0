#pragma once

#include "core/DeviceOperation.h"
#include "schema/StorageSystemCollector.h"
#include "schema/Visitor.h"
#include "transport/BMICDevice.h"

#include <cstdint>

namespace Operations {

// The root's discovery of the external storage systems: boxes with controllers of their own that
// the host reaches through an adapter or an array controller. Every path to one box (one remote
// controller behind one local controller) becomes a record of the one storage system that stands
// for the box's chassis serial number. It always succeeds: a remote controller that cannot be read
// is left out and the walk goes on.
class DiscoverStorageSystem : public Schema::VisitorModRoot, public Core::DeviceOperation {
public:
    DiscoverStorageSystem();

    using Core::DeviceOperation::Visit;
    // Hands the systems to the root in ascending serial-number order and publishes the
    // device-information library's version on it.
    Core::OperationReturn Visit(Schema::ModRoot &root) override;
    Common::string GetName() override;
    int GetKind() override;

    // Fills the map with the systems visible now, keyed by chassis serial number; the caller owns
    // them. The storage systems' own refresh finds its paths again through it.
    static void CollectStorageSystems(Schema::StorageSystemMap &systems);
    // The path probe: whether the remote controller on this path is one the box prefers, and the
    // first bit of its slot-control flags. The redundancy reply is read as the command leaves it.
    static void ReadPathState(BMICDevice &bmic, uint8_t &pathFlag, uint8_t &slotControlFlag);
};

} // namespace Operations
