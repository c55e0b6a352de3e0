/*
 * Keeps the process-wide cache object and answers questions about its handle states and object
 * tree. No function here takes the mutex, so a caller holds lock() across the call and while it
 * uses a returned pointer or reference.
 */
#include "transport/cache/CommandCache.h"

#include <algorithm>

CommandCache &CommandCache::instance()
{
    static CommandCache cache;
    return cache;
}

_CACHE_STATE *CommandCache::find(void *handle)
{
    const auto found = states.find(handle);
    return found == states.end() ? nullptr : &found->second;
}

_CACHE_STATE &CommandCache::obtain(void *handle)
{
    return states[handle];
}

std::optional<void *> CommandCache::parentOf(void *handle) const
{
    // The tree only leads from parent to child, so finding a parent means searching the lists
    // until one holds the handle.
    for (const auto &[parent, classes] : tree) {
        for (const auto &[objectClass, children] : classes) {
            if (std::find(children.begin(), children.end(), handle) != children.end())
                return parent;
        }
    }
    return std::nullopt;
}

std::vector<void *> CommandCache::childrenOf(void *handle) const
{
    std::vector<void *> children;
    const auto found = tree.find(handle);
    if (found == tree.end())
        return children;
    for (const auto &[objectClass, list] : found->second)
        children.insert(children.end(), list.begin(), list.end());
    return children;
}

void CommandCache::empty()
{
    // Pointers and references from find and obtain end here; the switch and the settings stay.
    states.clear();
    tree.clear();
    openedControllers.clear();
    classMemo.clear();
}
