#pragma once

#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_SET_BOOT_CONTROLLER", on array controllers: puts the controller's record first
// in the system ROM's controller boot order, adding one when the ROM does not list the controller
// yet. Offered while the health driver is present, for a local controller in a known slot whose
// ROM order can be read. Its failures are reasons of the unavailable vocabulary, reported under
// ATTR_NAME_STATUS word for word.
class WriteSetBootController : public Schema::VisitorArrayController, public Core::DeviceOperation {
public:
    WriteSetBootController();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::ArrayController &controller) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
