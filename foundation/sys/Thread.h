#pragma once

#include "platform/kernel/KernelMutex.h"
#include "platform/kernel/KernelThread.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sys {

// Thrown by Thread::exit to end a thread body early and normally.
class ExitException {};

// A worker thread object: `run` is its body. States: 0 idle (made, or collected by a completed
// wait), 1 started, 2 running, 3 finished. A body's failure is kept and raised by the wait that
// collects the thread. There is no killing a thread: `terminate` asks the body to stop (it reads
// `stopRequested`), and a thread object destroyed while its body runs leaves its state to the
// thread instead of pulling it away.
class Thread {
public:
    enum State : int { Idle = 0, Started = 1, Running = 2, Finished = 3 };

    Thread();
    virtual ~Thread();
    Thread(const Thread &) = delete;
    Thread &operator=(const Thread &) = delete;

    // Starts the body on a new thread; does nothing unless idle.
    void start();
    bool isRunning();
    // Milliseconds, -1 without limit. True once the thread has ended (or none was started); false on
    // time-out; raises the body's failure text when it failed.
    bool wait(int milliseconds);
    bool waitForever() { return wait(-1); }
    // The index of the first thread of the list that is not running, else of the first to end
    // within the time; -1 on time-out.
    static int waitAny(const std::vector<Thread *> &threads, int milliseconds);
    // Asks a running body to stop; whether it was running.
    bool terminate();
    bool stopRequested() const;

    [[noreturn]] static void exit();
    static std::uint32_t getMyId();
    std::uint32_t getId() const;

protected:
    virtual void run() = 0;

private:
    struct Record;
    static void threadMain(Thread *self, const std::shared_ptr<Record> &record);
    bool isRunningLocked();

    std::shared_ptr<Record> m_record;
};

} // namespace sys
