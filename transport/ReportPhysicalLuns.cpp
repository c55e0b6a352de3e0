#include "transport/ReportPhysicalLuns.h"

#include "transport/BigEndianField.h"
#include "transport/ScsiTransferKind.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kLunListHeader = 8;
// What the buffer holds where the device sent nothing. No device address is all ones, so the walk
// ends where the reply did, whatever list length the reply claims.
constexpr unsigned char kUnsent = 0xFF;

bool unsent(const unsigned char *bytes, std::size_t length)
{
    return std::all_of(bytes, bytes + length, [](unsigned char byte) { return byte == kUnsent; });
}

} // namespace

ReportPhysicalLuns::ReportPhysicalLuns()
    : SingleTransferCommand({0xC3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, kScsiDataIn, reply_, kReplyLength)
{
    putBigEndian(cdb() + 6, kReplyLength, 4);
}

bool ReportPhysicalLuns::issue(SCSIDevice &device, ScsiRequest &request)
{
    luns_.clear();
    std::memset(reply_, kUnsent, sizeof reply_);
    return SingleTransferCommand::issue(device, request);
}

void ReportPhysicalLuns::afterSuccess()
{
    // The list length is the device's claim; the buffer holds at most 1000 addresses, and only
    // those the device sent count.
    if (unsent(reply_, kLunListHeader))
        return;
    const uint64_t claimed = getBigEndian(reply_, 4) / sizeof(LunAddress);
    const uint64_t count = std::min<uint64_t>(claimed, (kReplyLength - kLunListHeader) / sizeof(LunAddress));
    for (uint64_t i = 0; i < count; ++i) {
        const unsigned char *entry = reply_ + kLunListHeader + i * sizeof(LunAddress);
        if (unsent(entry, sizeof(LunAddress)))
            break;
        LunAddress address;
        std::memcpy(address.data(), entry, sizeof address);
        luns_.push_back(address);
    }
}
