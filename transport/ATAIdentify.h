#pragma once

#include "foundation/CopyPtr.h"
#include "transport/ATACommand.h"

// IDENTIFY DEVICE (0xEC) into a 512-byte buffer of the command's own. After a successful read the
// serial number, firmware revision, model number and world wide name are in reading order and the
// 48-bit maximum LBA (bytes 200 to 207) is in host order.
class ATAIdentify : public ATACommand {
public:
    static constexpr uint32_t kReplyLength = 512;

    ATAIdentify();

    unsigned char *getBuffer() const { return buffer_.get(); }

protected:
    bool issue(OstrelDevice &device, OstrelRequest &request) override;
    void afterReceive() override;

private:
    Common::copy_ptr<unsigned char> buffer_;
};
