#pragma once

#include "core/CapabilityPublisher.h"
#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_MANAGE_KVZ_ACL": grants (action add) and revokes (action remove) the access of
// the initiators its ATTR_NAME_UNIQUE_ID arguments name, to every logical drive when run on a
// storage system, to one when run on a logical drive. Only the entries it changes are sent. On
// a storage system whose controller has no such access list it succeeds without a command, as
// the storage-system visit always has; the logical-drive visit fails there.
class WriteManageKVZACL : public Schema::VisitorStorageSystem,
                          public Schema::VisitorLogicalDrive,
                          public Core::DeviceOperation,
                          public Core::CapabilityPublisher {
public:
    WriteManageKVZACL();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::StorageSystem &system) override;
    Core::OperationReturn Visit(Schema::LogicalDrive &drive) override;
    Core::CapabilityPtr GetCapability(Core::DevicePtr device) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
    bool changeAccessList(Schema::StorageSystem &system, unsigned short lun);
};

} // namespace Operations
