/*
 * Answers reads from recorded replies and empties the handle's cache group before a write is sent.
 * Both entry points take the same path: lock the cache, find the handle's state, check the
 * record's size, then branch on the direction. The lock stays held across the library call, so the
 * state handed to the read helpers is used under it throughout. Those helpers note the caller's
 * buffers before sending, because the library works on the same record and may change its lengths.
 */
#include "transport/cache/CachedOstrelDispatch.h"

#include "commands/payloads/LogicalDriveStatus.h"
#include "commands/payloads/MnpStatus.h"
#include "platform/ostrel/include/ostrel.h"
#include "transport/cache/BmicKey.h"
#include "transport/cache/CacheOpcode.h"
#include "transport/cache/CachedOstrelCacheSettings.h"
#include "transport/cache/CachedOstrelVirtualState.h"
#include "transport/cache/CommandCache.h"
#include "transport/cache/ScsiKey.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// The cache flags are separate bits, so 3 sends a read anyway and also leaves its reply
// unrecorded.
constexpr uint32_t kNoCacheRead = 1;
constexpr uint32_t kNoRecord = 2;
constexpr uint32_t kRefresh = 4;
// Directions of controller-level SCSI requests: the cache neither reads, records nor flushes.
constexpr uint32_t kControllerDirectionBits = 0x10 | 0x40;
constexpr uint16_t kCommandStatusLongerReply = 3;

// The record's buffers as the caller gave them before the library answered.
struct Buffers {
    uint8_t *data;
    uint32_t dataLength;
    uint8_t *sense;
    uint32_t senseLength;
};

// A null pointer is accepted only with length 0. Both read helpers test this before copying to or
// from the caller's buffers; a request that fails it is still sent, but is neither replayed nor
// recorded.
bool usable(const Buffers &buffers)
{
    return (buffers.data != nullptr || buffers.dataLength == 0) &&
           (buffers.sense != nullptr || buffers.senseLength == 0);
}

// A null buffer gives empty bytes, which keeps the pointer addition away from null.
CacheBytes bytesOf(const uint8_t *buffer, uint32_t length)
{
    return buffer == nullptr ? CacheBytes() : CacheBytes(buffer, buffer + length);
}

// A hit needs at least the asked data and exactly the asked sense length.
template <class Entry>
bool fits(const Entry &entry, const Buffers &buffers)
{
    // An entry of 512 data and 32 sense bytes serves a request for 96 and 32, but not one for 1024
    // and 32, nor one for 96 and 0.
    return entry.data.size() >= buffers.dataLength && entry.sense.size() == buffers.senseLength;
}

// Replays a recorded reply into the caller's buffers: the whole reply with its sense and
// statuses, or, from a longer reply, its first bytes with no sense and the longer-reply status.
template <class Entry, class Record>
void replay(const Entry &entry, const Buffers &buffers, Record &record)
{
    // The caller has already checked the entry with fits, so it holds at least this many bytes.
    // The zero test keeps a null data pointer out of memcpy.
    if (buffers.dataLength != 0)
        std::memcpy(buffers.data, entry.data.data(), buffers.dataLength);
    if (entry.data.size() == buffers.dataLength) {
        if (buffers.senseLength != 0)
            std::memcpy(buffers.sense, entry.sense.data(), buffers.senseLength);
        record.senseLength = entry.senseReturned;
        record.scsiStatus = entry.scsiStatus;
        record.commandStatus = entry.commandStatus;
        return;
    }
    // The recorded sense and statuses describe the full-length transfer, so a shorter request gets
    // cleared ones. Asking for 96 bytes of a 512-byte entry copies 96, zeroes the sense buffer and
    // reports command status 3.
    if (buffers.senseLength != 0)
        std::memset(buffers.sense, 0, buffers.senseLength);
    record.senseLength = 0;
    record.scsiStatus = 0;
    record.commandStatus = kCommandStatusLongerReply;
}

// Records a reply as the record holds it after the call, within the buffers the caller gave.
template <class Entry, class Record>
void keep(Entry &entry, const Buffers &buffers, const Record &record)
{
    // The library may have rewritten dataLength, so the smaller of it and the original length
    // counts. With a 512-byte buffer, an answer of 100 records 100 bytes and an answer of 600
    // records 512. A later request for 512 then misses the 100-byte entry.
    entry.data = bytesOf(buffers.data, std::min(uint32_t{record.dataLength}, buffers.dataLength));
    // The whole sense buffer is kept, because fits compares its size with the asked length. How
    // much of it the library reported as filled goes separately into senseReturned.
    entry.sense = bytesOf(buffers.sense, buffers.senseLength);
    entry.senseReturned = std::min(uint32_t{record.senseLength}, buffers.senseLength);
    entry.scsiStatus = record.scsiStatus;
    entry.commandStatus = record.commandStatus;
}

// Copies one field only when it lies wholly inside both replies; otherwise the cached bytes stay
// as they were. With offset 8 and size 4, both lengths must be at least 12.
void copyField(uint8_t *cached, uint32_t cachedLength, const uint8_t *fresh, uint32_t freshLength, std::size_t offset,
               std::size_t size)
{
    if (offset + size <= cachedLength && offset + size <= freshLength)
        std::memcpy(cached + offset, fresh + offset, size);
}

// Starts at the root of the inheritance group, not at the handle, so a write through one object
// also drops the replies recorded for the objects that share its setting.
void flushGroup(void *handle)
{
    CachedOstrelFlush(CachedOstrelFindCacheRoot(handle), true);
}

uint32_t sendBmic(void *handle, uint32_t direction, void *request, uint32_t *length, uint32_t reserved1,
                  uint32_t reserved2)
{
    return OstrelControlObject(handle, OSTREL_CONTROL_BMIC, direction, request, length, reserved1, reserved2);
}

uint32_t sendScsi(void *handle, uint32_t direction, void *request, uint32_t *length, uint32_t reserved1,
                  uint32_t reserved2)
{
    return OstrelControlObject(handle, OSTREL_CONTROL_SCSI, direction, request, length, reserved1, reserved2);
}

// Null tells the entry points to pass the request on without looking inside it. The size must
// match exactly, since the cast has nothing else to show which record the pointer refers to.
template <class Record>
Record *recordOf(void *request, const uint32_t *length)
{
    if (request == nullptr || length == nullptr || *length != sizeof(Record))
        return nullptr;
    return static_cast<Record *>(request);
}

// Replays a matching entry, or else sends the read and then refreshes or records. The caller must
// hold the cache lock and have found the state enabled.
uint32_t readBmic(_CACHE_STATE &state, void *handle, uint32_t flags, OSTREL_BMIC_REQUEST &record, uint32_t *length,
                  uint32_t reserved1, uint32_t reserved2)
{
    const Buffers buffers{static_cast<uint8_t *>(record.data), record.dataLength, static_cast<uint8_t *>(record.sense),
                          record.senseLength};
    const uint64_t key = bmicKey(record.opcode, record.parameter, record.index);
    auto &reads = state.bmicReads.live;
    const auto found = reads.find(key);
    // The tag is not part of the key, so it is compared separately. A read with the same opcode,
    // parameter and index but another tag is sent, and its reply then normally takes over the
    // entry.
    if ((flags & kNoCacheRead) == 0 && found != reads.end() && fits(found->second, buffers) &&
        found->second.tag == record.tag && usable(buffers)) {
        replay(found->second, buffers, record);
        return OSTREL_STATUS_SUCCESS;
    }
    const uint32_t status = sendBmic(handle, OSTREL_DIRECTION_IN, &record, length, reserved1, reserved2);
    // Failed reads, reads flagged 2 and unusable buffers stop here, leaving an earlier entry as it
    // was.
    if (status != OSTREL_STATUS_SUCCESS || (flags & kNoRecord) != 0 || !usable(buffers))
        return status;
    // Flag 4 does not bypass a hit by itself: it matters only for a read that reached the library,
    // so 5 (1 plus 4) forces a refresh. Without an earlier entry none is created. The entry is
    // edited in place, so its other fields keep what was recorded or simulated.
    if ((flags & kRefresh) != 0) {
        if (found != reads.end())
            CachedOstrelRefreshReply(key, found->second.data.data(), found->second.data.size(), buffers.data,
                                     std::min(uint32_t{record.dataLength}, buffers.dataLength));
        return OSTREL_STATUS_SUCCESS;
    }
    _BMIC_READ_CACHE &entry = reads[key];
    keep(entry, buffers, record);
    // Set here and not in keep, which SCSI entries share and which are matched without a tag.
    entry.tag = record.tag;
    return OSTREL_STATUS_SUCCESS;
}

// Follows the flow of readBmic with the command bytes as the key, but compares no tag and ignores
// flag 4.
uint32_t readScsi(_CACHE_STATE &state, void *handle, uint32_t flags, OSTREL_SCSI_REQUEST &record, uint32_t *length,
                  uint32_t reserved1, uint32_t reserved2)
{
    const Buffers buffers{static_cast<uint8_t *>(record.data), record.dataLength, static_cast<uint8_t *>(record.sense),
                          record.senseLength};
    const _SCSI_KEY key = scsiKey(static_cast<const uint8_t *>(record.cdb), record.cdbLength);
    auto &reads = state.scsiReads.live;
    const auto found = reads.find(key);
    // A null cdb offers no command bytes to tell requests apart, so such a read is sent but never
    // replayed or recorded.
    const bool cdbReadable = record.cdb != nullptr;
    if ((flags & kNoCacheRead) == 0 && cdbReadable && found != reads.end() && fits(found->second, buffers) &&
        usable(buffers)) {
        replay(found->second, buffers, record);
        return OSTREL_STATUS_SUCCESS;
    }
    const uint32_t status = sendScsi(handle, OSTREL_DIRECTION_IN, &record, length, reserved1, reserved2);
    if (status == OSTREL_STATUS_SUCCESS && (flags & kNoRecord) == 0 && cdbReadable && usable(buffers))
        keep(reads[key], buffers, record);
    return status;
}

} // namespace

uint32_t CachedOstrelControlBMIC(void *handle, uint32_t direction, uint32_t flags, void *request, uint32_t *length,
                                 uint32_t reserved1, uint32_t reserved2)
{
    CommandCache &cache = CommandCache::instance();
    const auto lock = cache.lock();
    _CACHE_STATE *state = cache.find(handle);
    auto *record = recordOf<OSTREL_BMIC_REQUEST>(request, length);
    // Without an enabled state or a readable record, writes too go straight through, and nothing
    // is flushed.
    if (state == nullptr || !state->enabled || record == nullptr)
        return sendBmic(handle, direction, request, length, reserved1, reserved2);
    if (direction == OSTREL_DIRECTION_IN)
        return readBmic(*state, handle, flags, *record, length, reserved1, reserved2);
    const bool write = direction == OSTREL_DIRECTION_OUT || direction == OSTREL_DIRECTION_NONE;
    // This test must come before the virtual-state one, or a write flagged 1 would be deferred
    // instead of reaching the controller at once.
    if (write && (flags & kNoCacheRead) != 0)
        return sendBmic(handle, direction, request, length, reserved1, reserved2);
    if (write && cache.virtualState)
        return CachedOstrelDeferWrite(handle, direction, *record, length, reserved1, reserved2);
    // Flushing comes before sending, so the old replies are gone even if the write fails. Out and
    // none arrive here only with the virtual state off; directions other than in, out and none
    // arrive in either case.
    flushGroup(handle);
    return sendBmic(handle, direction, request, length, reserved1, reserved2);
}

uint32_t CachedOstrelControlSCSI(void *handle, uint32_t direction, uint32_t flags, void *request, uint32_t *length,
                                 uint32_t reserved1, uint32_t reserved2)
{
    CommandCache &cache = CommandCache::instance();
    const auto lock = cache.lock();
    _CACHE_STATE *state = cache.find(handle);
    auto *record = recordOf<OSTREL_SCSI_REQUEST>(request, length);
    if (state == nullptr || !state->enabled || record == nullptr)
        return sendScsi(handle, direction, request, length, reserved1, reserved2);
    if (direction == OSTREL_DIRECTION_IN)
        return readScsi(*state, handle, flags, *record, length, reserved1, reserved2);
    const bool write = direction == OSTREL_DIRECTION_OUT || direction == OSTREL_DIRECTION_NONE;
    // The bits 0x10 and 0x40 count only once in, out and none are ruled out. A direction with
    // neither bit is flushed like a write.
    if (!write && (direction & kControllerDirectionBits) != 0)
        return sendScsi(handle, direction, request, length, reserved1, reserved2);
    // The virtual state is not consulted: SCSI writes are sent at once even while BMIC writes are
    // deferred.
    flushGroup(handle);
    return sendScsi(handle, direction, request, length, reserved1, reserved2);
}

void CachedOstrelRefreshReply(uint64_t key, uint8_t *cached, uint32_t cachedLength, const uint8_t *fresh,
                              uint32_t freshLength)
{
    // The opcode is taken back out of the key; one without a case leaves the recorded reply
    // untouched.
    switch (bmicKeyOpcode(key)) {
    case CacheOpcode::SenseLogicalDriveStatus:
        copyField(cached, cachedLength, fresh, freshLength, offsetof(_LOGICAL_DRIVE_STATUS, dwBlocksLeftToRecover), 4);
        copyField(cached, cachedLength, fresh, freshLength, offsetof(_LOGICAL_DRIVE_STATUS, qwBigBlocksLeftToRecover),
                  8);
        return;
    case CacheOpcode::SenseSurfaceStatus:
        // This reply is replaced as a whole, so the lengths must agree. With 512 bytes cached and
        // 64 fresh, nothing is copied.
        if (cachedLength == freshLength)
            copyField(cached, cachedLength, fresh, freshLength, 0, cachedLength);
        return;
    case CacheOpcode::SenseMNPStatus:
        copyField(cached, cachedLength, fresh, freshLength, offsetof(_MNP_STATUS, wCurrentDrive), 2);
        copyField(cached, cachedLength, fresh, freshLength, offsetof(_MNP_STATUS, wTimerRemaining), 2);
        return;
    default:
        return;
    }
}
