#pragma once

#include "core/CapabilityPublisher.h"
#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_FLASH_FBWC": writes a firmware image that the caller holds in memory to the
// controller's flash-backed write-cache module, whole, in one BMIC command. Unlike the controller
// flash it neither pauses background activity nor cuts the image into pieces.
class WriteFlashFBWC : public Schema::VisitorArrayController,
                       public Core::DeviceOperation,
                       public Core::CapabilityPublisher {
public:
    WriteFlashFBWC();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::ArrayController &controller) override;
    Core::CapabilityPtr GetCapability(Core::DevicePtr device) override;
    Common::string GetName() override;
    int GetKind() override;
    // A firmware image shows only once it is active: the caller rediscovers what it flashed.
    bool RereadsAfterPartialWrite() const override { return false; }

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
