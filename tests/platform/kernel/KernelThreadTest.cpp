/*
 * Follows kernel threads from creation to exit code, including waits on one thread and on lists of
 * them. Most tests use HeldThread, whose thread blocks on a shared future until end() opens it, so
 * that "still running" is a certain state and not a matter of timing. Injected faults and a
 * process exit with a live thread cover the failing and closing paths.
 */
#include "platform/kernel/Faults.h"
#include "platform/kernel/KernelThread.h"
#include "platform/kernel/LastError.h"
#include "platform/kernel/ThreadId.h"
#include "platform/kernel/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

namespace {

// A thread that runs until the test lets it end.
struct HeldThread {
    // Must be declared before released, which is initialised from it. If a failed assertion skips
    // end(), destroying this promise also makes the future ready, so the thread does not stay
    // blocked.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    kernel::ThreadHandle handle;

    explicit HeldThread(std::uint32_t exitCode = 0)
    {
        // The thread gets its own copies of the gate and the exit code, so it never reaches back
        // into the HeldThread object.
        handle = kernel::createThread([gate = released, exitCode] {
            gate.wait();
            return exitCode;
        });
    }
    void end()
    {
        // Call end() once per object: a second set_value on the same promise throws.
        release.set_value();
        ASSERT_EQ(kernel::waitForThread(handle, kernel::infinite), kernel::waitObject0);
    }
};

TEST(KernelThread, ReportsItsIdAndExitCode)
{
    std::atomic<std::uint32_t> idInside = 0;
    const auto thread = kernel::createThread([&] {
        idInside = kernel::currentThreadId();
        return 7u;
    });
    ASSERT_TRUE(thread);
    ASSERT_EQ(kernel::waitForThread(thread, kernel::infinite), kernel::waitObject0);
    // The wait above has ended the thread, so idInside has been written by now.
    EXPECT_EQ(thread->id(), idInside.load());
    EXPECT_NE(thread->id(), kernel::currentThreadId());
    std::uint32_t code = 0;
    ASSERT_TRUE(kernel::exitCodeOfThread(thread, code));
    EXPECT_EQ(code, 7u);
}

TEST(KernelThread, IsStillActiveUntilItEnds)
{
    HeldThread held(3);
    std::uint32_t code = 0;
    ASSERT_TRUE(kernel::exitCodeOfThread(held.handle, code));
    EXPECT_EQ(code, kernel::stillActive);
    EXPECT_EQ(kernel::waitForThread(held.handle, 0), kernel::waitTimeout);
    // Zero only polls, while 5 really waits; both must time out because the gate is still shut.
    EXPECT_EQ(kernel::waitForThread(held.handle, 5), kernel::waitTimeout);
    held.end();
    ASSERT_TRUE(kernel::exitCodeOfThread(held.handle, code));
    EXPECT_EQ(code, 3u);
}

TEST(KernelThread, WaitForAnyGivesTheFirstEndedThreadOfTheList)
{
    HeldThread first, second, third;
    const std::vector<kernel::ThreadHandle> all{first.handle, second.handle, third.handle};
    EXPECT_EQ(kernel::waitForAnyThread(all, 0), kernel::waitTimeout);
    third.end();
    EXPECT_EQ(kernel::waitForAnyThread(all, kernel::infinite), 2u);
    second.end();
    // Now the second and third threads have both ended. The result is 1, the lowest index in the
    // list, although the thread at index 2 ended earlier.
    EXPECT_EQ(kernel::waitForAnyThread(all, 0), 1u);
    first.end();
}

TEST(KernelThread, WaitForAnyRefusesListsItCannotTake)
{
    HeldThread held;
    struct Case {
        const char *name;
        std::vector<kernel::ThreadHandle> threads;
    };
    const Case cases[] = {
        {"empty", {}},
        {"null handle", {held.handle, nullptr}},
        {"65 handles", std::vector<kernel::ThreadHandle>(65, held.handle)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that an EINVAL left by the one before cannot pass for this
        // one's.
        kernel::setLastError(0);
        EXPECT_EQ(kernel::waitForAnyThread(c.threads, 0), kernel::waitFailed);
        EXPECT_EQ(kernel::lastError(), static_cast<std::uint32_t>(EINVAL));
    }
    // 64 handles are the most a list may hold, and the same handle may be repeated. The call times
    // out instead of failing.
    EXPECT_EQ(kernel::waitForAnyThread(std::vector<kernel::ThreadHandle>(64, held.handle), 0), kernel::waitTimeout);
    held.end();
}

TEST(KernelThread, InjectedFaultsFailOnceWithTheirCode)
{
    kernel::failNext(kernel::Call::CreateThread, EAGAIN);
    EXPECT_FALSE(kernel::createThread([] { return 0u; }));
    EXPECT_EQ(kernel::lastError(), static_cast<std::uint32_t>(EAGAIN));

    // Creating this thread also shows that the creation fault above is used up.
    HeldThread held;
    kernel::failNext(kernel::Call::WaitThread, EIO);
    EXPECT_EQ(kernel::waitForThread(held.handle, 0), kernel::waitFailed);
    // Single and list waits have separate faults, so each must be armed on its own.
    kernel::failNext(kernel::Call::WaitAnyThread, EIO);
    EXPECT_EQ(kernel::waitForAnyThread({held.handle}, 0), kernel::waitFailed);
    EXPECT_EQ(kernel::lastError(), static_cast<std::uint32_t>(EIO));
    held.end();
}

// A detached thread that ends while the process exits still signals the shared state of every
// thread; exit must not have destroyed it. ThreadSanitizer reports the race when it has.
TEST(KernelThread, EndsSafelyWhileTheProcessExits)
{
    // This style runs the test program afresh for the child, instead of forking a process that may
    // already have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static std::atomic<bool> exiting = false;
            ASSERT_TRUE(kernel::createThread([] {
                // Returns as soon as the value is no longer false, even if it changed before the
                // wait began, so the notification cannot be missed.
                exiting.wait(false);
                return 0u;
            }));
            // Runs before the library's own state is torn down, and gives the thread the time to end.
            std::atexit([] {
                exiting = true;
                exiting.notify_all();
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            });
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
