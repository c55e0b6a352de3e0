#pragma once

#include "transport/ReadChassisSerialNumber.h"
#include "transport/SingleTransferCommand.h"

// Writes a copy of a 32-byte chassis serial number block, then waits (500 ms steps, about 30 s at
// most) for the enclosure to report ready again.
class WriteChassisSerialNumber : public SingleTransferCommand {
public:
    explicit WriteChassisSerialNumber(const unsigned char *block);

protected:
    bool issue(SCSIDevice &device, ScsiRequest &request) override;

private:
    unsigned char block_[ReadChassisSerialNumber::kBlockLength];
};
