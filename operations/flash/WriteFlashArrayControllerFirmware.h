#pragma once

#include "core/CapabilityPublisher.h"
#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_FLASH_ARRAY_CONTROLLER_FIRMWARE": writes a firmware image that the caller holds
// in its memory to a controller. Background activity is paused, the collection buffer emptied,
// the image handed over in numbered pieces of 16 KiB, flashed, and background activity resumed.
// A failed piece or flash stops the chain and leaves background activity paused: the controller is
// left as the failure found it, for the caller (the flash engine resumes it).
class WriteFlashArrayControllerFirmware : public Schema::VisitorArrayController,
                                          public Core::DeviceOperation,
                                          public Core::CapabilityPublisher {
public:
    WriteFlashArrayControllerFirmware();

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
