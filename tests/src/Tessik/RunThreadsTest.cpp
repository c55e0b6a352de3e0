/*
 * Checks how runThreads waits for a list of threads within a time limit, using a clock that
 * records the waits asked of it. The threads are real and run until released, mostly from the
 * message pump hook, which runThreads reaches between slices of waiting, so a test decides at
 * which point of the wait a thread ends. The recorded waits, the pump count and the captured log
 * then show what the runner did.
 */
#include "EngineTestSupport.h"

#include "src/Tessik/RunThreads.h"

#include "foundation/RecordingClock.h"
#include "platform/console/ConsoleControl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Waits = std::vector<std::chrono::milliseconds>;

// Runs until released.
class Worker : public sys::Thread {
public:
    void release() { released_ = true; }

protected:
    void run() override
    {
        while (!released_)
            std::this_thread::sleep_for(1ms);
    }

private:
    std::atomic<bool> released_{false};
};

// Fails once released.
class Failing : public Worker {
protected:
    void run() override
    {
        // Holding the throw back until release lets a test place the failure during this thread's
        // own wait or before it.
        Worker::run();
        throw std::runtime_error("flash broke");
    }
};

// Called from the pump hook after release, so that runThreads finds the thread ended when it goes
// on, however the threads are scheduled. For a thread not released it would loop forever.
void untilEnded(sys::Thread &thread)
{
    while (thread.isRunning())
        std::this_thread::sleep_for(1ms);
}

class RunThreadsTest : public testing::Test {
protected:
    void SetUp() override { console::control::resetMessagePumpCalls(); }
    // The hooks capture locals of the test body by reference, so one left installed would reach
    // into a finished test.
    void TearDown() override { console::control::onMessagePump(nullptr); }

    Common::RecordingClock clock;
    EngineTest::LogCapture log;
};

TEST_F(RunThreadsTest, AWorkerThatNeverEndsGetsItsSlicesThenOneMoreWaitAndStaysRunning)
{
    Worker worker;
    std::vector<std::size_t> waitsAtPump;
    console::control::onMessagePump([&] { waitsAtPump.push_back(clock.waits().size()); });

    // The limit of 600 is cut into 250 + 250 + 100, the last slice being the remainder; the 500
    // after it is the one further wait, and the pump is not run after that.
    EXPECT_FALSE(runThreads({&worker}, "SEP Flash", 600));

    EXPECT_EQ(clock.waits(), (Waits{250ms, 250ms, 100ms, 500ms}));
    EXPECT_EQ(waitsAtPump, (std::vector<std::size_t>{1, 2, 3})) << "messages flow after every slice";
    EXPECT_TRUE(worker.isRunning()) << "left running, owned by the caller";
    worker.release();
    EXPECT_TRUE(worker.waitForever());
}

TEST_F(RunThreadsTest, AWorkerThatEndsWithinTheLimitNeedsNoSecondWait)
{
    Worker worker;
    console::control::onMessagePump([&] {
        worker.release();
        untilEnded(worker);
    });

    // An hour would allow 14400 slices of 250 ms; the hook ends the worker after the first.
    EXPECT_TRUE(runThreads({&worker}, "SEP Flash", 3600000));

    EXPECT_EQ(console::control::messagePumpCalls(), 1u);
    const Waits waits = clock.waits();
    ASSERT_FALSE(waits.empty());
    EXPECT_EQ(waits.front(), 250ms);
    EXPECT_EQ(std::count(waits.begin(), waits.end(), 500ms), 0);
}

TEST_F(RunThreadsTest, EachThreadGetsTheWholeLimitForItself)
{
    Worker first, second;
    // Each thread gets 250 + 50 of its own, and the further waits of 500 come only after both have
    // had their first, so two stuck threads cost 1600 ms and not 800.
    EXPECT_FALSE(runThreads({&first, &second}, "SEP Flash", 300));
    EXPECT_EQ(clock.waits(), (Waits{250ms, 50ms, 250ms, 50ms, 500ms, 500ms}));
    first.release();
    second.release();
    first.waitForever();
    second.waitForever();
}

TEST_F(RunThreadsTest, FailuresAreLoggedAndTheOtherThreadsStillHandled)
{
    Failing failing;
    Worker worker;
    console::control::onMessagePump([&] {
        failing.release();
        worker.release();
        untilEnded(failing);
        untilEnded(worker);
    });

    EXPECT_FALSE(runThreads({&failing, &worker}, "SEP Flash", 1000)) << "a failed body is no whole run";
    // The wait hands on the body's failure as the foundation's exception text.
    EXPECT_TRUE(log.has("runThreads: first wait: SEP Flash: 3: flash broke")) << testing::PrintToString(log.lines());
    // The hook ends both threads during the wait for the first, so the second has ended by its
    // turn and needs no pump.
    EXPECT_EQ(console::control::messagePumpCalls(), 1u);
}

// By the time the runner looks at the second thread it has ended: its failure is still collected.
TEST_F(RunThreadsTest, AThreadThatFailedBeforeItsWaitIsCollectedAndFailsTheRun)
{
    Worker worker;
    Failing failing;
    console::control::onMessagePump([&] {
        failing.release();
        worker.release();
        untilEnded(failing);
        untilEnded(worker);
    });

    EXPECT_FALSE(runThreads({&worker, &failing}, "SEP Flash", 1000));
    EXPECT_TRUE(log.has("runThreads: first wait: SEP Flash: 3: flash broke")) << testing::PrintToString(log.lines());
}

TEST_F(RunThreadsTest, AnEmptyListIsLogged)
{
    // Nothing to wait for counts as success; the log line is what tells it from a real run.
    EXPECT_TRUE(runThreads({}, "SEP Flash", 1000));
    EXPECT_TRUE(log.has("runThreads: run: SEP Flash: empty thread list"));
    EXPECT_TRUE(clock.waits().empty());
}

} // namespace
