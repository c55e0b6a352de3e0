/*
 * Switches the command cache on and off, sets caching for single handles and empties their caches.
 * Changes to a handle pass down to the children that inherit, and from them to theirs. The
 * functions that use the cache hold its lock throughout and call one another while holding it, so
 * the same thread must be able to take that lock again. The two bus rescan functions take no lock
 * and go straight to the library option.
 */
#include "transport/cache/CachedOstrelCacheSettings.h"

#include "platform/ostrel/include/ostrel.h"
#include "transport/cache/CacheStatus.h"
#include "transport/cache/CommandCache.h"

#include <set>

namespace {

// Values of a setting byte: 0 asks and is overwritten with the answer, 2 or 1. In a byte that
// switches something, any other value than 0 and 2 means off; 3 and 4 act only in the contents
// byte.
constexpr uint8_t kAsk = 0;
constexpr uint8_t kOn = 2;
constexpr uint8_t kOff = 1;
constexpr uint8_t kFlushAlone = 3;
constexpr uint8_t kFlushRecursively = 4;

uint8_t answer(bool on)
{
    return on ? kOn : kOff;
}

// Empties the live caches only, deferred writes included, and leaves the checkpoint stacks. A
// child that does not inherit ends its branch, so inheriting handles below it are not reached
// through it. The visited set stops a walk through a looping tree.
void flushTree(CommandCache &cache, void *handle, bool recursive, std::set<void *> &visited)
{
    if (!visited.insert(handle).second)
        return;
    if (_CACHE_STATE *state = cache.find(handle))
        state->emptyLiveCaches();
    if (!recursive)
        return;
    for (void *child : cache.childrenOf(handle)) {
        if (cache.obtain(child).inherits)
            flushTree(cache, child, true, visited);
    }
}

void setEnabledTree(CommandCache &cache, void *handle, bool enabled, std::set<void *> &visited)
{
    if (!visited.insert(handle).second)
        return;
    // Flushed alone, because this walk reaches the inheriting children itself. Without the flush,
    // replies recorded before caching went off would be served once it is on again.
    if (!enabled)
        CachedOstrelFlush(handle, false);
    cache.obtain(handle).enabled = enabled;
    for (void *child : cache.childrenOf(handle)) {
        if (cache.obtain(child).inherits)
            setEnabledTree(cache, child, enabled, visited);
    }
}

// A setting byte other than the cache switch: asked, or set on only while the cache is on.
void applySetting(uint8_t &byte, bool &setting, bool cacheOn)
{
    if (byte == kAsk) {
        byte = answer(setting);
        return;
    }
    setting = cacheOn && byte == kOn;
}

void applySwitch(CommandCache &cache, uint8_t &byte)
{
    if (byte == kAsk) {
        byte = answer(cache.switchedOn());
        return;
    }
    const bool on = byte == kOn;
    // Only a real change empties the cache: a repeated on keeps its entries, while a repeated off
    // still runs the resets below.
    if (on != cache.switchedOn())
        cache.empty();
    cache.setSwitch(on);
    if (on)
        return;
    cache.virtualState = false;
    cache.newObjectDefault = false;
    cache.newObjectInheritance = false;
    cache.busRescanLatch = false;
    if (!CachedOstrelIsBusRescanOn())
        CachedOstrelSetBusRescan(true);
}

// Flush values are ignored while the handle is not enabled, but asking works either way and looks
// at the live caches only.
void applyContents(void *handle, _CACHE_STATE &state, uint8_t &byte)
{
    if (byte == kAsk)
        byte = answer(state.holdsEntries());
    else if (state.enabled && byte == kFlushAlone)
        CachedOstrelFlush(handle, false);
    else if (state.enabled && byte == kFlushRecursively)
        CachedOstrelFlush(handle, true);
}

} // namespace

uint32_t CachedOstrelSetCacheOptions(uint8_t *options)
{
    if (options == nullptr)
        return CACHE_STATUS_MISSING_ARGUMENT;
    CommandCache &cache = CommandCache::instance();
    const auto lock = cache.lock();
    // The switch byte goes first because the other three can only be set on while the cache is on.
    // With bytes 1, 2, 0, 0 the cache goes off, the 2 has no effect, and the last two are answered
    // with 1.
    applySwitch(cache, options[0]);
    const bool on = cache.switchedOn();
    applySetting(options[1], cache.virtualState, on);
    applySetting(options[2], cache.newObjectDefault, on);
    applySetting(options[3], cache.newObjectInheritance, on);
    return OSTREL_STATUS_SUCCESS;
}

uint32_t CachedOstrelCacheObjectState(CachedOstrelObjectState *record)
{
    if (record == nullptr)
        return CACHE_STATUS_MISSING_ARGUMENT;
    CommandCache &cache = CommandCache::instance();
    const auto lock = cache.lock();
    _CACHE_STATE *state = cache.find(record->handle);
    if (state == nullptr)
        return CACHE_STATUS_NO_STATE;
    if (record->enabled == kAsk) {
        record->enabled = answer(state->enabled);
    } else {
        const bool enabled = record->enabled == kOn;
        if (enabled != state->enabled)
            CachedOstrelSetEnabled(record->handle, enabled);
        // An explicit setting ends the following of the parent, even when the value is unchanged,
        // so asking for inherits in the same record answers 1.
        state->inherits = false;
    }
    if (record->inherits == kAsk)
        record->inherits = answer(state->inherits);
    // Comes after the enabled byte, so a record that enables a handle can flush it in the same
    // call.
    applyContents(record->handle, *state, record->contents);
    return OSTREL_STATUS_SUCCESS;
}

void CachedOstrelAddObject(void *handle)
{
    CommandCache &cache = CommandCache::instance();
    const auto lock = cache.lock();
    // A handle added again keeps its state and its recorded entries.
    if (cache.find(handle) != nullptr)
        return;
    _CACHE_STATE state;
    state.enabled = cache.newObjectDefault;
    const std::optional<void *> parent = cache.parentOf(handle);
    // With inheritance on, the parent's setting replaces the default; a handle without a parent
    // keeps the default and does not inherit.
    if (cache.newObjectInheritance && parent) {
        // A parent without a state counts as not enabled; it gets no state from this look.
        const _CACHE_STATE *parentState = cache.find(*parent);
        state.enabled = parentState != nullptr && parentState->enabled;
        state.inherits = true;
    }
    cache.states.emplace(handle, std::move(state));
}

void CachedOstrelFlush(void *handle, bool recursive)
{
    CommandCache &cache = CommandCache::instance();
    const auto lock = cache.lock();
    // The memo is cleared at every flush, whichever handle is flushed.
    cache.classMemo.clear();
    std::set<void *> visited;
    flushTree(cache, handle, recursive, visited);
}

void CachedOstrelSetEnabled(void *handle, bool enabled)
{
    CommandCache &cache = CommandCache::instance();
    const auto lock = cache.lock();
    std::set<void *> visited;
    setEnabledTree(cache, handle, enabled, visited);
}

void *CachedOstrelFindCacheRoot(void *handle)
{
    CommandCache &cache = CommandCache::instance();
    const auto lock = cache.lock();
    // A tree in which a handle is listed below its own descendant must not loop.
    std::set<void *> visited{handle};
    void *current = handle;
    // Climbs while the current handle inherits: if A inherits from B and B does not inherit, A
    // gives B. A missing or already visited parent ends the climb at the handle reached so far.
    while (cache.obtain(current).inherits) {
        const std::optional<void *> parent = cache.parentOf(current);
        if (!parent || !visited.insert(*parent).second)
            break;
        current = *parent;
    }
    return current;
}

bool CachedOstrelSetBusRescan(bool on)
{
    uint32_t value = on ? 1 : 0;
    return OstrelOption(OSTREL_OPTION_BUS_RESCAN, &value, OSTREL_OPTION_SET) == OSTREL_STATUS_SUCCESS;
}

bool CachedOstrelIsBusRescanOn()
{
    uint32_t value = 1;
    // A failed read counts as on, so off is answered only when the library returns a value other
    // than 1.
    return OstrelOption(OSTREL_OPTION_BUS_RESCAN, &value, OSTREL_OPTION_READ) != OSTREL_STATUS_SUCCESS || value == 1;
}
