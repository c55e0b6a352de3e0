#pragma once

#include "core/CapabilityPublisher.h"
#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_SET_CAPABILITY_MASK", on the root: turns the five flags of the capability mask
// on and off, argument by argument in the order given. EXPERIMENTAL sets LD_ALIGNMENT with it, so
// the later of the two arguments decides LD_ALIGNMENT. An argument it does not know ends the
// visit with ATTR_VALUE_STATUS_FAILURE, keeping what the earlier ones set.
class WriteSetCapabilityMask : public Schema::VisitorModRoot,
                               public Core::DeviceOperation,
                               public Core::CapabilityPublisher {
public:
    WriteSetCapabilityMask();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::ModRoot &root) override;
    Core::CapabilityPtr GetCapability(Core::DevicePtr device) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
