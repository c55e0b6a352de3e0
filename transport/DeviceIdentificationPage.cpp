/*
 * Requests page 0x83 and cuts the reply into descriptors. issue fills the command's own buffer and
 * forEachDescriptor later walks that same buffer, so the walk shows the last issue and visits
 * nothing before the first one.
 */
#include "transport/DeviceIdentificationPage.h"

#include "transport/ReplyView.h"
#include "transport/ScsiTransferKind.h"

#include <cstring>

namespace {

constexpr unsigned char kPageCode = 0x83;
constexpr uint8_t kShortestPage = 28;
constexpr uint32_t kPageHeader = 4;
constexpr uint32_t kDescriptorHeader = 4;

} // namespace

DeviceIdentificationPage::DeviceIdentificationPage()
    : SingleTransferCommand({0x12, 0x01, kPageCode, 0x00, kReplyLength, 0x00}, kScsiDataIn, reply_, kReplyLength)
{
}

bool DeviceIdentificationPage::issue(SCSIDevice &device, ScsiRequest &request)
{
    // Without this, bytes of an earlier reply would pass the page code check after a failed or
    // short transfer.
    std::memset(reply_, 0, sizeof reply_);
    return SingleTransferCommand::issue(device, request);
}

void DeviceIdentificationPage::forEachDescriptor(
    const std::function<void(const IdentificationDescriptor &)> &visit) const
{
    const uint8_t pageLength = reply_[3];
    if (reply_[1] != kPageCode || pageLength < kShortestPage)
        return;
    // The length byte counts what follows the 4-byte header, so the page may claim up to 259
    // bytes; the 157 bytes of the buffer are the second bound.
    const ReplyView page(reply_, kPageHeader + pageLength, kReplyLength);
    for (uint64_t at = kPageHeader; page.has(at, kDescriptorHeader);) {
        const unsigned char *head = page.at(at);
        const uint8_t length = head[3];
        if (!page.has(at + kDescriptorHeader, length))
            return;
        IdentificationDescriptor descriptor;
        descriptor.codeSet = head[0] & 0x0F;
        descriptor.identifierType = head[1] & 0x0F;
        descriptor.association = (head[1] >> 4) & 0x03;
        descriptor.identifierLength = length;
        descriptor.identifier = Common::string(reinterpret_cast<const char *>(head + kDescriptorHeader), length);
        visit(descriptor);
        // Even an identifier of length 0 moves the walk on by 4, so it ends.
        at += kDescriptorHeader + length;
    }
}
