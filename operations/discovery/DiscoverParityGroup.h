#pragma once

#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_DISCOVER_PARITY_GROUPS": the parity groups of a RAID 50 or 60 logical drive, from the
// group number that the controller gives each data drive. Always a success.
class DiscoverParityGroup : public Schema::VisitorLogicalDrive, public Core::DeviceOperation {
public:
    DiscoverParityGroup();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::LogicalDrive &drive) override;
    Common::string GetName() override;
    int GetKind() override;
};

} // namespace Operations
