#pragma once

#include "transport/SCSIDevice.h"

// SCSI access to one library handle (control code 0x8002). The two special transfer kinds go out
// only when the controller's features permit them.
class ConcreteSCSIDevice : public SCSIDevice {
public:
    explicit ConcreteSCSIDevice(void *handle) : handle_(handle) {}

    bool send(ScsiRequest &request) override;
    uint32_t getMaxTransferLength() override { return 0; }
    // Asks the library to rescan the controller's buses, then sends the controller rescan.
    bool rescan() override;

    void *getHandle() const { return handle_; }
    void setHandle(void *handle) { handle_ = handle; }

private:
    void *handle_;
};
