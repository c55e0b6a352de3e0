#pragma once

#include "transport/BMICDevice.h"
#include "transport/SCSIDevice.h"

#include <cstdint>

// Reaches a target behind a storage box by wrapping each SCSI command in a 16-byte vendor block:
// 0xC5, the target number, 0, then the command's CDB from byte 3 on. Built on the stack for one
// target; its BMIC side sends nothing.
class ConcreteC5PassThroughDevice : public BMICDevice, public SCSIDevice {
public:
    // The longest CDB that fits the wrapper.
    static constexpr uint8_t kMaxWrappedCdbLength = 13;

    ConcreteC5PassThroughDevice(void *handle, uint8_t target) : handle_(handle), target_(target) {}

    uint8_t getOptionByte() override { return 0; }
    uint16_t getMaxLogicalDrives() override { return 0; }
    uint16_t getMaxPhysicalDrives() override { return 0; }
    bool send(BmicRequest &) override { return false; }
    uint32_t getTransferSize(uint8_t) override { return 0; }
    void setTransferSize(uint8_t, uint32_t) override {}

    // A CDB longer than the wrapper holds is refused: nothing is sent and the answer is false.
    bool send(ScsiRequest &request) override;
    uint32_t getMaxTransferLength() override { return 0; }
    bool rescan() override { return false; }

    void *getHandle() const { return handle_; }
    void setHandle(void *handle) { handle_ = handle; }

private:
    void *handle_;
    uint8_t target_;
};
