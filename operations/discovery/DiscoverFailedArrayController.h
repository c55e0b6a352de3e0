#pragma once

#include "core/DeviceOperation.h"
#include "platform/ostrel/include/ostrel.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_DISCOVER_FAILED_ARRAY_CONTROLLERS": the array controllers that the library lists as
// failed, one leaf below the root each, with location, board id, code name (when the discovery
// mask admits it) and last lockup code. Always a success; a controller whose record cannot be
// read is left out.
class DiscoverFailedArrayController : public Schema::VisitorModRoot, public Core::DeviceOperation {
public:
    DiscoverFailedArrayController();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::ModRoot &root) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    void createDevice(Schema::ModRoot &root, const OSTREL_HOST_DEVICE_INFO &info, void *handle);
};

} // namespace Operations
