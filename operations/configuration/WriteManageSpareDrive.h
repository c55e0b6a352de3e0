#pragma once

#include "core/CapabilityPublisher.h"
#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_MANAGE_SPARE_DRIVE", on arrays: the drives named (ATTR_NAME_UNIQUE_ID, any
// number, none at all) become the array's whole spare set. The controller keeps spares in each
// logical drive's configuration, so every logical drive of the array is sensed and set again with
// the new spare map; without predictive spare rebuild RAID 0 drives keep theirs. An array without
// logical drives keeps the set in the tree until its first logical drive is written. Spares of
// other arrays may be shared; a data drive is never taken, and every named drive is checked before
// anything is sent.
class WriteManageSpareDrive : public Schema::VisitorArray,
                              public Core::DeviceOperation,
                              public Core::CapabilityPublisher {
public:
    WriteManageSpareDrive();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::Array &array) override;
    Core::CapabilityPtr GetCapability(Core::DevicePtr device) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
