#pragma once

#include "foundation/List.h"
#include "transport/SingleTransferCommand.h"

#include <array>

// REPORT PHYSICAL LUNS (vendor opcode 0xC3): the 8-byte addresses of the devices behind a
// controller, read into an 8008-byte buffer of its own: as many as the list length claims, the
// buffer holds and the device sent.
class ReportPhysicalLuns : public SingleTransferCommand {
public:
    using LunAddress = std::array<unsigned char, 8>;
    using const_iterator = Common::list<LunAddress>::const_iterator;

    ReportPhysicalLuns();

    const_iterator begin() const { return luns_.begin(); }
    const_iterator end() const { return luns_.end(); }

protected:
    bool issue(SCSIDevice &device, ScsiRequest &request) override;
    void afterSuccess() override;

private:
    static constexpr uint32_t kReplyLength = 8008;

    unsigned char reply_[kReplyLength] = {};
    Common::list<LunAddress> luns_;
};
