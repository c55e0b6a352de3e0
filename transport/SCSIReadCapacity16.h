#pragma once

#include "transport/SingleTransferCommand.h"

// READ CAPACITY(16) into the caller's 32 bytes: the 64-bit last block address and the block
// length turned to host order in place.
class SCSIReadCapacity16 : public SingleTransferCommand {
public:
    static constexpr uint32_t kReplyLength = 32;

    SCSIReadCapacity16(uint64_t block, unsigned char *reply);

protected:
    void afterSuccess() override;

private:
    unsigned char *reply_;
};
