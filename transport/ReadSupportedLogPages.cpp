#include "transport/ReadSupportedLogPages.h"

#include "transport/ScsiTransferKind.h"

#include <cstring>

namespace {

constexpr int kPageList = 4;

} // namespace

ReadSupportedLogPages::ReadSupportedLogPages(unsigned char *pages)
    : SingleTransferCommand({0x4D, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00}, kScsiDataIn, reply_,
                            kReplyLength),
      pages_(pages)
{
}

// The page length is one byte, so the list always lies within the 260-byte reply.
bool ReadSupportedLogPages::issue(SCSIDevice &device, ScsiRequest &request)
{
    std::memset(reply_, 0, sizeof reply_);
    const bool sent = sendOnce(device, request);
    for (int i = 0; i < reply_[3]; ++i) {
        const unsigned char page = reply_[kPageList + i];
        pages_[page / 8] |= static_cast<unsigned char>(1u << (page % 8));
    }
    return sent;
}
