#pragma once

#include "commands/BmicTrait.h"
#include "foundation/CopyPtr.h"
#include "transport/BMICDevice.h"
#include "transport/BmicRequest.h"

#include <cstdint>

// How the BMIC command templates size a sense reply. Each facet remembers per opcode the size the
// controller asked for; the first sense of an opcode whose record has a total-length field may
// probe with the record's size and learn a larger one from the reply. A controller that asks for
// more than maxLearnedTransferSize is refused: the command fails as a buffer overrun instead of
// allocating what the reply claims, and nothing is learned.
namespace TransferSize {

// Request directions of the command templates.
inline constexpr uint32_t senseDirection = 0;
inline constexpr uint32_t setDirection = 1;
inline constexpr uint32_t noTransferDirection = 2;

inline constexpr uint32_t maxLearnedTransferSize = 1u << 20;
// The library's own code for a reply larger than the buffer; the status tables name it
// ATTR_VALUE_STATUS_LOW_LEVEL_BUFFER_OVERRUN.
inline constexpr uint32_t bufferOverrunStatus = 0x8000000D;

// The 32-bit little-endian total length at offset of a raw reply; 0 when the field does not lie
// inside the reply.
uint32_t announcedLength(const void *reply, uint32_t replyLength, uint32_t offset);

// A new payload buffer of size bytes, every byte 0.
template <class Record>
Common::copy_ptr<Record> zeroedPayload(uint32_t size)
{
    return Common::copy_ptr<Record>(new unsigned char[size](), size);
}

template <class Record>
void pointAt(BmicRequest &request, Common::copy_ptr<Record> &payload)
{
    request.data = payload.get();
    request.dataLength = payload.length();
}

// What sizing a sense did: whether it sent a probe and how that went, whether the payload grew,
// and whether the controller asked for more than is accepted (the request then carries the
// overrun and nothing more may be sent).
struct Sizing {
    bool probed = false;
    bool probeResult = false;
    bool grown = false;
    bool refused = false;
};

// Sizes the payload of a sense of Trait for the device: takes the learned size, or learns it
// (probing when mayProbe and the record has a total-length field), and replaces the payload with
// a zeroed buffer of that size when it is shorter.
template <BmicTrait Trait>
Sizing sizeSensePayload(BMICDevice &device, BmicRequest &request,
                        Common::copy_ptr<typename Trait::PayloadType> &payload, bool mayProbe)
{
    using Record = typename Trait::PayloadType;
    Sizing sizing;
    uint32_t size = device.getTransferSize(Trait::opcode);
    if (size == 0) {
        size = sizeof(Record);
        device.setTransferSize(Trait::opcode, size);
        if (mayProbe && Trait::totalLengthOffset > 0) {
            pointAt(request, payload);
            sizing.probed = true;
            sizing.probeResult = device.send(request);
            const uint32_t announced =
                sizing.probeResult ? announcedLength(payload.get(), payload.length(), Trait::totalLengthOffset) : 0;
            if (announced > maxLearnedTransferSize) {
                device.setTransferSize(Trait::opcode, 0);
                request.libraryStatus = bufferOverrunStatus;
                sizing.refused = true;
                return sizing;
            }
            if (announced > 0) {
                size = announced;
            }
            device.setTransferSize(Trait::opcode, size);
        }
    }
    if (payload.length() < size) {
        payload = zeroedPayload<Record>(size);
        sizing.grown = true;
    }
    return sizing;
}

} // namespace TransferSize
