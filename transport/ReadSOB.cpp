#include "transport/ReadSOB.h"

#include "transport/BigEndianField.h"
#include "transport/ScsiTransferKind.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr uint32_t kFirstLength = 1024;
constexpr uint32_t kShortestReply = 12;      // the length field ends at byte 11
constexpr uint32_t kLongestReply = 0xFFFFFF; // the CDB's 24-bit length field
constexpr unsigned char kWordSwapMark[] = {0xA5, 0xA5, 0x5A, 0x5A};
// A device whose told length never settles would otherwise be read for ever.
constexpr int kMostRereads = 16;

} // namespace

ReadSOB::ReadSOB() : SingleTransferCommand({0x3C, 0x05, 0, 0, 0, 0, 0, 0, 0, 0}, kScsiDataIn, nullptr, 0)
{
}

uint32_t ReadSOB::toldLength() const
{
    return loadHostOrder<uint32_t>(buffer_.data() + 8);
}

bool ReadSOB::read(SCSIDevice &device, ScsiRequest &request, uint32_t length)
{
    buffer_.assign(length, 0);
    putBigEndian(cdb() + 6, length, 3);
    setTransfer(kScsiDataIn, buffer_.data(), length);
    if (!sendOnce(device, request)) {
        buffer_.clear();
        return false;
    }
    if (!std::equal(std::begin(kWordSwapMark), std::end(kWordSwapMark), buffer_.begin() + 4))
        return true;
    // A first word above 1 marks a reply of which only the first 1024 bytes are words.
    uint32_t words = length & ~3u;
    if (getBigEndian(buffer_.data(), 4) > 1)
        words = std::min(words, kFirstLength);
    for (uint32_t i = 0; i < words; i += 4)
        convertBigEndianInPlace<uint32_t>(buffer_.data() + i);
    return true;
}

bool ReadSOB::issue(SCSIDevice &device, ScsiRequest &request)
{
    if (!read(device, request, kFirstLength))
        return false;
    bool first = true;
    uint32_t previous = 0;
    for (int reread = 0; reread < kMostRereads; ++reread) {
        const uint32_t length = toldLength();
        if (length < kShortestReply || length > kLongestReply) {
            buffer_.clear();
            return false;
        }
        if (!read(device, request, length))
            return false;
        if (!first && toldLength() == previous)
            return true;
        first = false;
        previous = toldLength();
    }
    buffer_.clear();
    return false;
}
