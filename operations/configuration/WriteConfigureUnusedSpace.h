#pragma once

#include "core/CapabilityPublisher.h"
#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_CONFIGURE_UNUSED_SPACE", on arrays: fills the array's free space with logical
// drives, one create-logical-drive request after another, each with the level asked for (or the
// default of what creating offers), its default parity-group count, stripe and sectors, the largest
// size offered and the accelerator on where it is offered, and the controller refreshed after
// each. It ends when the array no longer offers creating, a step fails, or a create leaves the free
// space as it was. An array that offers no create succeeds at once.
class WriteConfigureUnusedSpace : public Schema::VisitorArray,
                                  public Core::DeviceOperation,
                                  public Core::CapabilityPublisher {
public:
    WriteConfigureUnusedSpace();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::Array &array) override;
    // The RAID levels that creating a logical drive offers on the array now, with its default.
    Core::CapabilityPtr GetCapability(Core::DevicePtr device) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
