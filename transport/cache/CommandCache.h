#pragma once

#include "transport/cache/CacheState.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

// The command cache's process-wide state: its settings, the cache state of each library handle,
// the object tree that enumerations built while the cache was on, and the open wrapper's
// bookkeeping. Everything but the cache switch is guarded by the one recursive mutex, which the
// cache holds for the whole of each of its operations, library calls included: requests of
// several threads are served one at a time while the cache is on. With the switch off nobody
// takes the mutex.
class CommandCache {
public:
    using ClassLists = std::map<uint32_t, std::vector<void *>>;

    static CommandCache &instance();

    std::unique_lock<std::recursive_mutex> lock() { return std::unique_lock(mutex_); }

    bool switchedOn() const { return switch_.load(std::memory_order_acquire); }
    void setSwitch(bool on) { switch_.store(on, std::memory_order_release); }

    // Plain lookup: a handle without a state stays without one.
    _CACHE_STATE *find(void *handle);
    // Insert-or-get: a handle without a state gets a new one (not enabled, not inheriting).
    _CACHE_STATE &obtain(void *handle);
    // The first object of the tree (parents, then classes, in key order) that lists the handle.
    std::optional<void *> parentOf(void *handle) const;
    // The handle's children in the tree, classes in key order, each class's list in order.
    std::vector<void *> childrenOf(void *handle) const;
    // Drops every state, the tree, the opened controllers and the class memo.
    void empty();

    bool virtualState = false;
    bool newObjectDefault = false;
    bool newObjectInheritance = false;
    bool busRescanLatch = false;
    std::map<void *, _CACHE_STATE> states;
    std::map<void *, ClassLists> tree;
    std::map<uint32_t, bool> classMemo;
    std::vector<void *> openedControllers;

private:
    std::atomic<bool> switch_{false};
    std::recursive_mutex mutex_;
};
