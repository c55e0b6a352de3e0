#pragma once

#include "foundation/List.h"
#include "foundation/Synchronization/ThreadHandle.h"

namespace Common::Synchronization {

// The handles of a batch of worker threads, owned by the list. Not locked: one thread manages it.
class ThreadList {
public:
    ThreadList() = default;
    ~ThreadList() { clear(); }
    ThreadList(const ThreadList &) = delete;
    ThreadList &operator=(const ThreadList &) = delete;

    // Takes the handle, dropping any entry for the same thread first.
    void add(ThreadHandle *handle);
    // Drops (and deletes) the entries for the handle's thread; the handle itself is not deleted.
    void remove(ThreadHandle *handle);
    // Joins every thread in list order, without a time limit.
    void joinAll();
    // Empties the list; threads still running run on to their end.
    void clear();

private:
    list<ThreadHandle *> m_handles;
};

} // namespace Common::Synchronization
