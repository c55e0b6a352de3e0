#include "transport/ModeSense10.h"

#include "transport/BigEndianField.h"
#include "transport/ReplyView.h"
#include "transport/ScsiTransferKind.h"

#include <vector>

namespace {

constexpr uint32_t kModeDataLengthField = 2; // the mode data length counts the bytes after it
constexpr uint32_t kHeaderLength = 8;
constexpr uint32_t kModePageHeader = 2;

} // namespace

ModeSense10::ModeSense10()
    : SingleTransferCommand({0x5A, 0x00, 0x3F, 0x00, 0x00, 0x00, 0x00, 0xFC, 0x00, 0x00}, kScsiDataIn, nullptr, 0)
{
}

bool ModeSense10::issue(SCSIDevice &device, ScsiRequest &request)
{
    header_.clear();
    pages_.clear();
    std::vector<unsigned char> reply(kReplyLength);
    setTransfer(kScsiDataIn, reply.data(), kReplyLength);
    return sendOnce(device, request) && parse(reply.data());
}

// The mode data length and block descriptor length are the device's; the header and every page
// are taken only where they lie within both the mode data and the buffer.
bool ModeSense10::parse(const unsigned char *reply)
{
    if (reply[0] + reply[1] + reply[6] + reply[7] == 0)
        return false;
    const ReplyView data(reply, kModeDataLengthField + getBigEndian(reply, 2), kReplyLength);
    const uint64_t headerLength = kHeaderLength + getBigEndian(reply + 6, 2);
    if (data.size() <= headerLength)
        return false;
    header_ = Common::string(reinterpret_cast<const char *>(reply), static_cast<int>(headerLength));
    for (uint64_t at = headerLength; data.has(at, kModePageHeader);) {
        const uint64_t length = kModePageHeader + data.at(at)[1];
        if (!data.has(at, length))
            break;
        pages_[static_cast<unsigned char>(data.at(at)[0] & 0x3F)] =
            Common::string(reinterpret_cast<const char *>(data.at(at)), static_cast<int>(length));
        at += length;
    }
    return true;
}
