/*
 * Runs a worker body on a kernel thread and hands its outcome back to the owner. The owner object
 * and the running thread share one Record, so the state outlasts whichever goes first. start
 * launches threadMain, which runs the body and stores its result; wait collects that result,
 * raises a failure and makes the object idle again, and only then can start launch another run.
 * Stopping is cooperative, through a flag that the body has to read.
 */
#include "foundation/sys/Thread.h"

#include "foundation/Clock.h"
#include "foundation/error/DataError.h"
#include "foundation/error/Resource.h"
#include "platform/kernel/LastError.h"
#include "platform/kernel/ThreadId.h"
#include "platform/kernel/Wait.h"

#include <algorithm>
#include <exception>

namespace sys {

// The state, id and failure fields are read and written under stateMutex. stopRequested is atomic
// instead, because the body polls it without the lock.
struct Thread::Record {
    kernel::MutexHandle stateMutex;
    kernel::ThreadHandle handle;
    std::uint32_t id = 0;
    int state = Idle;
    bool failed = false;
    std::string failureText;
    std::atomic<bool> stopRequested{false};
};

namespace {

// Holds a thread's state mutex for a scope. The owner and the thread itself both change the
// state, and only under this lock.
class StateLock {
public:
    explicit StateLock(const kernel::MutexHandle &mutex) : m_mutex(mutex)
    {
        kernel::waitForMutex(m_mutex, kernel::infinite);
    }
    ~StateLock() { kernel::releaseMutex(m_mutex); }
    StateLock(const StateLock &) = delete;
    StateLock &operator=(const StateLock &) = delete;

private:
    // Only a reference, so the record must outlive the scope.
    const kernel::MutexHandle &m_mutex;
};

// A bounded wait blocks as long as the installed clock says; 0 and no limit pass unchanged.
std::uint32_t kernelWaitTime(int milliseconds)
{
    if (milliseconds < 0)
        return kernel::infinite;
    if (milliseconds == 0)
        return 0;
    const auto blocking = Common::Clock::current().blockingTime(std::chrono::milliseconds(milliseconds));
    return static_cast<std::uint32_t>(blocking.count());
}

// The time the destructor gives a running body to stop, before the clock's conversion.
constexpr int waitStopMilliseconds = 10;

} // namespace

Thread::Thread() : m_record(std::make_shared<Record>())
{
    m_record->stateMutex = kernel::createMutex(false);
    if (!m_record->stateMutex) {
        error::raiseMutexError("CreateMutex", "", kernel::lastError(), "Cannot create mutex for thread");
    }
}

Thread::~Thread()
{
    // Nothing is waited for when no thread runs. Otherwise the body is asked to stop and given one
    // short wait, whose result does not matter.
    try {
        if (!isRunning())
            return;
        m_record->stopRequested = true;
        kernel::waitForThread(m_record->handle, kernelWaitTime(waitStopMilliseconds));
    } catch (...) {
    }
    // A body still running keeps the state record alive through its own reference.
}

void Thread::start()
{
    // Held to the end of start: the new thread's first step takes the same lock, so its body
    // cannot begin before the handle and id are stored.
    StateLock lock(m_record->stateMutex);
    if (m_record->state != Idle)
        return;
    // A completed wait leaves these values of the last run behind, so they are cleared here.
    m_record->failed = false;
    m_record->failureText.clear();
    m_record->stopRequested = false;
    m_record->state = Started;
    auto record = m_record;
    m_record->handle = kernel::createThread([this, record] {
        threadMain(this, record);
        // Must differ from stillActive, or isRunning would take an ended thread for a running one.
        return 0u;
    });
    if (!m_record->handle) {
        // Read at once, since later system calls may overwrite it. Going back to Idle lets the
        // caller try start again.
        const std::uint32_t cause = kernel::lastError();
        m_record->state = Idle;
        error::raiseThreadError("CreateThread", "", cause, "Cannot start thread");
    }
    m_record->id = m_record->handle->id();
}

// Runs on the new thread. The body runs without the state lock, so the owner can query it or ask
// it to stop meanwhile. The outcome is gathered in locals and stored in one locked step.
// ExitException counts as a normal end, and no exception of the body leaves this function's try
// block.
void Thread::threadMain(Thread *self, const std::shared_ptr<Record> &record)
{
    {
        StateLock lock(record->stateMutex);
        record->state = Running;
    }
    bool failed = false;
    std::string failureText;
    try {
        // A stop asked for before the body began means it never begins.
        if (!record->stopRequested)
            self->run();
    } catch (const ExitException &) {
    } catch (const std::exception &failure) {
        failed = true;
        failureText = failure.what();
    } catch (...) {
        failed = true;
        failureText = "Uncaught exception thrown by thread";
    }
    StateLock lock(record->stateMutex);
    record->state = Finished;
    record->failed = failed;
    record->failureText = std::move(failureText);
}

// The body's end alone does not count: until the kernel thread has ended, a wait would still time
// out, and a caller that waits once isRunning says false must find the thread ended.
bool Thread::isRunningLocked()
{
    if (m_record->state == Idle || !m_record->handle)
        return false;
    std::uint32_t exitCode = 0;
    // A failed query counts as ended, just like a real exit code.
    if (kernel::exitCodeOfThread(m_record->handle, exitCode) && exitCode == kernel::stillActive) {
        return true;
    }
    m_record->state = Finished;
    return false;
}

bool Thread::isRunning()
{
    StateLock lock(m_record->stateMutex);
    return isRunningLocked();
}

bool Thread::wait(int milliseconds)
{
    // A copy of its own, because another wait may reset the record's handle while this one blocks.
    kernel::ThreadHandle handle;
    {
        StateLock lock(m_record->stateMutex);
        handle = m_record->handle;
        // Never started or already collected: there is nothing to wait for and no failure to
        // raise.
        if (!handle) {
            m_record->state = Idle;
            return true;
        }
    }
    // Waits without the state lock, which threadMain needs to store its outcome; holding it here
    // would keep the thread from ending.
    const std::uint32_t result = kernel::waitForThread(handle, kernelWaitTime(milliseconds));
    if (result == kernel::waitTimeout)
        return false;
    if (result != kernel::waitObject0) {
        error::raiseThreadError("wait", "", kernel::lastError(), "Thread::wait error");
    }
    std::string failureText;
    bool failed = false;
    {
        StateLock lock(m_record->stateMutex);
        m_record->state = Idle;
        m_record->handle.reset();
        m_record->id = 0;
        failed = m_record->failed;
        failureText = m_record->failureText;
    }
    // Raised once the thread is collected, so a later wait returns true. The "%s" keeps percent
    // signs in the text from being read as a format.
    if (failed)
        error::raiseException("%s", failureText.c_str());
    return true;
}

// Only reports an index and collects nothing; the caller still has to wait on that thread to get
// its failure and make it idle. The handles are in list order, so the kernel's result maps
// straight to an index.
int Thread::waitAny(const std::vector<Thread *> &threads, int milliseconds)
{
    std::vector<kernel::ThreadHandle> handles;
    for (std::size_t i = 0; i < threads.size(); ++i) {
        if (!threads[i]->isRunning())
            return static_cast<int>(i);
        StateLock lock(threads[i]->m_record->stateMutex);
        handles.push_back(threads[i]->m_record->handle);
    }
    const std::uint32_t result = kernel::waitForAnyThread(handles, kernelWaitTime(milliseconds));
    const auto count = static_cast<std::uint32_t>(std::min(threads.size(), kernel::maximumWaitObjects));
    if (result == kernel::waitTimeout)
        return -1;
    if (result < count)
        return static_cast<int>(result);
    // An abandoned result carries the index as an offset: waitAbandoned0 + 2 gives 2.
    if (result >= kernel::waitAbandoned0 && result < kernel::waitAbandoned0 + count) {
        return static_cast<int>(result - kernel::waitAbandoned0);
    }
    const std::uint32_t cause = kernel::lastError();
    if (result == kernel::waitFailed) {
        error::raiseThreadError("WaitForMultipleObjects", "", cause, "waitAny failed");
    }
    error::raiseThreadError("WaitForMultipleObjects", "", cause, "Unexpected return code: %#x", result);
}

bool Thread::terminate()
{
    // The check and the request share one lock, so the flag cannot fall on a later run started in
    // between.
    StateLock lock(m_record->stateMutex);
    if (!isRunningLocked())
        return false;
    m_record->stopRequested = true;
    return true;
}

bool Thread::stopRequested() const
{
    return m_record->stopRequested;
}

// To be called from within the body: the throw unwinds its stack to threadMain. A catch-all in the
// body would stop it on the way.
void Thread::exit()
{
    throw ExitException();
}

std::uint32_t Thread::getMyId()
{
    return kernel::currentThreadId();
}

std::uint32_t Thread::getId() const
{
    StateLock lock(m_record->stateMutex);
    // 0 before the first start and after a completed wait.
    return m_record->id;
}

} // namespace sys
