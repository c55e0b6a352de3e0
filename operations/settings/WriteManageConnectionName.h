#pragma once

#include "core/CapabilityPublisher.h"
#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_MANAGE_CONNECTION_NAME", on an initiator: gives it a connection name (an empty
// one removes its record) and rebuilds the storage system's server-name table from its initiators
// in tree order. The new name is published on the initiator before the table is sent and stays
// there when the send fails; rediscovery shows what the controller keeps. More named initiators
// than the table's 63 records fail without a write.
class WriteManageConnectionName : public Schema::VisitorInitiator,
                                  public Core::DeviceOperation,
                                  public Core::CapabilityPublisher {
public:
    WriteManageConnectionName();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::Initiator &initiator) override;
    Core::CapabilityPtr GetCapability(Core::DevicePtr device) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
