#pragma once

#include "core/CapabilityPublisher.h"
#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_EXPAND_ARRAY", on arrays: adds unassigned drives of the array's interface,
// in a usable state and at least as large as its members, and spreads every logical drive over
// the larger set through the array's plan, either widening the drive groups or, for RAID 50 and
// 60 on a controller with multiple parity groups, adding whole parity groups. The drives come in
// multiples of the groups its logical drives need. A drive or a count that the description does
// not offer is refused with nothing sent.
class WriteExpandArray : public Schema::VisitorArray, public Core::DeviceOperation, public Core::CapabilityPublisher {
public:
    WriteExpandArray();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::Array &array) override;
    Core::CapabilityPtr GetCapability(Core::DevicePtr device) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
