#pragma once

#include "core/CapabilityPublisher.h"
#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_CREATE_INITIATOR", on a storage system: adds an initiator to the controller's
// server-name table, or renames one already listed, and writes the table back sorted by
// identifier. A create that would leave more than the table's 63 records fails and writes
// nothing, so no other host's record is dropped.
class WriteCreateInitiator : public Schema::VisitorStorageSystem,
                             public Core::DeviceOperation,
                             public Core::CapabilityPublisher {
public:
    WriteCreateInitiator();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::StorageSystem &system) override;
    Core::CapabilityPtr GetCapability(Core::DevicePtr device) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
