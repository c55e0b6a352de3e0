#pragma once

#include "transport/SingleTransferCommand.h"

// The unit serial number page (0x80), 255 bytes, into the caller's buffer.
class VPDPage80 : public SingleTransferCommand {
public:
    static constexpr uint32_t kReplyLength = 255;

    explicit VPDPage80(unsigned char *reply);
};
