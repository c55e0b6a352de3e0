#pragma once

#include "core/CapabilityPublisher.h"
#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_SET_LOGICAL_DRIVE_NAME", on logical drives: stores a label of at most 64
// characters on the controller (BMIC 0x57) with the drive's volume identifier read first (0x10).
// Characters past the 64th are dropped and those outside 7-bit ASCII sent as blanks.
class WriteSetLogicalDriveName : public Schema::VisitorLogicalDrive,
                                 public Core::DeviceOperation,
                                 public Core::CapabilityPublisher {
public:
    WriteSetLogicalDriveName();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::LogicalDrive &drive) override;
    Core::CapabilityPtr GetCapability(Core::DevicePtr device) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
