#pragma once

#include "core/CapabilityPublisher.h"
#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_MOVE_ARRAY", on arrays: lays the array's logical drives out on a drive set the
// caller names, as many drives as the array has data drives, each one of its own data drives or a
// suitable unassigned drive of its interface with room for them; the array keeps its identity and
// gives up its spares. A named drive that is neither is refused before anything is sent. The plan
// is discarded whatever the outcome.
class WriteMoveArray : public Schema::VisitorArray, public Core::DeviceOperation, public Core::CapabilityPublisher {
public:
    WriteMoveArray();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::Array &array) override;
    Core::CapabilityPtr GetCapability(Core::DevicePtr device) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
