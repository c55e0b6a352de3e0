#pragma once

#include "platform/ostrel/include/ostrel.h"
#include "transport/SCSIDevice.h"

// SCSI access to a device behind a controller (control code 0x8005): the controller's handle and
// the device's 8-byte address, together the target. A default-built one has no handle and sends
// nothing.
class ConcretePassThruDevice : public SCSIDevice {
public:
    ConcretePassThruDevice() : target_{} {}
    explicit ConcretePassThruDevice(const OSTREL_PASSTHRU_TARGET &target) : target_(target) {}

    bool send(ScsiRequest &request) override;
    uint32_t getMaxTransferLength() override { return 0; }
    bool rescan() override { return false; }

    const OSTREL_PASSTHRU_TARGET &getTarget() const { return target_; }
    void *getHandle() const { return target_.handle; }
    void setHandle(void *handle) { target_.handle = handle; }

private:
    OSTREL_PASSTHRU_TARGET target_;
};
