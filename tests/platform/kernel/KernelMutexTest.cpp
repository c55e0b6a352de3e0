/*
 * Checks ownership of kernel mutexes, unnamed and named, by taking and releasing them on the
 * test's own thread and probing them from a second one. The second thread is essential, because
 * the owner's own waits nest and would succeed. Failures are read from the returned value first
 * and then from lastError, which the next failing call may replace.
 */
#include "platform/kernel/Faults.h"
#include "platform/kernel/KernelMutex.h"
#include "platform/kernel/LastError.h"
#include "platform/kernel/NamedMutex.h"
#include "platform/kernel/Wait.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <future>
#include <thread>

namespace {

std::uint32_t waitFromOtherThread(const kernel::MutexHandle &mutex, std::uint32_t milliseconds)
{
    // A successful wait is undone on the same thread, since only the owner can release. The probe
    // therefore leaves the mutex as it found it, and get() makes the caller wait for the result.
    return std::async(std::launch::async,
                      [&] {
                          const std::uint32_t result = kernel::waitForMutex(mutex, milliseconds);
                          if (result == kernel::waitObject0)
                              kernel::releaseMutex(mutex);
                          return result;
                      })
        .get();
}

TEST(KernelMutex, NestsForItsOwnerAndFreesOthersOnlyAfterTheLastRelease)
{
    const auto mutex = kernel::createMutex(false);
    ASSERT_TRUE(mutex);
    ASSERT_EQ(kernel::waitForMutex(mutex, kernel::infinite), kernel::waitObject0);
    ASSERT_EQ(kernel::waitForMutex(mutex, 0), kernel::waitObject0);

    EXPECT_EQ(waitFromOtherThread(mutex, 0), kernel::waitTimeout);
    EXPECT_TRUE(kernel::releaseMutex(mutex));
    // Two waits succeeded above, so after one release the owner still holds the mutex once and the
    // other thread must time out.
    EXPECT_EQ(waitFromOtherThread(mutex, 1), kernel::waitTimeout);
    EXPECT_TRUE(kernel::releaseMutex(mutex));
    EXPECT_EQ(waitFromOtherThread(mutex, 0), kernel::waitObject0);
}

TEST(KernelMutex, OnlyTheOwnerReleases)
{
    const auto mutex = kernel::createMutex(true);
    const bool releasedByOther = std::async(std::launch::async, [&] { return kernel::releaseMutex(mutex); }).get();
    EXPECT_FALSE(releasedByOther);
    EXPECT_TRUE(kernel::releaseMutex(mutex));
    // The mutex was created owned, which counts as one hold; the release above used it up, so even
    // the former owner is now refused.
    EXPECT_FALSE(kernel::releaseMutex(mutex));
    EXPECT_EQ(kernel::lastError(), static_cast<std::uint32_t>(EPERM));
}

TEST(KernelMutex, AWaiterGetsTheMutexWhenTheOwnerReleasesIt)
{
    const auto mutex = kernel::createMutex(true);
    std::promise<void> waiting;
    auto waiter = std::async(std::launch::async, [&] {
        // This only tells that the waiter's thread has started, not that it is already blocked.
        // The release may come before or after the wait begins, and the result must be the same.
        waiting.set_value();
        return waitFromOtherThread(mutex, kernel::infinite);
    });
    waiting.get_future().wait();
    kernel::releaseMutex(mutex);
    EXPECT_EQ(waiter.get(), kernel::waitObject0);
}

TEST(KernelMutex, InjectedFaultsFailOnceWithTheirCode)
{
    kernel::failNext(kernel::Call::CreateMutex, ENOMEM);
    EXPECT_FALSE(kernel::createMutex(false));
    EXPECT_EQ(kernel::lastError(), static_cast<std::uint32_t>(ENOMEM));
    const auto mutex = kernel::createMutex(false);
    ASSERT_TRUE(mutex);

    kernel::failNext(kernel::Call::WaitMutex, EINVAL);
    EXPECT_EQ(kernel::waitForMutex(mutex, 0), kernel::waitFailed);
    // The fault was used up by the previous call, so this wait takes the mutex, which the releases
    // below need.
    EXPECT_EQ(kernel::waitForMutex(mutex, 0), kernel::waitObject0);
    kernel::failNext(kernel::Call::ReleaseMutex, EIO);
    EXPECT_FALSE(kernel::releaseMutex(mutex));
    EXPECT_EQ(kernel::lastError(), static_cast<std::uint32_t>(EIO));
    // Succeeds because the injected failure left the ownership untouched.
    EXPECT_TRUE(kernel::releaseMutex(mutex));
}

TEST(NamedMutex, ExistsWhileAHandleIsOpen)
{
    auto first = kernel::createNamedMutex("update", true);
    ASSERT_TRUE(first);
    EXPECT_EQ(kernel::lastError(), 0u);

    auto second = kernel::createNamedMutex("update", true);
    // EEXIST accompanies a valid handle here: it tells an opened mutex from a newly created one,
    // for which lastError is 0.
    EXPECT_EQ(kernel::lastError(), static_cast<std::uint32_t>(EEXIST));
    EXPECT_EQ(second, first);
    EXPECT_EQ(kernel::openNamedMutex("update"), first);
    // Owned by this thread since its creation; the second creation took no ownership.
    EXPECT_EQ(waitFromOtherThread(first, 0), kernel::waitTimeout);
    EXPECT_TRUE(kernel::releaseMutex(first));
    EXPECT_FALSE(kernel::releaseMutex(first));

    // The name goes with its last handle. The one from openNamedMutex above was a temporary, so
    // these two are all that keep it.
    first.reset();
    second.reset();
    EXPECT_FALSE(kernel::openNamedMutex("update"));
    EXPECT_EQ(kernel::lastError(), static_cast<std::uint32_t>(ENOENT));
}

} // namespace
