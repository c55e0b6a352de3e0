/*
 * Reads the identify data into a buffer the command owns, then converts it in place. The
 * conversion suits only a freshly received reply: a second pass over the same bytes would swap the
 * strings back.
 */
#include "transport/ATAIdentify.h"

#include "foundation/ByteOrder.h"
#include "transport/ATATaskFile.h"

#include <cstring>
#include <utility>

namespace {

constexpr unsigned char kIdentifyDevice = 0xEC;

struct Range {
    unsigned first;
    unsigned length;
};

// ATA strings hold two characters per word, the first in the high byte.
constexpr Range kStrings[] = {{20, 20}, {54, 40}, {46, 8}, {216, 8}};
constexpr unsigned kMaximumLba = 200;

} // namespace

ATAIdentify::ATAIdentify() : buffer_(new unsigned char[kReplyLength](), kReplyLength)
{
    setOption2(1);
}

bool ATAIdentify::issue(OstrelDevice &device, OstrelRequest &request)
{
    request.commandBlock[kAtaCommand] = kIdentifyDevice;
    request.direction = kAtaDataIn;
    request.data = buffer_.get();
    request.dataLength = kReplyLength;
    return device.send(request) && request.scsiStatus == 0;
}

void ATAIdentify::afterReceive()
{
    unsigned char *data = buffer_.get();
    // Swaps the bytes of each word: {46, 8} covers the pairs 46/47 to 52/53, so "BA" becomes "AB".
    for (const Range &range : kStrings) {
        for (unsigned at = 0; at + 1 < range.length; at += 2)
            std::swap(data[range.first + at], data[range.first + at + 1]);
    }
    // Goes through a local because reading the byte buffer as a uint64_t would break the aliasing
    // rules.
    uint64_t lba;
    std::memcpy(&lba, data + kMaximumLba, sizeof lba);
    lba = Common::littleEndian64(lba);
    std::memcpy(data + kMaximumLba, &lba, sizeof lba);
}
