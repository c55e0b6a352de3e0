#pragma once

#include "transport/SingleTransferCommand.h"

// Reads a storage enclosure's 256-byte revision area four bytes at a time (a request block out,
// then 8 bytes in, per step) and gives the byte three places after the first "s" in it as the
// revision; 0 when the area holds no "s" early enough.
class ReadAutoRevNumber : public SingleTransferCommand {
public:
    explicit ReadAutoRevNumber(unsigned char &revision);

protected:
    bool issue(SCSIDevice &device, ScsiRequest &request) override;

private:
    bool readStep(SCSIDevice &device, ScsiRequest &request, unsigned char offset, unsigned char *area);

    unsigned char &revision_;
};
