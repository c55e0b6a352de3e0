/*
 * Checks the exact text the process logger writes, using a recording clock for fixed times and
 * LogCapture to read the output back. The logger is shared by the whole process, so each test
 * points it at a descriptor before logging. Covered are the time stamp, thread marks, the length
 * limit, closing, concurrent writers and the report of a failed write.
 */
#include "foundation/LogCapture.h"
#include "foundation/RecordingClock.h"
#include "platform/kernel/ThreadId.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace std::chrono;

// 2024-03-01 09:05:07.042 UTC
const Common::Clock::WallTime morning = sys_days{year{2024} / 3 / 1} + 9h + 5min + 7s + 42ms;

class Logging : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stamps use local time, so the zone is fixed; tzset makes the C library take up the
        // changed variable.
        setenv("TZ", "UTC", 1);
        tzset();
        // Lines from the thread that makes the logger carry no id, so it must exist before a
        // worker can log first.
        util::Logging::instance(); // made on this thread
    }
    Common::RecordingClock clock{morning};
};

TEST_F(Logging, StampsEachLineWithTheLocalTime)
{
    LogCapture log;
    util::log("hello %d", 1);
    clock.advance(12h + 1ms);
    util::log("ends with its own line feed\n");
    util::log("%s", "");
    EXPECT_EQ(log.text(), " 9:05:07.042  hello 1\n"
                          "21:05:07.043  ends with its own line feed\n"
                          "21:05:07.043  \n");
}

// A wall clock before 1970 counts back from the epoch: each stamp still names the second the
// instant falls in and the milliseconds past it.
TEST_F(Logging, StampsTimesBefore1970AsTheyReadOnAClock)
{
    struct Case {
        const char *name;
        Common::Clock::WallTime time;
        const char *stamp;
    };
    const Common::Clock::WallTime epoch{};
    // Seconds round down, not towards zero: -157 ms falls in second -1, 843 ms past its start,
    // which reads 23:59:59.843.
    const Case cases[] = {
        {"just before the epoch", epoch - 157ms, "23:59:59.843  "},
        {"a whole second before", epoch - 1s, "23:59:59.000  "},
        {"a minute and a fraction before", epoch - 98s - 843ms, "23:58:21.157  "},
        {"years before", sys_days{year{1969} / 7 / 20} + 20h + 17min + 40s + 5ms, "20:17:40.005  "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Common::RecordingClock before{c.time};
        LogCapture log;
        util::log("then");
        EXPECT_EQ(log.text(), std::string(c.stamp) + "then\n");
    }
}

TEST_F(Logging, MarksLinesOfOtherThreadsWithTheirId)
{
    LogCapture log;
    std::uint32_t id = 0;
    // The join comes before id is read, so the worker's write to it is finished.
    std::thread([&] {
        id = kernel::currentThreadId();
        util::log("from a worker");
    }).join();
    char expected[64];
    std::snprintf(expected, sizeof expected, " 9:05:07.042  [%04x]  from a worker\n", id);
    EXPECT_EQ(log.text(), expected);
}

TEST_F(Logging, DropsAMessageTooLongForTheLine)
{
    // The prefix takes 14 of the 498 bytes of a line, the line feed comes after them.
    const std::string fits(484, 'x');
    LogCapture log;
    util::log("%s", fits.c_str());
    util::log("%s", (fits + "y").c_str());
    // Also 485 characters, but here the one too many comes from the format and not from the
    // argument. In both cases the prefix and line feed remain.
    util::log("%sz", fits.c_str());
    EXPECT_EQ(log.text(), " 9:05:07.042  " + fits + "\n" + " 9:05:07.042  \n 9:05:07.042  \n");
}

TEST_F(Logging, WritesNothingWhenClosedAndDebugLinesOnlyWhenAsked)
{
    LogCapture log;
    util::debug("hidden");
    util::Logging::instance()->debugLog("hidden too");
    util::Logging::instance()->setDebug(true);
    util::debug("debug %s", "shown");
    util::Logging::instance()->debugLog("shown too");
    // Ends the logger's output only; the capture's file stays open, so its text can still be read
    // below.
    util::Logging::close();
    util::log("after close");
    EXPECT_EQ(log.text(), " 9:05:07.042  debug shown\n 9:05:07.042  shown too\n");
}

TEST_F(Logging, KeepsLinesOfConcurrentThreadsWhole)
{
    LogCapture log;
    constexpr int threads = 8, lines = 200;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([t] {
            for (int i = 0; i < lines; ++i)
                util::log("worker %d line %d of a longer text", t, i);
        });
    }
    for (auto &worker : workers)
        worker.join();

    std::istringstream text(log.text());
    // Holds the next line number due from each worker. Lines of different workers may mix, but
    // those of one worker must arrive in order.
    std::vector<int> seen(threads, 0);
    for (std::string line; std::getline(text, line);) {
        unsigned id = 0;
        int worker = -1, number = -1, end = 0;
        // The final %n stores the length read only if the whole pattern matched. A torn line
        // leaves end at 0 or short of the line's size, and the check below stops before worker is
        // used as an index.
        std::sscanf(line.c_str(), " 9:05:07.042  [%x]  worker %d line %d of a longer text%n", &id, &worker, &number,
                    &end);
        ASSERT_EQ(end, static_cast<int>(line.size())) << line;
        ASSERT_EQ(number, seen.at(static_cast<std::size_t>(worker))++) << line;
    }
    EXPECT_EQ(seen, std::vector<int>(threads, lines));
}

// A log whose writes fail (here a full device) hands the system's reason to its failure report
// once; a descriptor set again starts without one.
TEST_F(Logging, ReportsTheFirstWriteThatFailsOnce)
{
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    std::vector<int> reported;
    util::Logging::instance()->setFileDescriptor(full);
    util::Logging::instance()->setWriteFailureReport([&](int error) { reported.push_back(error); });
    util::log("lost");
    util::log("lost too");
    EXPECT_EQ(reported, std::vector<int>{ENOSPC});
    // Setting a descriptor, even the same one, drops the report, so the next failed write goes
    // unmentioned.
    util::Logging::instance()->setFileDescriptor(full);
    util::log("lost unsaid");
    EXPECT_EQ(reported.size(), 1u);
    {
        LogCapture log;
        // Has to follow the capture's constructor, which sets a descriptor and would otherwise
        // discard the report. A write that succeeds must not call it.
        util::Logging::instance()->setWriteFailureReport([&](int error) { reported.push_back(error); });
        util::log("written");
        EXPECT_EQ(log.text(), " 9:05:07.042  written\n");
    }
    EXPECT_EQ(reported.size(), 1u);
    ::close(full);
}

} // namespace
