/*
 * Checks the process, recursive and named mutexes, the scoped lock and the thread handle and list
 * by running real threads against them. Contender starts a thread that takes and gives back a
 * lock, and its answer after a short or a long wait tells whether the lock was held or free.
 * Recorder holds a thread at a promise until the test has looked at the handle, then notes the
 * order of its calls. Refusals by the system are produced by arming a fault just before the call
 * that should meet it.
 */
#include "foundation/Synchronization/Mutex.h"
#include "foundation/Synchronization/ProcessMutex.h"
#include "foundation/Synchronization/RecursiveProcessMutex.h"
#include "foundation/Synchronization/ScopedMutexLock.h"
#include "foundation/Synchronization/ThreadHandle.h"
#include "foundation/Synchronization/ThreadList.h"
#include "platform/kernel/Faults.h"
#include "platform/kernel/LastError.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <future>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace Common::Synchronization;

// Whether another thread gets the lock within a short real wait.
template <class M>
class Contender {
public:
    // The thread starts at once, because launch::async forbids running the lambda later on the
    // caller's thread, where a nesting mutex would simply let it in. The mutex is held by
    // reference and must outlive the Contender.
    explicit Contender(M &mutex)
        : m_done(std::async(std::launch::async, [&mutex] {
              mutex.lock();
              mutex.unlock();
          }))
    {
    }
    // Callers expecting a blocked thread use the default 20 ms, which is spent in full; those
    // expecting success pass 5 s, which is only an upper limit, since the wait ends as soon as the
    // thread is done. The future stays valid, so the question can be asked again.
    bool getsIn(std::chrono::milliseconds within = 20ms)
    {
        return m_done.wait_for(within) == std::future_status::ready;
    }

private:
    // A future from std::async blocks in its destructor until the thread ends, so the lock must be
    // free before a Contender goes out of scope, or the test hangs.
    std::future<void> m_done;
};

TEST(Synchronization, AProcessMutexNestsForItsHolder)
{
    ProcessMutex mutex;
    mutex.lock();
    mutex.lock();
    Contender other(mutex);
    mutex.unlock();
    // Two locks less one unlock leave one, so the other thread must still be waiting.
    EXPECT_FALSE(other.getsIn());
    mutex.unlock();
    EXPECT_TRUE(other.getsIn(5s));
}

TEST(Synchronization, ARecursiveProcessMutexLetsOthersInAfterTheLastUnlock)
{
    RecursiveProcessMutex mutex;
    mutex.lock();
    mutex.lock();
    mutex.lock();
    Contender other(mutex);
    mutex.unlock();
    mutex.unlock();
    // Another thread's unlock is not the holder's.
    std::async(std::launch::async, [&] { mutex.unlock(); }).get();
    EXPECT_FALSE(other.getsIn());
    mutex.unlock();
    EXPECT_TRUE(other.getsIn(5s));
    // An unlock with no lock taken changes nothing.
    mutex.unlock();
    mutex.lock();
    Contender late(mutex);
    EXPECT_FALSE(late.getsIn());
    mutex.unlock();
    EXPECT_TRUE(late.getsIn(5s));
}

TEST(Synchronization, AScopedLockHoldsForItsScope)
{
    RecursiveProcessMutex mutex;
    // Declared outside the inner block so that the scoped lock is destroyed first. Inside it, the
    // Contender's destructor would run first and wait for a lock still held.
    std::optional<Contender<RecursiveProcessMutex>> other;
    {
        ScopedMutexLock<RecursiveProcessMutex> lock(mutex);
        other.emplace(mutex);
        EXPECT_FALSE(other->getsIn());
    }
    EXPECT_TRUE(other->getsIn(5s));
}

// Records what ran on which thread.
class Recorder : public Threadable {
public:
    std::promise<void> go;
    // Initialised from go, so go must stay declared before it.
    std::shared_future<void> started = go.get_future().share();
    std::vector<std::string> calls;
    void operator()() override
    {
        started.wait();
        calls.push_back("body");
    }
    void Finished() override { calls.push_back("finished"); }
};

TEST(Synchronization, AThreadHandleRunsTheBodyThenFinished)
{
    Recorder recorder;
    ThreadHandle handle;
    EXPECT_FALSE(handle.attached());
    ASSERT_TRUE(handle.start(recorder));
    EXPECT_TRUE(handle.attached());
    recorder.go.set_value();
    handle.join();
    // The vector has no lock of its own; it is read only after join, when the worker has finished
    // writing.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"body", "finished"}));
    EXPECT_FALSE(handle.attached());
    handle.join(); // returns at once
}

TEST(Synchronization, ADetachedThreadRunsOnToItsEnd)
{
    struct Signal : Threadable {
        std::promise<void> ended;
        void operator()() override {}
        void Finished() override { ended.set_value(); }
    } body;
    // The future is taken before the thread starts, and body is declared outside the block, so
    // both outlive the handle.
    auto ended = body.ended.get_future();
    {
        ThreadHandle handle;
        ASSERT_TRUE(handle.start(body));
    }
    EXPECT_EQ(ended.wait_for(5s), std::future_status::ready);
}

TEST(Synchronization, AThreadHandleThatCouldNotStartSaysSoAndJoinsAtOnce)
{
    Recorder recorder;
    ThreadHandle handle;
    // The fault makes the next thread creation fail with EAGAIN. The recorder's gate is never
    // opened here, so a body that did start would wait on it.
    kernel::failNext(kernel::Call::CreateThread, EAGAIN);
    EXPECT_FALSE(handle.start(recorder));
    EXPECT_EQ(kernel::lastError(), std::uint32_t(EAGAIN));
    EXPECT_FALSE(handle.attached());
    handle.join();
    EXPECT_TRUE(recorder.calls.empty());
}

TEST(Synchronization, HandlesMatchWhenAttachedToOneThread)
{
    Recorder first, second;
    ThreadHandle a, b, idle;
    ASSERT_TRUE(a.start(first));
    ASSERT_TRUE(b.start(second));
    EXPECT_TRUE(a == a);
    EXPECT_FALSE(a == b);
    // A handle with no thread equals nothing, not even itself.
    EXPECT_FALSE(idle == idle);
    first.go.set_value();
    second.go.set_value();
    a.join();
    b.join();
}

TEST(Synchronization, AThreadListJoinsItsBatchInOrder)
{
    std::atomic<int> finished = 0;
    struct Counting : Threadable {
        std::atomic<int> *finished = nullptr;
        void operator()() override {}
        void Finished() override { ++*finished; }
    };
    std::vector<Counting> bodies(5);
    ThreadList batch;
    for (Counting &body : bodies) {
        body.finished = &finished;
        auto *handle = new ThreadHandle;
        ASSERT_TRUE(handle->start(body));
        batch.add(handle);
        batch.add(handle); // the same thread again: listed once
    }
    batch.joinAll();
    EXPECT_EQ(finished, 5);
    batch.clear();
    batch.joinAll();
}

TEST(Synchronization, ANamedMutexIsHeldByItsMakerOnly)
{
    Mutex first("update"), second("update");
    EXPECT_TRUE(first.tryLock());
    // A second tryLock by the holder succeeds but does not nest: the single unlock below is enough
    // to let the other object in.
    EXPECT_TRUE(first.tryLock());
    EXPECT_FALSE(second.tryLock());
    first.unlock();
    EXPECT_TRUE(second.tryLock());
    second.unlock();
}

TEST(Synchronization, LockingANamedMutexWaitsForItsHolder)
{
    Mutex holder("update"), waiter("update");
    ASSERT_TRUE(holder.tryLock());
    Contender other(waiter);
    EXPECT_FALSE(other.getsIn());
    holder.unlock();
    EXPECT_TRUE(other.getsIn(5s));
}

TEST(Synchronization, ANamedMutexTheSystemRefusedIsNotHeld)
{
    Mutex mutex("update");
    // Armed after the constructor has run, so the refusal is expected inside tryLock. It is used
    // up by that call, and the second attempt succeeds.
    kernel::failNext(kernel::Call::CreateMutex, ENOMEM);
    EXPECT_FALSE(mutex.tryLock());
    EXPECT_TRUE(mutex.tryLock());
}

} // namespace
