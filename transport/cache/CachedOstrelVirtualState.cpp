/*
 * Holds BMIC writes back, edits the recorded replies to match, and sends the writes on commit. The
 * defer call looks the opcode up in the simulation table: a known one is simulated, others are
 * passed on or refused. Checkpoint and rollback save and restore cache levels down the object
 * tree, whereas commit sends only the given handle's own writes. The functions take the cache lock
 * even when their caller already holds it, so that lock must allow nesting on one thread.
 */
#include "transport/cache/CachedOstrelVirtualState.h"

#include "transport/cache/BmicKey.h"
#include "transport/cache/CacheOpcode.h"
#include "transport/cache/CacheStatus.h"
#include "transport/cache/CachedOstrelCacheSettings.h"
#include "transport/cache/CommandCache.h"
#include "transport/cache/PayloadBytes.h"
#include "transport/cache/WriteSimulationTable.h"

#include <algorithm>
#include <array>
#include <set>

namespace {

using namespace CacheOpcode;

// Controller commands that change no recorded setting: they may reach the controller while no
// write is pending.
constexpr std::array<uint8_t, 12> kPassingWrites = {
    SoftResetController,      ReorderLogicalDrive,     DisableOtherController, PauseBackgroundActivity,
    ResumeBackgroundActivity, FlushDisableCache,       CollectBuffer,          FreeCollectedBuffer,
    PassingWriteF1,           FlashControllerFirmware, PassingWrite74,         EraseDrive,
};

constexpr uint32_t kReplaySenseBytes = 32;

bool passes(uint8_t opcode)
{
    return std::find(kPassingWrites.begin(), kPassingWrites.end(), opcode) != kPassingWrites.end();
}

// Rebuilds a request from the key and the stored entry, because the first caller's record and
// buffers may be gone by commit time. The sense bytes land in a local buffer and are dropped; only
// the status is passed on.
uint32_t replay(void *handle, uint64_t key, const _BMIC_WRITE_CACHE &write)
{
    // The library gets its own writable copy, so the stored write cannot be changed by the call.
    CacheBytes data = write.data;
    std::array<uint8_t, kReplaySenseBytes> sense{};
    OSTREL_BMIC_REQUEST record{};
    record.opcode = bmicKeyOpcode(key);
    record.parameter = bmicKeyParameter(key);
    record.index = bmicKeyIndex(key);
    record.data = data.empty() ? nullptr : data.data();
    record.dataLength = static_cast<uint32_t>(data.size());
    record.sense = sense.data();
    record.senseLength = kReplaySenseBytes;
    record.tag = write.tag;
    uint32_t length = sizeof record;
    return OstrelControlObject(handle, OSTREL_CONTROL_BMIC, OSTREL_DIRECTION_OUT, &record, &length, 0, 0);
}

// Visits the handle and every object below it in the object tree that has a state; an object
// without one stops the walk below it.
template <class Visit>
void walkStates(void *handle, Visit visit)
{
    CommandCache &cache = CommandCache::instance();
    const auto lock = cache.lock();
    // Each object is visited once even if the tree reaches it twice or loops back. Without this,
    // one checkpoint could save two levels for the same object, and a loop would never end.
    std::set<void *> visited;
    // The lambda takes itself as a parameter so that it can recurse.
    const auto walk = [&cache, &visited, &visit](auto &self, void *object) -> void {
        _CACHE_STATE *state = cache.find(object);
        if (state == nullptr || !visited.insert(object).second)
            return;
        visit(*state);
        for (void *child : cache.childrenOf(object))
            self(self, child);
    };
    walk(walk, handle);
}

} // namespace

uint32_t CachedOstrelDeferWrite(void *handle, uint32_t direction, OSTREL_BMIC_REQUEST &request, uint32_t *length,
                                uint32_t reserved1, uint32_t reserved2)
{
    CommandCache &cache = CommandCache::instance();
    const auto lock = cache.lock();
    // The table is asked first, so pending writes do not hold up further simulated ones; they
    // block only writes that would have to be sent.
    if (findWriteSimulation(request.opcode) != nullptr)
        return CachedOstrelSimulateWrite(handle, request) ? OSTREL_STATUS_SUCCESS : CACHE_STATUS_REFUSED;
    // Starts at 1, the refusing value, and a failed query refuses too. Sending a passing write
    // while others are pending would let it overtake writes that were issued earlier.
    uint16_t pending = 1;
    if (CachedOstrelHasPendingWrites(handle, &pending) != OSTREL_STATUS_SUCCESS || pending != 0 ||
        !passes(request.opcode))
        return CACHE_STATUS_REFUSED;
    return OstrelControlObject(handle, OSTREL_CONTROL_BMIC, direction, &request, length, reserved1, reserved2);
}

bool CachedOstrelSimulateWrite(void *handle, OSTREL_BMIC_REQUEST &request)
{
    CommandCache &cache = CommandCache::instance();
    const auto lock = cache.lock();
    const WriteSimulation *row = findWriteSimulation(request.opcode);
    _CACHE_STATE *state = cache.find(handle);
    if (row == nullptr || state == nullptr)
        return false;
    // Reported as done with nothing stored and no reply edited, so a commit has nothing to send
    // for it.
    if (row->key == WriteSimulation::Key::NotRecorded)
        return true;
    // A row not keyed from the request uses 0 for parameter and index, so its writes share one
    // entry per opcode. With FromRequest, a write for parameter 0 and index 3 edits only the reply
    // recorded for parameter 0 and index 3.
    const bool fromRequest = row->key == WriteSimulation::Key::FromRequest;
    const uint32_t parameter = fromRequest ? uint32_t{request.parameter} : 0;
    const uint16_t index = fromRequest ? uint16_t{request.index} : 0;
    const PayloadBytes payload(static_cast<uint8_t *>(request.data), request.dataLength);
    // Stored under the write's own opcode, while the lookup below uses the opcode of the matching
    // read. The write is kept whether or not such a reply is recorded, so a commit does not depend
    // on an earlier read.
    state->bmicWrites.live[bmicKey(request.opcode, parameter, index)] = {payload.copy(), request.tag};
    const auto reply = state->bmicReads.live.find(bmicKey(row->senseOpcode, parameter, index));
    if (reply != state->bmicReads.live.end())
        row->edit(*state, request, reply->second);
    return true;
}

// The flag is written only on success; on the other statuses it keeps the caller's value.
uint32_t CachedOstrelHasPendingWrites(void *handle, uint16_t *pending)
{
    if (pending == nullptr)
        return CACHE_STATUS_MISSING_ARGUMENT;
    CommandCache &cache = CommandCache::instance();
    const auto lock = cache.lock();
    const _CACHE_STATE *state = cache.find(handle);
    if (state == nullptr)
        return CACHE_STATUS_NO_STATE;
    if (!cache.virtualState)
        return CACHE_STATUS_REFUSED;
    *pending = state->holdsWrites() ? 1 : 0;
    return OSTREL_STATUS_SUCCESS;
}

uint32_t CachedOstrelCommitWrites(void *handle)
{
    CommandCache &cache = CommandCache::instance();
    const auto lock = cache.lock();
    uint32_t status = OSTREL_STATUS_SUCCESS;
    if (const _CACHE_STATE *state = cache.find(handle)) {
        // The loop runs over a copy, so it does not depend on the live map staying unchanged
        // during the library calls.
        const auto writes = state->bmicWrites.live;
        // If the second of three writes fails, the third is not sent and the second's status is
        // returned.
        for (auto write = writes.begin(); write != writes.end() && status == OSTREL_STATUS_SUCCESS; ++write)
            status = replay(handle, write->first, write->second);
    }
    // Runs after a failure too: the recorded replies were edited as if every write had been
    // carried out, so they must not outlive the commit.
    CachedOstrelFlush(handle, true);
    return status;
}

uint32_t CachedOstrelCheckpoint(void *handle)
{
    CommandCache &cache = CommandCache::instance();
    const auto lock = cache.lock();
    const _CACHE_STATE *state = cache.find(handle);
    if (state == nullptr)
        return CACHE_STATUS_NO_STATE;
    // Only the handle itself is tested here. Further down, the save skips disabled objects one by
    // one but still walks on to their children.
    if (!state->enabled)
        return CACHE_STATUS_NOTHING_TO_DO;
    CachedOstrelSaveState(handle);
    return OSTREL_STATUS_SUCCESS;
}

uint32_t CachedOstrelRollback(void *handle)
{
    CommandCache &cache = CommandCache::instance();
    const auto lock = cache.lock();
    const _CACHE_STATE *state = cache.find(handle);
    if (state == nullptr)
        return CACHE_STATUS_NO_STATE;
    // The levels of the BMIC read cache stand for those of all the caches, since save and restore
    // treat them together. The enabled setting is not tested, so a handle disabled after its
    // checkpoint can still be rolled back.
    if (state->bmicReads.saved.empty())
        return CACHE_STATUS_NOTHING_TO_DO;
    CachedOstrelRestoreState(handle);
    return OSTREL_STATUS_SUCCESS;
}

uint32_t CachedOstrelCheckpointDepth(void *handle, uint32_t *depth)
{
    if (depth == nullptr)
        return CACHE_STATUS_MISSING_ARGUMENT;
    CommandCache &cache = CommandCache::instance();
    const auto lock = cache.lock();
    const _CACHE_STATE *state = cache.find(handle);
    if (state == nullptr)
        return CACHE_STATUS_NO_STATE;
    *depth = static_cast<uint32_t>(state->bmicReads.saved.size());
    return OSTREL_STATUS_SUCCESS;
}

void CachedOstrelSaveState(void *handle)
{
    walkStates(handle, [](_CACHE_STATE &state) {
        if (state.enabled)
            state.forEachCache([](auto &cached) { cached.save(); });
    });
}

// An object that has a state but no saved level keeps its live contents, and the walk still goes
// on below it.
void CachedOstrelRestoreState(void *handle)
{
    walkStates(handle, [](_CACHE_STATE &state) {
        if (!state.bmicReads.saved.empty())
            state.forEachCache([](auto &cached) { cached.restore(); });
    });
}
