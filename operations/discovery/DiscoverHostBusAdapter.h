#pragma once

#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_DISCOVER_HOST_BUS_ADAPTERS": one host bus adapter below the root for every adapter
// of the device-information library (named by its world-wide names) and for every array
// controller that the library's controller enumerator finds, seen as the host's adapter (named by
// its SAS addresses, or, without SAS features, only marked when it has no access id). It never
// fails: what cannot be read is left out, and two warning statuses mark the adapters without a
// SAS address or access id. The root also gets the library's version.
class DiscoverHostBusAdapter : public Schema::VisitorModRoot, public Core::DeviceOperation {
public:
    DiscoverHostBusAdapter();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::ModRoot &root) override;
    Common::string GetName() override;
    int GetKind() override;
};

} // namespace Operations
