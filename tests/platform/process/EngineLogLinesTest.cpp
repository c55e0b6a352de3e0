#include "platform/process/EngineLogLines.h"
#include "platform/process/ProcessControl.h"

#include <gtest/gtest.h>

#include <string>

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

} // namespace
