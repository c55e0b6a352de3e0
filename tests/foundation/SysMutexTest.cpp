/*
 * Exercises the nesting mutexes behind sys::MutexBase, the counting sys::MutexLock, the exceptions
 * raised on refused system calls and the debug log lines. Since the holder can always lock again,
 * whether a mutex is free is asked from a second thread through tryLockFromOtherThread. Faults are
 * armed after the mutex under test exists, so they strike the action and not its construction.
 */
#include "foundation/LogCapture.h"
#include "foundation/error/Resource.h"
#include "foundation/sys/Mutex.h"
#include "foundation/sys/MutexLock.h"
#include "platform/kernel/Faults.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <future>
#include <sstream>
#include <vector>

namespace {

// Runs tryLock on a fresh thread and, if it succeeded, unlocks there too, because the lock belongs
// to the thread that took it. The mutex is thus left as it was found, and get() passes on anything
// the worker threw.
bool tryLockFromOtherThread(sys::MutexBase &mutex)
{
    return std::async(std::launch::async,
                      [&] {
                          const bool locked = mutex.tryLock();
                          if (locked)
                              mutex.unlock();
                          return locked;
                      })
        .get();
}

TEST(SysMutex, NestsForItsHolder)
{
    sys::Mutex checked;
    sys::UncheckedMutex unchecked;
    for (sys::MutexBase *mutex : {static_cast<sys::MutexBase *>(&checked), static_cast<sys::MutexBase *>(&unchecked)}) {
        mutex->lock();
        // lock and tryLock add to the same count, making 2 here. The first unlock leaves 1, which
        // still keeps others out, and the second leaves 0.
        ASSERT_TRUE(mutex->tryLock());
        mutex->unlock();
        EXPECT_FALSE(tryLockFromOtherThread(*mutex));
        mutex->unlock();
        EXPECT_TRUE(tryLockFromOtherThread(*mutex));
        // Unlocking what is not locked does nothing.
        mutex->unlock();
        EXPECT_TRUE(tryLockFromOtherThread(*mutex));
    }
}

TEST(SysMutex, UnlockAllReleasesEveryNestedLock)
{
    sys::Mutex mutex;
    mutex.lock();
    mutex.lock();
    mutex.lock();
    mutex.unlockAll();
    EXPECT_TRUE(tryLockFromOtherThread(mutex));
}

TEST(SysMutex, MutexLockReleasesWhatItCounted)
{
    sys::Mutex mutex;
    {
        sys::MutexLock lock(mutex);
        EXPECT_EQ(lock.count(), 1);
        std::async(std::launch::async, [&] {
            // On another thread the attempt fails and counts 0, so its destructor has nothing to
            // release.
            sys::MutexLock attempt(mutex, std::try_to_lock);
            EXPECT_EQ(attempt.count(), 0);
        }).get();
        lock.unlock();
        // The count is already 0, so this extra unlock must neither make it negative nor touch the
        // mutex.
        lock.unlock();
        EXPECT_EQ(lock.count(), 0);
        // Destroyed before lock. It gives back its one lock, while lock, at 0, gives back none,
        // which leaves the mutex free after the block.
        sys::MutexLock again(mutex, std::try_to_lock);
        EXPECT_EQ(again.count(), 1);
    }
    EXPECT_TRUE(tryLockFromOtherThread(mutex));
}

TEST(SysMutex, RaisesWhatTheSystemRefused)
{
    struct Case {
        const char *name;
        kernel::Call call;
        std::function<void(sys::Mutex &)> action;
        const char *text;
    };
    // Each text joins the class, the system call, the system's message for ENOMEM and the failed
    // operation. Both unlock cases lock first; that passes, because the armed fault concerns
    // ReleaseMutex alone.
    const Case cases[] = {
        {"make", kernel::Call::CreateMutex, [](sys::Mutex &) { sys::Mutex another; },
         "Mutex: CreateMutex: Cannot allocate memory: Cannot create mutex"},
        {"lock", kernel::Call::WaitMutex, [](sys::Mutex &m) { m.lock(); },
         "Mutex: WaitForSingleObject: Cannot allocate memory: Cannot lock mutex"},
        {"try", kernel::Call::WaitMutex, [](sys::Mutex &m) { m.tryLock(); },
         "Mutex: WaitForSingleObject: Cannot allocate memory: tryLock failed"},
        {"unlock", kernel::Call::ReleaseMutex,
         [](sys::Mutex &m) {
             m.lock();
             m.unlock();
         },
         "Mutex: ReleaseMutex: Cannot allocate memory: Cannot unlock"},
        {"unlock all", kernel::Call::ReleaseMutex,
         [](sys::Mutex &m) {
             m.lock();
             m.unlockAll();
         },
         "Mutex: ReleaseMutex: Cannot allocate memory: Cannot unlockAll"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sys::Mutex mutex;
        kernel::failNext(c.call, ENOMEM);
        try {
            c.action(mutex);
            ADD_FAILURE() << "nothing raised";
        } catch (const error::ResourceTemplate<7> &raised) {
            EXPECT_STREQ(raised.what(), c.text);
        }
        // Drops a fault that the action did not use up, so it cannot strike the next case.
        kernel::clearFaults();
    }
}

TEST(SysMutex, WritesItsLocksToTheDebugLog)
{
    LogCapture log;
    util::Logging::instance()->setDebug(true);
    {
        sys::Mutex mutex;
        mutex.lock();
        mutex.tryLock();
        mutex.unlock();
        // One lock is still held after the unlock above, so this attempt fails and logs
        // "unavailable". The block's end then destroys the mutex with that lock held, which gives
        // the final "unlocked 1 times" line.
        std::async(std::launch::async, [&] { mutex.tryLock(); }).get();
    }
    // Each line after the time stamp (and the worker's id); the record's address in every line.
    std::vector<std::string> lines;
    std::istringstream text(log.text());
    for (std::string line; std::getline(text, line);)
        lines.push_back(line.substr(line.find("Mutex")));
    // Stops the test on a wrong count, since lines[0] is read next.
    ASSERT_EQ(lines.size(), 6u) << log.text();
    // "Mutex " is 6 characters long, so the address starts at index 6 and ends before the next
    // space: in "Mutex 0x1f created" that space is at 10, and 10 - 6 = 4 characters give "0x1f".
    const std::string record = lines[0].substr(6, lines[0].find(' ', 6) - 6);
    EXPECT_EQ(record.substr(0, 2), "0x");
    const std::vector<std::string> expected{
        "Mutex " + record + " created",
        "Mutex::lock " + record + " locked (1 locks)",
        "Mutex::tryLock " + record + " locked (2 locks)",
        "Mutex " + record + " unlocked (1 locks)",
        "Mutex::tryLock lock " + record + " unavailable (about 1 locks)",
        "Mutex::unlockAll " + record + " unlocked 1 times",
    };
    EXPECT_EQ(lines, expected);
}

} // namespace
