#pragma once

#include "transport/SingleTransferCommand.h"

// LOG SENSE of page 0 (supported pages): sets the bit of each listed page code in the caller's
// 256-bit set (bit n in byte n / 8). Runs over the reply whatever the send gave; a failed send
// leaves the zeroed reply, which sets nothing.
class ReadSupportedLogPages : public SingleTransferCommand {
public:
    static constexpr uint32_t kReplyLength = 260;

    explicit ReadSupportedLogPages(unsigned char *pages);

protected:
    bool issue(SCSIDevice &device, ScsiRequest &request) override;

private:
    unsigned char *pages_;
    unsigned char reply_[kReplyLength] = {};
};
