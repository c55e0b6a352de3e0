#pragma once

#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_DELETE_LOGICAL_DRIVE", on logical drives: removes the drive from its array.
// The array's last deleteable drive goes without touching the others; any other leaves a hole
// that the drives after it close by a transformation, so it needs the transformation filters.
// The controller's last logical drive takes the controller's settings back to their defaults
// first, and a failure there leaves the drive in place. When no fault-tolerant drive remains on
// the array, its spares become unassigned.
class WriteDeleteLogicalDrive : public Schema::VisitorLogicalDrive, public Core::DeviceOperation {
public:
    WriteDeleteLogicalDrive();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::LogicalDrive &drive) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
