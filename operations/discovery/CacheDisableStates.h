#pragma once

// What a cache disable code says about the cache, and whether the controller itself counts as
// failed because of it.
struct CacheDisableState {
    const char *cacheState;
    bool controllerFails;
};

// Codes outside the table read as ATTR_VALUE_CACHE_STATE_DISABLED_RUN_YAT.
CacheDisableState cacheDisableState(unsigned short code);
