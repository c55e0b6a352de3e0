/*
 * Drives sys::Thread through its life: start, wait, collect, start again, ask to stop, and
 * destruction while running. Worker turns a function into a thread body, and Gate keeps such a
 * body running until the test lets it go, so states like "still running" do not depend on timing.
 * RecordingClock lists the timed waits, which lets the tests check how long was asked for. A
 * thread is collected by a successful wait; after that it has no id and can be started anew.
 */
#include "foundation/RecordingClock.h"
#include "foundation/error/DataError.h"
#include "foundation/error/Resource.h"
#include "foundation/sys/Thread.h"
#include "platform/kernel/Faults.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <future>
#include <stdexcept>

namespace {

using namespace std::chrono_literals;

// A thread whose body is a function of the test.
class Worker : public sys::Thread {
public:
    explicit Worker(std::function<void(Worker &)> body) : m_body(std::move(body)) {}
    // m_body is destroyed before the sys::Thread part. A body that may still be running then must
    // not use its captures any more, only copies it made on its own stack.
    ~Worker() override = default;

    using sys::Thread::stopRequested;

protected:
    void run() override { m_body(*this); }

private:
    // Receives the Worker itself, so a body can poll stopRequested, which is made public above.
    std::function<void(Worker &)> m_body;
};

// A body that runs until the test opens its gate.
struct Gate {
    std::promise<void> opened;
    std::shared_future<void> open = opened.get_future().share();
    // The body captures its own copy of the shared future, so it does not refer to the Gate
    // object.
    std::function<void(Worker &)> body()
    {
        return [gate = open](Worker &) { gate.wait(); };
    }
};

TEST(SysThread, HandsABodysFailureToTheWait)
{
    struct Case {
        const char *name;
        std::function<void(Worker &)> body;
        const char *message; // nullptr: the wait succeeds
    };
    // The percent sign in "50% done" shows that the text of an exception arrives unchanged and is
    // not taken as a format. A thrown value that is no standard exception gets a fixed text, while
    // exit() counts as a normal end.
    const Case cases[] = {
        {"standard exception", [](Worker &) { throw std::runtime_error("50% done"); }, "50% done"},
        {"anything else", [](Worker &) { throw 42; }, "Uncaught exception thrown by thread"},
        {"exit", [](Worker &) { sys::Thread::exit(); }, nullptr},
        {"return", [](Worker &) {}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Worker worker(c.body);
        worker.start();
        if (!c.message) {
            EXPECT_TRUE(worker.waitForever());
            continue;
        }
        try {
            worker.waitForever();
            ADD_FAILURE() << "nothing raised";
        } catch (const error::DataTemplate<3> &raised) {
            EXPECT_EQ(raised.message(), c.message);
        }
        // Collected: a second wait finds no thread.
        EXPECT_TRUE(worker.wait(0));
    }
}

TEST(SysThread, WaitsThroughTheClockAndAnswersFalseWhileRunning)
{
    Common::RecordingClock clock;
    Gate gate;
    Worker worker(gate.body());
    EXPECT_TRUE(worker.wait(0)); // never started
    worker.start();
    EXPECT_TRUE(worker.isRunning());
    EXPECT_FALSE(worker.wait(0));
    EXPECT_FALSE(worker.wait(250));
    EXPECT_FALSE(worker.wait(100));
    // Only waits with a positive time reach the clock; the two wait(0) calls left no entry.
    EXPECT_EQ(clock.waits(), (std::vector<std::chrono::milliseconds>{250ms, 100ms}));
    gate.opened.set_value();
    EXPECT_TRUE(worker.waitForever());
    EXPECT_FALSE(worker.isRunning());
}

TEST(SysThread, StartsOnceUntilCollectedAndThenAgain)
{
    std::atomic<int> runs = 0;
    Gate gate;
    Worker worker([&, open = gate.open](Worker &) {
        ++runs;
        open.wait();
    });
    worker.start();
    // The thread is still held at the gate, so this second start must not run the body again; runs
    // stays 1.
    worker.start();
    gate.opened.set_value();
    EXPECT_TRUE(worker.waitForever());
    EXPECT_EQ(runs, 1);
    // The wait above collected the thread, so start works again. The gate is already open, and a
    // shared future can be waited on repeatedly, so the second run passes straight through.
    worker.start();
    EXPECT_TRUE(worker.waitForever());
    EXPECT_EQ(runs, 2);
}

TEST(SysThread, KnowsItsId)
{
    std::uint32_t inside = 0;
    Gate gate;
    Worker worker([&, open = gate.open](Worker &) {
        inside = sys::Thread::getMyId();
        open.wait();
    });
    worker.start();
    // Read while the gate still holds the thread, because the id becomes 0 once the thread is
    // collected.
    const std::uint32_t id = worker.getId();
    gate.opened.set_value();
    worker.waitForever();
    // inside is a plain variable written by the worker; reading it is allowed only after the wait.
    EXPECT_EQ(id, inside);
    EXPECT_NE(id, sys::Thread::getMyId());
    EXPECT_EQ(worker.getId(), 0u);
}

TEST(SysThread, WaitAnyTakesAnEndedThreadFirst)
{
    Common::RecordingClock clock;
    Gate gate;
    Worker running(gate.body());
    Worker ended([](Worker &) {});
    running.start();
    ended.start();
    // Spins until the second thread has really ended, so the first waitAny has one ended and one
    // running thread to choose from.
    while (ended.isRunning()) {
    }
    // The answer is the index in the list, here 1, found without a timed wait. The next call times
    // out with -1 and leaves the only entry, 1000 ms.
    EXPECT_EQ(sys::Thread::waitAny({&running, &ended}, 1000), 1);
    EXPECT_EQ(sys::Thread::waitAny({&running}, 1000), -1);
    EXPECT_EQ(clock.waits(), (std::vector<std::chrono::milliseconds>{1000ms}));
    gate.opened.set_value();
    // A timeout of -1 waits without limit until the released thread ends.
    EXPECT_EQ(sys::Thread::waitAny({&running}, -1), 0);
}

TEST(SysThread, TerminateAsksTheBodyToStop)
{
    Worker worker([](Worker &self) {
        while (!self.stopRequested())
            std::this_thread::yield();
    });
    // terminate answers whether there was a thread to ask: false before the start, true while
    // running, false after collection.
    EXPECT_FALSE(worker.terminate());
    worker.start();
    EXPECT_TRUE(worker.terminate());
    EXPECT_TRUE(worker.waitForever());
    EXPECT_FALSE(worker.terminate());
}

TEST(SysThread, ADestroyedRunningThreadIsAskedToStopAndLeftToEnd)
{
    Common::RecordingClock clock;
    std::promise<void> started, ended;
    Gate gate;
    {
        // The body keeps nothing of its object once it has started: the object goes first.
        Worker worker([&, open = gate.open](Worker &) {
            // The closure lives in the Worker and goes with it, so the gate and the address of
            // ended are copied to the stack first. Only then does started let the test destroy the
            // Worker.
            const auto gateOpen = open;
            auto *done = &ended;
            started.set_value();
            gateOpen.wait();
            done->set_value();
        });
        worker.start();
        started.get_future().wait();
    }
    // The worker's whole life put a single 10 ms wait on the clock, although the gate was still
    // closed when it was destroyed.
    EXPECT_EQ(clock.waits(), (std::vector<std::chrono::milliseconds>{10ms}));
    gate.opened.set_value();
    ended.get_future().wait();
}

TEST(SysThread, RaisesWhatTheSystemRefused)
{
    struct Case {
        const char *name;
        kernel::Call call;
        std::function<void(Worker &)> action;
        const char *text;
    };
    const Case cases[] = {
        {"state mutex", kernel::Call::CreateMutex, [](Worker &) { Worker another([](Worker &) {}); },
         "Mutex: CreateMutex: Resource temporarily unavailable: Cannot create mutex for thread"},
        {"start", kernel::Call::CreateThread, [](Worker &w) { w.start(); },
         "Thread: CreateThread: Resource temporarily unavailable: Cannot start thread"},
        {"wait", kernel::Call::WaitThread,
         [](Worker &w) {
             w.start();
             w.wait(-1);
         },
         "Thread: wait: Resource temporarily unavailable: Thread::wait error"},
        {"wait any", kernel::Call::WaitAnyThread,
         [](Worker &w) {
             w.start();
             sys::Thread::waitAny({&w}, -1);
         },
         "Thread: WaitForMultipleObjects: Resource temporarily unavailable: waitAny failed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Gate gate;
        Worker worker(gate.body());
        // Armed after the worker is built, as building one creates a mutex too; the "state mutex"
        // case therefore builds another.
        kernel::failNext(c.call, EAGAIN);
        try {
            c.action(worker);
            ADD_FAILURE() << "nothing raised";
        } catch (const error::Resource &raised) {
            EXPECT_STREQ(raised.what(), c.text);
        }
        // The fault goes first, then the gate opens, so that the closing wait meets no refusal and
        // has an end. For a worker that never started, that wait returns at once.
        kernel::clearFaults();
        gate.opened.set_value();
        worker.waitForever();
    }
}

TEST(SysThread, StartFailureLeavesTheThreadIdle)
{
    Worker worker([](Worker &) {});
    kernel::failNext(kernel::Call::CreateThread, EAGAIN);
    EXPECT_THROW(worker.start(), error::Resource);
    worker.start();
    EXPECT_TRUE(worker.waitForever());
}

} // namespace
