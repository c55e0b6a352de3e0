#pragma once

#include "core/CapabilityPublisher.h"
#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_MOVE_LOGICAL_DRIVE", on logical drives: moves a drive, its level, stripe and
// size unchanged, onto another array of its controller with as many data drives and room for it,
// or onto a new array of exactly as many suitable unassigned drives of one interface; then the
// source array's plan closes the gap it leaves. Only an offered target or exactly the drive count
// of offered drives is taken, checked before the tree changes; a new array that the move then
// fails to fill is marked pending, so the next discovery drops it.
class WriteMoveLogicalDrive : public Schema::VisitorLogicalDrive,
                              public Core::DeviceOperation,
                              public Core::CapabilityPublisher {
public:
    WriteMoveLogicalDrive();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::LogicalDrive &drive) override;
    Core::CapabilityPtr GetCapability(Core::DevicePtr device) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
