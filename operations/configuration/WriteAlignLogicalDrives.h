#pragma once

#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_ALIGN_LOGICAL_DRIVES", on arrays with unaligned logical drives while drive
// alignment is on: lays the logical drives out again from the start of the array, in their order,
// each at a multiple of its alignment, through the array's plan. It takes no arguments; every
// refusal comes from the plan's commit.
class WriteAlignLogicalDrives : public Schema::VisitorArray, public Core::DeviceOperation {
public:
    WriteAlignLogicalDrives();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::Array &array) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
