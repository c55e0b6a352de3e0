#include "src/Tessik/RecordChores.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Chores given while one is under way, and after the thread has ended, are done in the order given,
// each once; finish returns only once every chore given before it is done, and the destructor
// does what is left.
TEST(RecordChores, DoesEveryChoreOnceInTheOrderGivenBeforeFinishReturns)
{
    std::mutex guard;
    std::vector<int> done;
    const auto chore = [&](int number) {
        return [&, number] {
            std::lock_guard lock(guard);
            done.push_back(number);
        };
    };
    {
        RecordChores chores;
        std::atomic<bool> release{false};
        chores.post([&] {
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        chores.post(chore(1));
        chores.post(chore(2));
        release = true;
        chores.finish();
        {
            std::lock_guard lock(guard);
            EXPECT_EQ(done, (std::vector<int>{1, 2}));
        }
        chores.post(chore(3));
        chores.finish();
        {
            std::lock_guard lock(guard);
            EXPECT_EQ(done, (std::vector<int>{1, 2, 3}));
        }
        chores.post(chore(4));
    }
    EXPECT_EQ(done, (std::vector<int>{1, 2, 3, 4}));
}

} // namespace
