#pragma once

#include "commands/DriveMap.h"
#include "core/CapabilityPublisher.h"
#include "core/DeviceOperation.h"
#include "schema/Array.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_SHRINK_ARRAY", on arrays of a controller that can change an array's capacity:
// takes data drives of the array out and lays every logical drive out on the drives that remain,
// through the array's plan, either narrowing the drive groups or, for RAID 50 and 60 on a
// controller with multiple parity groups, removing whole parity groups. The drives go in the
// steps the levels allow, as long as the rest hold the logical drives and the array's spares
// still cover its smallest remaining drive. A drive that is no data drive of the array is
// refused with nothing sent.
class WriteShrinkArray : public Schema::VisitorArray, public Core::DeviceOperation, public Core::CapabilityPublisher {
public:
    WriteShrinkArray();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::Array &array) override;
    Core::CapabilityPtr GetCapability(Core::DevicePtr device) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

// Whether every spare of the array is at least as large as the smallest of its data drives that
// the removal map keeps. Spares without a size, and spares of other arrays, are not compared.
bool SparesFitRemainingDrives(Schema::Array &array, const Core::DevicePtr &controller, const DriveMap &removal);

} // namespace Operations
