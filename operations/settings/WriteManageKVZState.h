#pragma once

#include "core/CapabilityPublisher.h"
#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_MANAGE_KVZ_STATE", on a storage system: turns access control on when
// ATTR_NAME_KVZ_STATE is ATTR_VALUE_KVZ_STATE_ENABLED (the reported list goes back with the
// first online initiator added, so one host keeps access), off for any other text or none.
class WriteManageKVZState : public Schema::VisitorStorageSystem,
                            public Core::DeviceOperation,
                            public Core::CapabilityPublisher {
public:
    WriteManageKVZState();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::StorageSystem &system) override;
    Core::CapabilityPtr GetCapability(Core::DevicePtr device) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
