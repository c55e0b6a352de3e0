#pragma once

#include "core/CapabilityPublisher.h"
#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_CREATE_ARRAY", on storage systems and array controllers: plans an array of the
// named unassigned drives under the device and marks them data drives; nothing is sent, and the
// array reaches the controller with its first logical drive. Every named device must be a drive
// that the capability offers, all under one interface, else the request is refused before the
// tree changes. The capability lists the interfaces in a fixed order, each with its drives.
class WriteCreateArray : public Schema::VisitorStorageSystem,
                         public Schema::VisitorArrayController,
                         public Core::DeviceOperation,
                         public Core::CapabilityPublisher {
public:
    WriteCreateArray();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::StorageSystem &storageSystem) override;
    Core::OperationReturn Visit(Schema::ArrayController &controller) override;
    Core::CapabilityPtr GetCapability(Core::DevicePtr device) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
    Core::OperationReturn createArray(Core::Device &device);
};

} // namespace Operations
