#pragma once

#include <map>
#include <vector>

// One of a handle's caches with its checkpoint stack. Saved levels are deep copies (the records
// hold their bytes by value), so a later change of the live cache never reaches a saved level.
template <class Key, class Record>
struct CheckpointedCache {
    std::map<Key, Record> live;
    std::vector<std::map<Key, Record>> saved; // the newest level last

    void save() { saved.push_back(live); }

    // Makes the newest level live again and drops it; false without one.
    bool restore()
    {
        if (saved.empty())
            return false;
        live = std::move(saved.back());
        saved.pop_back();
        return true;
    }
};
