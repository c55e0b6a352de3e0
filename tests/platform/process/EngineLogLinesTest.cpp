#include "platform/process/EngineLogLines.h"
#include "platform/process/ProcessControl.h"

#include "foundation/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Every case leaves the process as it found it: nobody follows, nothing waits.
class EngineLogLines : public testing::Test {
protected:
    void TearDown() override
    {
        kernel::control::stopFollowingEngineLog();
        kernel::control::takeEngineLogLines();
    }
};

// The engine never waits for a host that does not take its lines, nor grows with them: what does
// not fit in the room is counted, and the host is told how many; lines that no host follows are not
// kept at all.
TEST_F(EngineLogLines, LinesAreKeptOnlyWhileFollowedAndWithinTheirRoom)
{
    const std::string line(99, 'x');
    const std::size_t fitting = kernel::engineLogLinesKept / (line.size() + 1);
    struct Case {
        const char *name;
        bool followed;
        std::size_t handed;
        std::size_t keptLines;
        std::size_t dropped;
    };
    const Case cases[] = {
        {"nobody follows", false, 10, 0, 0},
        {"a few lines", true, 3, 3, 0},
        {"exactly the room", true, fitting, fitting, 0},
        {"far more than the room", true, fitting + 5000, fitting, 5000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.followed)
            kernel::control::followEngineLog();
        EXPECT_EQ(kernel::engineLogFollowed(), c.followed);
        for (std::size_t i = 0; i < c.handed; ++i)
            kernel::handEngineLogLine(line);
        const kernel::control::EngineLogLines taken = kernel::control::takeEngineLogLines();
        EXPECT_EQ(taken.text.size(), c.keptLines * (line.size() + 1));
        EXPECT_LE(taken.text.size(), kernel::engineLogLinesKept);
        EXPECT_EQ(taken.dropped, c.dropped);
        if (c.keptLines != 0)
            EXPECT_EQ(taken.text.substr(0, line.size() + 1), line + "\n");
        // Taken, the room is free again.
        kernel::handEngineLogLine(line);
        EXPECT_EQ(kernel::control::takeEngineLogLines().text.size(), c.followed ? line.size() + 1 : 0u);
        kernel::control::stopFollowingEngineLog();
    }
}

// A message of several lines is as many lines of the log: what does not fit is counted line by line,
// as the host's line about them says.
TEST_F(EngineLogLines, AMessageThatDoesNotFitIsCountedByItsLines)
{
    struct Case {
        const char *name;
        std::string message;
        std::size_t dropped;
    };
    const Case cases[] = {
        {"one line", "a line", 1},
        {"two lines", "a line\nand the next", 2},
        {"three lines, one empty", "first\n\nthird", 3},
    };
    const std::string filling(kernel::engineLogLinesKept - 1, 'x');
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        kernel::control::followEngineLog();
        kernel::handEngineLogLine(filling);
        kernel::handEngineLogLine(c.message);
        const kernel::control::EngineLogLines taken = kernel::control::takeEngineLogLines();
        EXPECT_EQ(taken.text, filling + "\n");
        EXPECT_EQ(taken.dropped, c.dropped);
        // Kept, it is kept whole.
        kernel::handEngineLogLine(c.message);
        EXPECT_EQ(kernel::control::takeEngineLogLines().text, c.message + "\n");
        kernel::control::stopFollowingEngineLog();
    }
}

// A host that waits for lines is woken by its own stop, and what waited is still taken after it.
TEST_F(EngineLogLines, AStopEndsTheWaitAndLeavesWhatWaited)
{
    kernel::control::followEngineLog();
    kernel::handEngineLogLine("the last line");
    EXPECT_TRUE(kernel::control::awaitEngineLogLines());
    kernel::control::stopFollowingEngineLog();
    EXPECT_FALSE(kernel::control::awaitEngineLogLines());
    kernel::handEngineLogLine("after the stop");
    EXPECT_EQ(kernel::control::takeEngineLogLines().text, "the last line\n");
}

// Whether the thread sleeps in the kernel (a wait), as the system shows it.
bool sleeping(pid_t thread)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
    const std::string text{std::istreambuf_iterator<char>(stat), std::istreambuf_iterator<char>()};
    const std::size_t name = text.rfind(')');
    return name != std::string::npos && text.compare(name, 4, ") S ") == 0;
}

// The stop wakes a host that already waits, with nothing to take: its follower ends at once rather
// than with the next line, which a finished engine never logs. Lost, the waiter is let go by a
// line after the test's wait, so the case fails rather than hangs.
TEST(EngineLogLinesStop, AStopWakesAHostThatWaits)
{
    kernel::control::followEngineLog();
    std::atomic<pid_t> waiter{0};
    std::promise<bool> answered;
    std::future<bool> answer = answered.get_future();
    std::thread host([&] {
        waiter = static_cast<pid_t>(::syscall(SYS_gettid));
        answered.set_value(kernel::control::awaitEngineLogLines());
    });
    for (int look = 0; look < 1000 && (waiter == 0 || !sleeping(waiter)); ++look)
        Common::sleep(1);
    kernel::control::stopFollowingEngineLog();
    const std::chrono::milliseconds bound = Common::Clock::current().blockingTime(std::chrono::milliseconds(100));
    const bool woken = answer.wait_for(bound) == std::future_status::ready;
    if (!woken) {
        kernel::control::followEngineLog();
        kernel::handEngineLogLine("the host's next line");
    }
    host.join();
    EXPECT_TRUE(woken) << "the stop left the host waiting";
    EXPECT_FALSE(answer.get());
    kernel::control::stopFollowingEngineLog();
    kernel::control::takeEngineLogLines();
}

} // namespace
