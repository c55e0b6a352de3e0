/*
 * Collects a 256-byte area through pairs of sends and then searches it for a marked byte. In each
 * step a data-out block names the offset and a data-in transfer fetches the bytes found there, so
 * the two must stay in this order. The first failed send ends the run and leaves the caller's
 * revision byte as it was.
 */
#include "transport/ReadAutoRevNumber.h"

#include "transport/ScsiTransferKind.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

constexpr int kAreaLength = 256;
constexpr int kStep = 4;
constexpr uint32_t kRequestBlockLength = 512;
constexpr uint32_t kStepReplyLength = 8;
constexpr unsigned char kStepHead[] = {0x90, 0x02, 0xAC};
constexpr unsigned char kRevisionMark = 's';
constexpr int kRevisionDistance = 3;

} // namespace

ReadAutoRevNumber::ReadAutoRevNumber(unsigned char &revision)
    : SingleTransferCommand({}, kScsiNoData, nullptr, 0), revision_(revision)
{
}

bool ReadAutoRevNumber::readStep(SCSIDevice &device, ScsiRequest &request, unsigned char offset, unsigned char *area)
{
    unsigned char block[kRequestBlockLength] = {};
    std::copy(std::begin(kStepHead), std::end(kStepHead), block);
    block[3] = offset;
    setCdb({0x0A, 0xE0, 0x00, 0x90, 0x08, 0x00});
    setTransfer(kScsiDataOut, block, sizeof block);
    if (!sendOnce(device, request))
        return false;
    unsigned char reply[kStepReplyLength] = {};
    std::copy(block, block + 4, reply);
    setCdb({0x08, 0x00, 0x00, 0x90, 0x08, 0x00});
    setTransfer(kScsiDataIn, reply, sizeof reply);
    if (!sendOnce(device, request))
        return false;
    // Reply bytes 3 to 6 carry the area's bytes: at offset 8 they fill area[8] to area[11].
    std::memcpy(area + offset, reply + 3, kStep);
    return true;
}

bool ReadAutoRevNumber::issue(SCSIDevice &device, ScsiRequest &request)
{
    unsigned char area[kAreaLength] = {};
    // The counter is an int because an unsigned char would wrap from 252 to 0 and never reach 256.
    for (int offset = 0; offset < kAreaLength; offset += kStep) {
        if (!readStep(device, request, static_cast<unsigned char>(offset), area))
            return false;
    }
    // Only an "s" with three bytes behind it inside the area counts.
    const unsigned char *const first = area;
    // The search stops before index 253, so the byte read behind a mark is at most index 255; a
    // mark at 10 gives the byte at 13.
    const unsigned char *const last = area + kAreaLength - kRevisionDistance;
    const unsigned char *const mark = std::find(first, last, kRevisionMark);
    revision_ = mark == last ? 0 : mark[kRevisionDistance];
    return true;
}
