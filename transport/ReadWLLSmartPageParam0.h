#pragma once

#include "transport/SingleTransferCommand.h"

// LOG SENSE of page 0x2F (informational exceptions) from parameter 0, 16 bytes into the caller's
// buffer.
class ReadWLLSmartPageParam0 : public SingleTransferCommand {
public:
    static constexpr uint32_t kReplyLength = 16;

    explicit ReadWLLSmartPageParam0(unsigned char *reply);
};
