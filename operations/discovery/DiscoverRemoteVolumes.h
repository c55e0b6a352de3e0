#pragma once

#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_DISCOVER_REMOTE_VOLUMES": one remote volume below a controller per remote logical
// drive that the library lists under the controller's handle, with its identity, number, use,
// access name and enclosure. Always a success; a controller without a handle has none.
class DiscoverRemoteVolumes : public Schema::VisitorArrayController, public Core::DeviceOperation {
public:
    DiscoverRemoteVolumes();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::ArrayController &controller) override;
    Common::string GetName() override;
    int GetKind() override;
};

} // namespace Operations
