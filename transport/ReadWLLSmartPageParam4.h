#pragma once

#include "transport/SingleTransferCommand.h"

// LOG SENSE of page 0x2F from parameter 4, 12 bytes into the caller's buffer. The CDB allows 256
// bytes; the buffer bounds the transfer.
class ReadWLLSmartPageParam4 : public SingleTransferCommand {
public:
    static constexpr uint32_t kReplyLength = 12;

    explicit ReadWLLSmartPageParam4(unsigned char *reply);
};
