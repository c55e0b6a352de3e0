#pragma once

#include "core/CapabilityPublisher.h"
#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_CREATE_LOGICAL_DRIVE", on arrays: carves one logical drive, or several equal
// volumes, out of the free space at the end of the array, under the lowest numbers no logical drive
// of the controller holds. Each is written with SET LOGICAL DRIVE CONFIGURATION (0x51), given its
// accelerator when asked, read back and stamped with a volume signature. A RAID level outside the
// table, a drive count the level cannot take, a missing or zero stripe, no array controller or an
// alignment under 512 bytes is refused before anything is sent. Volumes already written stay when
// a later one fails; the answer names a drive as made only when the controller holds what the run
// sent there. A number the tree shows free but the controller holds (another host made a drive
// there) fails the run with NO_DRIVES and has the tree read again. The controller's first logical
// drive rediscovers the controller and puts its settings back to their defaults.
class WriteCreateLogicalDrive : public Schema::VisitorArray,
                                public Core::DeviceOperation,
                                public Core::CapabilityPublisher {
public:
    WriteCreateLogicalDrive();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::Array &array) override;
    // The RAID levels, parity-group counts, stripe sizes and sectors per track the array takes,
    // each path ending in the sizes and volume counts it allows (WriteCreateLogicalDriveCapability.cpp).
    Core::CapabilityPtr GetCapability(Core::DevicePtr device) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
