#pragma once

#include "core/CapabilityPublisher.h"
#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_FLASH_SEP_FIRMWARE": writes a firmware image that the caller holds in memory
// (named by address and size) to enclosure processors. On a processor it flashes that one:
// background activity paused, the image downloaded in the product's mode (mode 0xEF on a thread of
// its own, then activated, waited for and looked for again), background activity resumed when all
// went well. On an array controller or a storage system it flashes the processors of one product,
// or a list given by unique id, behind it (FlashBehindController). After a failure background
// activity stays paused: the caller that flashes decides when to resume it. One object serves
// every device and keeps nothing between performs.
class WriteFlashSEPFirmware : public Schema::VisitorArrayController,
                              public Schema::VisitorSEP,
                              public Schema::VisitorStorageSystem,
                              public Core::DeviceOperation,
                              public Core::CapabilityPublisher {
public:
    WriteFlashSEPFirmware();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::ArrayController &controller) override;
    Core::OperationReturn Visit(Schema::SEP &sep) override;
    Core::OperationReturn Visit(Schema::StorageSystem &storageSystem) override;
    Core::CapabilityPtr GetCapability(Core::DevicePtr device) override;
    Common::string GetName() override;
    int GetKind() override;
    // A firmware image shows only once it is active: the caller rediscovers what it flashed.
    bool RereadsAfterPartialWrite() const override { return false; }

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
