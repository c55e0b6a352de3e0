#pragma once

#include "core/CapabilityPublisher.h"
#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_HEAL_ARRAY", on arrays without spares none of whose logical drives is OK,
// while the experimental switch is on: puts as many suitable unassigned drives of the array's
// interface in place of its failed data drives and writes every logical drive's new layout, a
// failed one set anew (0x51), any other changed (0x54). Each named drive must be one the
// description offers, checked before anything is sent; the plan is discarded whatever the outcome.
class WriteHealArray : public Schema::VisitorArray, public Core::DeviceOperation, public Core::CapabilityPublisher {
public:
    WriteHealArray();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::Array &array) override;
    Core::CapabilityPtr GetCapability(Core::DevicePtr device) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
