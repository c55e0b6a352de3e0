#pragma once

#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_TOGGLE_ACTIVE_ROM_IMAGE": has the controller switch its active firmware ROM
// image, with one BMIC command without data whose failure is reported. Takes no arguments.
class WriteToggleActiveRomImage : public Schema::VisitorArrayController, public Core::DeviceOperation {
public:
    WriteToggleActiveRomImage();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::ArrayController &controller) override;
    Common::string GetName() override;
    int GetKind() override;
    // Which firmware image runs shows only after a reset: the caller rediscovers the device.
    bool RereadsAfterPartialWrite() const override { return false; }

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
