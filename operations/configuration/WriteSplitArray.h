#pragma once

#include "core/CapabilityPublisher.h"
#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_SPLIT_ARRAY", on mirrored arrays: every logical drive of the array keeps the
// chosen drives (one of every mirror pair, or the chosen part of every three-way set) one mirror
// level lower, and the controller makes of the other drives a new logical drive at the lowest free
// number, with a new volume signature and, on request, hidden. The capability asks the controller
// for each logical drive's pairs (0x5D), so offering or describing the operation sends those.
// Chosen drives must make one of the combinations the capability offers, and every logical drive
// needs a free number, all checked before the first configuration command; a failed command ends
// the run, and the drives split before it stay split.
class WriteSplitArray : public Schema::VisitorArray, public Core::DeviceOperation, public Core::CapabilityPublisher {
public:
    WriteSplitArray();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::Array &array) override;
    Core::CapabilityPtr GetCapability(Core::DevicePtr device) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
