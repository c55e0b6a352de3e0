#pragma once

#include "core/CapabilityPublisher.h"
#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_REPLACE_ARRAY", on arrays: moves every logical drive of the array onto the
// drives of another array of its controller, an empty one of as many drives with room for them,
// or a new one planned over exactly as many suitable unassigned drives of one interface. Only an
// offered target, or offered drives, are taken, checked before the tree changes or anything is
// sent; a new array that the replace then fails to fill is marked pending, so the next discovery
// drops it. The plan is discarded whatever the outcome.
class WriteReplaceArray : public Schema::VisitorArray, public Core::DeviceOperation, public Core::CapabilityPublisher {
public:
    WriteReplaceArray();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::Array &array) override;
    Core::CapabilityPtr GetCapability(Core::DevicePtr device) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
