#pragma once

#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_DISCOVER_EXTERNAL_ARRAY_CONTROLLERS": the array controllers that a local controller
// lists among its physical LUNs (device type 7), each identified through the local controller and
// asked for its device-identification page through the pass-through, then added below it. An
// external controller that cannot be identified stops the walk with that failure; those found
// before it stay. One object serves every controller and keeps nothing.
class DiscoverExternalArrayController : public Schema::VisitorArrayController, public Core::DeviceOperation {
public:
    DiscoverExternalArrayController();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::ArrayController &controller) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
