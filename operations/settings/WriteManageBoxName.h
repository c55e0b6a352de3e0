#pragma once

#include "core/CapabilityPublisher.h"
#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_MANAGE_BOX_NAME", on a storage system: writes ATTR_NAME_BOX_NAME into the
// controller parameters' hardware name, at most its first 20 bytes and the rest of the field zero.
// Without the argument, or with an empty one, the stored name is cleared.
class WriteManageBoxName : public Schema::VisitorStorageSystem,
                           public Core::DeviceOperation,
                           public Core::CapabilityPublisher {
public:
    WriteManageBoxName();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::StorageSystem &system) override;
    Core::CapabilityPtr GetCapability(Core::DevicePtr device) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
