#pragma once

#include "foundation/Synchronization/Threadable.h"
#include "platform/kernel/KernelThread.h"

#include <cstdint>
#include <memory>

namespace Common::Synchronization {

// A thin handle on a started thread: attached after `start`, detached again after `join` or
// `detach`. Detaching (also by destroying the handle) lets the thread run on to its end. A thread
// that the system refuses to start leaves the handle detached: `start` says so, the body never runs
// and the caller decides what a body that never ran means.
class ThreadHandle {
public:
    ThreadHandle() = default;
    ~ThreadHandle() { detach(); }
    ThreadHandle(const ThreadHandle &) = delete;
    ThreadHandle &operator=(const ThreadHandle &) = delete;

    // Runs the body, then its Finished, on a new thread; the body must outlive the thread. False,
    // with the system's error as the last error, when the thread cannot start.
    [[nodiscard]] bool start(Threadable &body);
    void join();
    void detach() { m_record.reset(); }
    bool attached() const { return m_record != nullptr; }

    // Both attached to the same thread.
    bool operator==(const ThreadHandle &other) const;

private:
    struct Record {
        kernel::ThreadHandle thread;
        std::uint32_t id = 0;
    };
    std::unique_ptr<Record> m_record;
};

} // namespace Common::Synchronization
