#pragma once

#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_DISABLE_OTHER_CONTROLLER", on a remote array controller that is the active or
// primary one of a redundant pair and supports the command: takes its partner out of service. It
// answers the command's outcome, so a partner the controller did not disable is not reported as
// disabled.
class WriteDisableOtherController : public Schema::VisitorArrayController, public Core::DeviceOperation {
public:
    WriteDisableOtherController();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::ArrayController &controller) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
