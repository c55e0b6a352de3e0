#pragma once

#include "transport/BMICDevice.h"

// The BMIC facet of a device below a controller: every call goes to the BMIC facet of the
// device's parent. Without a parent, or when the parent has no BMIC facet, nothing is sent and
// the answer is 0 or false.
class BMICForwardDevice : public BMICDevice {
public:
    uint8_t getOptionByte() override;
    uint16_t getMaxLogicalDrives() override;
    uint16_t getMaxPhysicalDrives() override;
    bool send(BmicRequest &request) override;
    uint32_t getTransferSize(uint8_t opcode) override;
    void setTransferSize(uint8_t opcode, uint32_t size) override;
};
