#pragma once

#include "core/CapabilityPublisher.h"
#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_SET_PREFERRED_PATH", on logical drives of a storage system in asymmetrical
// active-active mode: gives the drive to the box's controller in I/O slot "0" or "1" by editing
// its bit in the current and preferred ownership maps of the redundant parameters (sensed with
// 0x82, written back whole with 0x81); every other drive keeps the owner the controller reported.
class WriteSetPreferredPath : public Schema::VisitorLogicalDrive,
                              public Core::DeviceOperation,
                              public Core::CapabilityPublisher {
public:
    WriteSetPreferredPath();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::LogicalDrive &drive) override;
    Core::CapabilityPtr GetCapability(Core::DevicePtr device) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
