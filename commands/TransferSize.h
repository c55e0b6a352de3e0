#pragma once

#include "commands/BmicTrait.h"
#include "foundation/CopyPtr.h"
#include "transport/BMICDevice.h"
#include "transport/BmicRequest.h"

#include <cstdint>
#include <optional>

// How the BMIC command templates size a sense reply. Each facet remembers per opcode the size the
// controller asked for; the first sense of an opcode whose record has a total-length field may
// probe with the record's size and learn a larger one from the reply. A controller that asks for
// more than maxLearnedTransferSize is refused: the command fails as a buffer overrun instead of
// allocating what the reply claims, and nothing is learned; so does a probe that failed.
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

// What sizing a sense did: whether it sent a probe and whether the payload grew. When the probe
// ends the command, endedWith holds the command's result: the probe failed (the request carries
// its outcome), or the controller asked for more than is accepted (the request carries the
// overrun); nothing more may be sent then.
struct Sizing {
    bool probed = false;
    bool grown = false;
    std::optional<bool> endedWith;
};

// A probe answered when the library took it and the controller reported no target status and no
// command status: only then does the reply carry a total length to learn from.
inline bool answered(const BmicRequest &request, bool sent)
{
    return sent && request.commandStatus == 0;
}

// Sizes the payload of a sense of Trait for the device: takes the learned size, or learns it
// (probing when mayProbe and the record has a total-length field), and replaces the payload with
// a zeroed buffer of that size when it is shorter. A size is learned only from a probe that
// answered: a failed probe stores nothing, so the next sense of the opcode probes again instead
// of reading every later reply at the record's size.
template <BmicTrait Trait>
Sizing sizeSensePayload(BMICDevice &device, BmicRequest &request,
                        Common::copy_ptr<typename Trait::PayloadType> &payload, bool mayProbe)
{
    using Record = typename Trait::PayloadType;
    Sizing sizing;
    uint32_t size = device.getTransferSize(Trait::opcode);
    if (size == 0) {
        size = sizeof(Record);
        if (mayProbe && Trait::totalLengthOffset > 0) {
            pointAt(request, payload);
            sizing.probed = true;
            const bool sent = device.send(request);
            if (!answered(request, sent)) {
                sizing.endedWith = sent;
                return sizing;
            }
            const uint32_t announced = announcedLength(payload.get(), payload.length(), Trait::totalLengthOffset);
            if (announced > maxLearnedTransferSize) {
                request.libraryStatus = bufferOverrunStatus;
                sizing.endedWith = false;
                return sizing;
            }
            if (announced > 0) {
                size = announced;
            }
        }
        device.setTransferSize(Trait::opcode, size);
    }
    if (payload.length() < size) {
        payload = zeroedPayload<Record>(size);
        sizing.grown = true;
    }
    return sizing;
}

} // namespace TransferSize
