#pragma once

#include "transport/SingleTransferCommand.h"

// Standard INQUIRY data, 95 bytes, into the caller's buffer.
class ReportStandardInquiry : public SingleTransferCommand {
public:
    static constexpr uint32_t kReplyLength = 95;

    explicit ReportStandardInquiry(unsigned char *reply);
};
