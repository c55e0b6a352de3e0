#pragma once

#include "core/CapabilityPublisher.h"
#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_MIGRATE_LOGICAL_DRIVE", on logical drives: changes a drive's RAID level,
// parity group count and stripe size in place (and, while the experimental switch is on, its
// parity distribution and shift) through the array's plan. Offers only the combinations the
// controller supports that suit the array's drive count, fit the space the array can give the
// drive, that the transformation cache can carry out and that stay within the largest safe full
// stripe; a level, group count or stripe size outside that offer is refused with nothing sent.
class WriteMigrateLogicalDrive : public Schema::VisitorLogicalDrive,
                                 public Core::DeviceOperation,
                                 public Core::CapabilityPublisher {
public:
    WriteMigrateLogicalDrive();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::LogicalDrive &drive) override;
    Core::CapabilityPtr GetCapability(Core::DevicePtr device) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
