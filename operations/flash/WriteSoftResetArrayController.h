#pragma once

#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_SOFT_RESET_ARRAY_CONTROLLER": asks the controller to reset itself, with one BMIC
// command without data. Kept as the controller family has always answered it: the outcome is not
// looked at, so a reset the controller rejects still answers a success. Takes no arguments; it
// neither waits for the controller nor refreshes the tree.
class WriteSoftResetArrayController : public Schema::VisitorArrayController, public Core::DeviceOperation {
public:
    WriteSoftResetArrayController();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::ArrayController &controller) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
