#pragma once

#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_DISCOVER_LOGICAL_DRIVES": makes the logical drives of an array. A reenumeration that
// started at the array itself (or a run outside any reenumeration) uses the records that array
// discovery stored; one that started elsewhere asks the library again for the controlling
// device's logical drives and keeps those of the array's map. Always a success.
class DiscoverLogicalDrive : public Schema::VisitorArray, public Core::DeviceOperation {
public:
    DiscoverLogicalDrive();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::Array &array) override;
    Common::string GetName() override;
    int GetKind() override;
};

} // namespace Operations
