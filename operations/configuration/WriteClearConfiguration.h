#pragma once

#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_CLEAR_CONFIGURATION", on storage systems and array controllers: takes the
// controller's settings back to their defaults, deletes every logical drive at or below it
// (highest data offset first) and marks every array pending, so that the next reenumeration
// drops them. Each step runs only after the one before it succeeded; nothing done before a failure
// is undone. Not offered on a remote controller, on one without a configuration or on one in
// host-bus-adapter mode.
class WriteClearConfiguration : public Schema::VisitorStorageSystem,
                                public Schema::VisitorArrayController,
                                public Core::DeviceOperation {
public:
    WriteClearConfiguration();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::StorageSystem &storageSystem) override;
    Core::OperationReturn Visit(Schema::ArrayController &controller) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
