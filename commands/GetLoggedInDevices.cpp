/*
 * Fetches a list whose length is unknown in advance by sending the same request twice. The first
 * reply supplies the count that sizes a new buffer, and the second fills that buffer, from which
 * entryCount() and entry() then read.
 */
#include "commands/GetLoggedInDevices.h"

#include "commands/TransferSize.h"
#include "foundation/ByteOrder.h"

#include <algorithm>

namespace {

constexpr uint32_t initialPayloadBytes = 2040;

uint32_t reportedCount(const unsigned char *reply)
{
    uint32_t count = 0;
    Common::loadBigEndian32(reply, 4, count);
    return count;
}

} // namespace

GetLoggedInDevices::GetLoggedInDevices(const uint8_t &selector)
    : parameter_(Common::makeBigEndian32(selector, 0, 0, 0)),
      payload_(TransferSize::zeroedPayload<unsigned char>(initialPayloadBytes))
{
}

bool GetLoggedInDevices::issue(BMICDevice &device, BmicRequest &request)
{
    request.opcode = opcode;
    request.index = 0;
    request.parameter = parameter_;
    request.direction = TransferSize::senseDirection;
    request.data = payload_.get();
    request.dataLength = headerBytes;
    if (!device.send(request)) {
        return false;
    }
    // Three entries give 3 * 16 + 8 = 56 bytes. The product is taken in 64 bits because a count of
    // 0x10000000 would wrap to 0 in 32 bits and pass the limit below.
    const uint64_t replyBytes = uint64_t{reportedCount(payload_.get())} * entryBytes + headerBytes;
    if (replyBytes > TransferSize::maxLearnedTransferSize) {
        request.libraryStatus = TransferSize::bufferOverrunStatus;
        return false;
    }
    payload_ = TransferSize::zeroedPayload<unsigned char>(static_cast<uint32_t>(replyBytes));
    request.direction = TransferSize::senseDirection;
    // The request still points at the buffer just replaced, so it must be aimed at the new one
    // before sending.
    TransferSize::pointAt(request, payload_);
    return device.send(request);
}

uint32_t GetLoggedInDevices::entryCount() const
{
    if (payload_.length() < headerBytes) {
        return 0;
    }
    // A 56-byte buffer reporting 5 entries yields min(5, 48 / 16) = 3.
    return std::min(reportedCount(payload_.get()), (payload_.length() - headerBytes) / entryBytes);
}

const unsigned char *GetLoggedInDevices::entry(uint32_t i) const
{
    if (i >= entryCount()) {
        return nullptr;
    }
    return payload_.get() + headerBytes + i * entryBytes;
}
