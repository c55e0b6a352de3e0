#pragma once

#include "transport/SingleTransferCommand.h"

// READ CAPACITY(10) into the caller's 8 bytes: the last block address and the block length, both
// turned to host order in place.
class SCSIReadCapacity10 : public SingleTransferCommand {
public:
    static constexpr uint32_t kReplyLength = 8;

    SCSIReadCapacity10(uint32_t block, unsigned char *reply);

protected:
    void afterSuccess() override;

private:
    unsigned char *reply_;
};
