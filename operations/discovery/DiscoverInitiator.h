#pragma once

#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_DISCOVER_INITIATORS": one initiator below a storage system per host port that the
// box or this server knows: those of the box's access control list, its connection names, the
// hosts logged in to it, this server's own adapters and the hosts it keeps attributes for, in that
// order, each once. Each gets its connection name, whether it is this server's, whether it is
// logged in and, where the box has host modes, its host mode. On the way the box's access-control
// state is published and its access list kept for the associations. A failed command of the chain
// creates no initiator. Offered on configured boxes of the access-control controllers only.
class DiscoverInitiator : public Schema::VisitorStorageSystem, public Core::DeviceOperation {
public:
    DiscoverInitiator();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::StorageSystem &system) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
