#pragma once

#include <cstdint>

// The command cache's settings and per-handle states. The cache is off at load; nothing in the
// component switches it on. Statuses: 0 success, 0x80000005 a record is missing, 0x80000008 the
// handle has no cache state.

// Four bytes: the cache switch, the virtual-state switch, the new-object default and the
// new-object inheritance. In each, 0 asks for the current value (written back as 2 on, 1 off),
// 2 sets it on and any other value off. The three others can be on only while the cache is.
// Switching the cache on or off drops every state, the object tree and the open bookkeeping.
uint32_t CachedOstrelSetCacheOptions(uint8_t *options);

// One handle's settings. enabled: 0 asks, 2 enables, other values disable; any value but 0 ends
// the inheritance. inherits: 0 asks; other values are ignored. contents: 0 asks whether any
// cache holds an entry, 3 flushes the handle, 4 flushes it and its inheriting descendants (both
// only while it is enabled).
struct CachedOstrelObjectState {
    void *handle = nullptr;
    uint8_t enabled = 0;
    uint8_t inherits = 0;
    uint8_t contents = 0;
};
uint32_t CachedOstrelCacheObjectState(CachedOstrelObjectState *record);

// Gives a handle met by enumeration a state: the new-object default, or, with the new-object
// inheritance on and a parent in the object tree, the parent's setting, inherited.
void CachedOstrelAddObject(void *handle);
// Empties the handle's caches (checkpoints stay) and the open wrapper's class memo; recursive
// also empties every inheriting descendant.
void CachedOstrelFlush(void *handle, bool recursive);
// Sets the handle's setting and its inheriting descendants'; disabling flushes them first.
void CachedOstrelSetEnabled(void *handle, bool enabled);
// The topmost object whose setting the handle shares through inheritance.
void *CachedOstrelFindCacheRoot(void *handle);
// The library's bus rescan (option 1): true when the library took the value.
bool CachedOstrelSetBusRescan(bool on);
// True when the bus rescan is on or cannot be read.
bool CachedOstrelIsBusRescanOn();
