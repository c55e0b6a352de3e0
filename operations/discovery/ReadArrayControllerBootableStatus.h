#pragma once

#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_READ_ARRAY_CONTROLLER_BOOTABLE_STATUS": publishes ATTR_NAME_IS_BOOT_CONTROLLER on an
// array controller, TRUE when the system ROM's controller boot order names it first by its board
// id and slot. Always succeeds; offered only where the boot order can be read and the controller
// sits in a known slot with a board id and no cabinet location.
class ReadArrayControllerBootableStatus : public Schema::VisitorArrayController, public Core::DeviceOperation {
public:
    ReadArrayControllerBootableStatus();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::ArrayController &controller) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
