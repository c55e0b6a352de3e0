#include "transport/ReportPhysicalLuns.h"

#include "transport/BigEndianField.h"
#include "transport/ScsiTransferKind.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kLunListHeader = 8;

} // namespace

ReportPhysicalLuns::ReportPhysicalLuns()
    : SingleTransferCommand({0xC3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, kScsiDataIn, reply_, kReplyLength)
{
    putBigEndian(cdb() + 6, kReplyLength, 4);
}

bool ReportPhysicalLuns::issue(SCSIDevice &device, ScsiRequest &request)
{
    luns_.clear();
    std::memset(reply_, 0, sizeof reply_);
    return SingleTransferCommand::issue(device, request);
}

void ReportPhysicalLuns::afterSuccess()
{
    // The list length is the device's claim; the buffer holds at most 1000 addresses.
    const uint64_t claimed = getBigEndian(reply_, 4) / sizeof(LunAddress);
    const uint64_t count = std::min<uint64_t>(claimed, (kReplyLength - kLunListHeader) / sizeof(LunAddress));
    for (uint64_t i = 0; i < count; ++i) {
        LunAddress address;
        std::memcpy(address.data(), reply_ + kLunListHeader + i * sizeof address, sizeof address);
        luns_.push_back(address);
    }
}
