#pragma once

#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_REMOVE_ARRAY_GAPS", on arrays with free space between their logical drives:
// moves the logical drives together through the array's plan, sending only the drives whose
// place changes. It takes no arguments; every refusal comes from the plan's commit.
class WriteRemoveArrayGaps : public Schema::VisitorArray, public Core::DeviceOperation {
public:
    WriteRemoveArrayGaps();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::Array &array) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
