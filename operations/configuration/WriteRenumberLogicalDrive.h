#pragma once

#include "core/CapabilityPublisher.h"
#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_REORDER_LOGICAL_DRIVE", on logical drives: gives the logical drive the number
// named by ATTR_NAME_DRIVE_NUMBER, and the drive that held it the drive's own (BMIC 0x56). The
// number must be given and lie below the controller's logical-drive count, or nothing is sent.
class WriteRenumberLogicalDrive : public Schema::VisitorLogicalDrive,
                                  public Core::DeviceOperation,
                                  public Core::CapabilityPublisher {
public:
    WriteRenumberLogicalDrive();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::LogicalDrive &drive) override;
    Core::CapabilityPtr GetCapability(Core::DevicePtr device) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
