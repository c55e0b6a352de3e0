/*
 * Wraps the library's property, open and enumeration calls, and learns the object hierarchy from
 * them while the cache is on. Opening collects array-controller handles; enumeration looks for its
 * parent among them to switch the bus rescan off, then files the child in the object tree and
 * gives it a state. Property reads rely on that state, and a handle without an enabled one goes
 * straight to the library. The three caching wrappers take the lock only after finding the cache
 * switched on.
 */
#include "transport/cache/CachedOstrelWrappers.h"

#include "platform/ostrel/include/ostrel.h"
#include "transport/cache/CachedOstrelCacheSettings.h"
#include "transport/cache/CommandCache.h"

#include <algorithm>
#include <cstring>

namespace {

// The class to send for an open while the cache is on: only the first open of a top-level class
// since the memo was last emptied carries the top-level flag.
uint32_t classToOpen(CommandCache &cache, void *parent, uint32_t objectClass)
{
    if (parent != nullptr || (objectClass & OSTREL_CLASS_TOP_LEVEL_FLAG) == 0)
        return objectClass;
    // The memo is keyed by the class without its flag. If the plain class is 5, the first open is
    // sent with the flag and notes 5; the next is sent as plain 5.
    const uint32_t plain = objectClass & ~OSTREL_CLASS_TOP_LEVEL_FLAG;
    if (cache.classMemo.contains(plain))
        return plain;
    cache.classMemo[plain] = true;
    return objectClass;
}

void switchBusRescanOffOnce(CommandCache &cache, void *parent)
{
    // Once set, the latch keeps later enumerations from searching the list or touching the library
    // option again.
    if (cache.busRescanLatch)
        return;
    const auto &opened = cache.openedControllers;
    // Enumerating below another parent leaves the latch unset, so the switch still waits for an
    // array-controller collection.
    if (std::find(opened.begin(), opened.end(), parent) == opened.end())
        return;
    CachedOstrelSetBusRescan(false);
    cache.busRescanLatch = true;
}

void recordChild(CommandCache &cache, void *parent, uint32_t childClass, uint32_t index, void *child)
{
    // A parent missing from the tree gets no child list, but the child still receives its own node
    // and state below.
    const auto found = cache.tree.find(parent);
    if (found != cache.tree.end()) {
        std::vector<void *> &children = found->second[childClass];
        // Index 0 starts a new pass, so the old list goes. Enumerating two children twice leaves
        // two entries, not four.
        if (index == 0)
            children.clear();
        children.push_back(child);
    }
    // A known object keeps its state, so enumerating it again does not reset a setting changed
    // since.
    if (cache.tree.contains(child))
        return;
    // The child must already be in its parent's list, because the new state may inherit the
    // setting of a parent found through the object tree.
    CachedOstrelAddObject(child);
    cache.tree.emplace(child, CommandCache::ClassLists());
}

} // namespace

uint32_t CachedOstrelSetObjectInfo(void *handle, uint32_t code, uint32_t reserved, void *data, uint32_t *length)
{
    return OstrelSetObjectInfo(handle, code, reserved, data, length);
}

uint32_t CachedOstrelGetObjectInfo(void *handle, uint32_t infoType, uint32_t index, void *buffer, uint32_t *length)
{
    CommandCache &cache = CommandCache::instance();
    if (!cache.switchedOn())
        return OstrelGetObjectInfo(handle, infoType, index, buffer, length);
    const auto lock = cache.lock();
    _CACHE_STATE *state = cache.find(handle);
    if (state == nullptr || !state->enabled || length == nullptr || buffer == nullptr)
        return OstrelGetObjectInfo(handle, infoType, index, buffer, length);
    auto &reads = state->propertyReads.live;
    const int32_t key = static_cast<int32_t>(infoType);
    // Noted before the call, since the library may rewrite the length; it serves both the hit test
    // and the limit on what is recorded.
    const uint32_t size = *length;
    const auto hit = reads.find(key);
    // The sizes must be equal, unlike BMIC reads: a 64-byte entry does not serve a 32-byte buffer.
    // The caller's length therefore needs no update on a hit.
    if (hit != reads.end() && hit->second.data.size() == size) {
        std::memcpy(buffer, hit->second.data.data(), size);
        return OSTREL_STATUS_SUCCESS;
    }
    const uint32_t status = OstrelGetObjectInfo(handle, infoType, index, buffer, length);
    if (status != OSTREL_STATUS_SUCCESS)
        return status;
    // Never more than the buffer holds, whatever length the library answers.
    const uint32_t filled = std::min(*length, size);
    const auto *bytes = static_cast<const uint8_t *>(buffer);
    // The entry takes the filled length, not the buffer's. If 40 bytes of a 256-byte buffer were
    // filled, the entry answers a later call with length 40 but not one with 256.
    reads[key].data.assign(bytes, bytes + filled);
    return OSTREL_STATUS_SUCCESS;
}

uint32_t CachedOstrelOpenObject(void *parent, uint32_t objectClass, void **handle, uint32_t reserved1,
                                uint32_t reserved2)
{
    CommandCache &cache = CommandCache::instance();
    if (!cache.switchedOn())
        return OstrelOpenObject(parent, objectClass, handle, reserved1, reserved2);
    const auto lock = cache.lock();
    const uint32_t status =
        OstrelOpenObject(parent, classToOpen(cache, parent, objectClass), handle, reserved1, reserved2);
    // Compares the class the caller asked for, not the one sent, so dropping the top-level flag
    // does not affect the match. Once the latch is set the list is no longer searched, so nothing
    // more is added.
    if (status == OSTREL_STATUS_SUCCESS && handle != nullptr && !cache.busRescanLatch &&
        objectClass == OSTREL_CLASS_ARRAY_CONTROLLERS)
        cache.openedControllers.push_back(*handle);
    return status;
}

uint32_t CachedOstrelEnumObject(void *parent, uint32_t childClass, uint32_t index, void **child, uint32_t reserved1,
                                uint32_t reserved2)
{
    CommandCache &cache = CommandCache::instance();
    if (!cache.switchedOn())
        return OstrelEnumObject(parent, childClass, index, child, reserved1, reserved2);
    const auto lock = cache.lock();
    const uint32_t status = OstrelEnumObject(parent, childClass, index, child, reserved1, reserved2);
    if (status != OSTREL_STATUS_SUCCESS || child == nullptr)
        return status;
    // Runs after the enumeration has succeeded, so that call itself still used the earlier rescan
    // setting.
    switchBusRescanOffOnce(cache, parent);
    recordChild(cache, parent, childClass, index, *child);
    return status;
}
