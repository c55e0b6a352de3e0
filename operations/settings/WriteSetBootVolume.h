#pragma once

#include "core/CapabilityPublisher.h"
#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_SET_BOOT_VOLUME", on array controllers and storage systems: puts a logical
// drive's or remote volume's identifier into the controller parameters' primary or secondary
// boot volume; the other slot keeps the controller's choice. The identifier must be 32
// hexadecimal digits, or nothing is sent.
class WriteSetBootVolume : public Schema::VisitorArrayController,
                           public Schema::VisitorStorageSystem,
                           public Core::DeviceOperation,
                           public Core::CapabilityPublisher {
public:
    WriteSetBootVolume();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::ArrayController &controller) override;
    Core::OperationReturn Visit(Schema::StorageSystem &storageSystem) override;
    Core::CapabilityPtr GetCapability(Core::DevicePtr device) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
    template <class Device>
    Core::OperationReturn setBootVolume(Device &device);
};

} // namespace Operations
