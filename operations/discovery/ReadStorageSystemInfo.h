#pragma once

#include "core/CapabilityPublisher.h"
#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_READ_STORAGE_SYSTEM_INFO": reads a storage system through its own controller path
// and publishes on it the counts, the controller-level groups that a local controller's read
// publishes too, the box name, the redundancy mode with the box's redundancy record, and the node
// name. A failed command of the chain skips every later step; the surface and MNP senses only
// skip their own. Its capability is the RAID and stripe-size tree of the box's first controller
// with the host modes that the box reports. One object serves every storage system.
class ReadStorageSystemInfo : public Schema::VisitorStorageSystem,
                              public Core::CapabilityPublisher,
                              public Core::DeviceOperation {
public:
    ReadStorageSystemInfo();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::StorageSystem &system) override;
    Core::CapabilityPtr GetCapability(Core::DevicePtr device) override;
    Common::string GetName() override;
    int GetKind() override;
};

} // namespace Operations
