#pragma once

#include "core/CapabilityPublisher.h"
#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_FLASH_DRIVE_PELLIS_CARRIER": writes a firmware image that the caller holds in
// memory to the carrier of a physical drive. It runs on the drive and sends its one BMIC command
// to the array controller that carries it (carrierController), naming the drive by its device
// number; without such a controller it fails and sends nothing.
class WriteFlashDrivePellisCarrier : public Schema::VisitorPhysicalDrive,
                                     public Core::DeviceOperation,
                                     public Core::CapabilityPublisher {
public:
    WriteFlashDrivePellisCarrier();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::PhysicalDrive &drive) override;
    Core::CapabilityPtr GetCapability(Core::DevicePtr device) override;
    Common::string GetName() override;
    int GetKind() override;
    // A firmware image shows only once it is active: the caller rediscovers what it flashed.
    bool RereadsAfterPartialWrite() const override { return false; }

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
