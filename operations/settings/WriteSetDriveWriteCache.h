#pragma once

#include "core/CapabilityPublisher.h"
#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_SET_DRIVE_WRITE_CACHE", on configured storage systems and array controllers
// that report the setting: switches the write cache of the drives behind the controller on, or,
// with any other argument or none, off.
class WriteSetDriveWriteCache : public Schema::VisitorStorageSystem,
                                public Schema::VisitorArrayController,
                                public Core::DeviceOperation,
                                public Core::CapabilityPublisher {
public:
    WriteSetDriveWriteCache();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::StorageSystem &storageSystem) override;
    Core::OperationReturn Visit(Schema::ArrayController &controller) override;
    Core::CapabilityPtr GetCapability(Core::DevicePtr device) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
    template <class Device>
    Core::OperationReturn setDriveWriteCache(Device &device);
};

} // namespace Operations
