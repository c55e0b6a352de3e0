#pragma once

#include "transport/SingleTransferCommand.h"

// LOG SENSE of the cumulative values of vendor page 0x36 (the drive's wear log), 260 bytes into
// the caller's buffer. The CDB allows 4096 bytes; the buffer bounds the transfer.
class ReadWLLPage : public SingleTransferCommand {
public:
    static constexpr uint32_t kReplyLength = 260;

    explicit ReadWLLPage(unsigned char *reply);
};
