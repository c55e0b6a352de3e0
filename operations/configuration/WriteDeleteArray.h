#pragma once

#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_DELETE_ARRAY", on arrays: deletes the array's logical drives (highest data
// offset first) and marks the array pending, so that the next reenumeration drops it; a planned
// array without logical drives sends nothing. The controller's last array takes the controller's
// settings back to their defaults first. Each step runs only after the one before it succeeded;
// nothing done before a failure is undone. Offered on every array (the default filter).
class WriteDeleteArray : public Schema::VisitorArray, public Core::DeviceOperation {
public:
    WriteDeleteArray();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::Array &array) override;
    Common::string GetName() override;
    int GetKind() override;
};

} // namespace Operations
