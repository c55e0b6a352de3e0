/*
 * Checks how a variable is read through a small first buffer and, when that is too short, one
 * larger second request. The control interface counts the requests and can run a hook at each,
 * which lets a test change the variable between the two. The fallback answers for a value that is
 * unset, empty or no longer fits.
 */
#include "platform/files/Environment.h"
#include "platform/files/FilesControl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(Environment, ReadsTheValueWithAtMostTwoRequests)
{
    struct Case {
        const char *name;
        const char *value; // null: not set
        std::string expected;
        std::uint32_t requests;
    };
    // With its terminating null, 63 characters take 64 bytes and are read in one request; 64
    // characters take 65 and need a second.
    const std::string longest(63, 'a');
    const std::string grown(64, 'b');
    const std::string large(1000, 'c');
    const Case cases[] = {
        {"not set", nullptr, "C:", 1},
        {"empty", "", "C:", 1},
        {"short", "D:", "D:", 1},
        {"63 characters fit the first buffer", longest.c_str(), longest, 1},
        {"64 characters need the second", grown.c_str(), grown, 2},
        {"a large value", large.c_str(), large, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.value == nullptr)
            unsetenv("SYSTEMDRIVE");
        else
            setenv("SYSTEMDRIVE", c.value, 1);
        files::control::resetEnvironmentRequests();
        EXPECT_EQ(files::readEnvironmentVariable("SYSTEMDRIVE", "C:"), c.expected);
        EXPECT_EQ(files::control::environmentRequests(), c.requests);
    }
}

TEST(Environment, GivesTheFallbackWhenTheValueChangesBetweenTheRequests)
{
    struct Case {
        const char *name;
        const char *second; // null: removed before the second request
        std::string expected;
    };
    const std::string longer(200, 'y');
    const std::string shorter(80, 'z');
    const Case cases[] = {
        {"grew again", longer.c_str(), "C:"},
        {"removed", nullptr, "C:"},
        {"shrank but still set", shorter.c_str(), shorter},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A hundred characters do not fit the first buffer, which forces the second request. That
        // one has room for 100, so 200 characters give the fallback while 80 are read.
        setenv("SYSTEMDRIVE", std::string(100, 'x').c_str(), 1);
        int calls = 0;
        files::control::onEnvironmentRequest([&](const char *) {
            if (++calls != 2)
                return;
            if (c.second == nullptr)
                unsetenv("SYSTEMDRIVE");
            else
                setenv("SYSTEMDRIVE", c.second, 1);
        });
        EXPECT_EQ(files::readEnvironmentVariable("SYSTEMDRIVE", "C:"), c.expected);
        EXPECT_EQ(calls, 2);
        files::control::onEnvironmentRequest(nullptr);
    }
}

TEST(Environment, TheSystemCallAnswersTheNeededSizeWithoutTouchingTheBuffer)
{
    setenv("SYSTEMDRIVE", "C:", 1);
    char buffer[3] = {'#', '#', '#'};
    // Size 2 cannot hold "C:" and its null, so the answer is 3, null included; on success the
    // answer is 2, without it.
    EXPECT_EQ(files::getEnvironmentVariable("SYSTEMDRIVE", buffer, 2), 3u);
    EXPECT_EQ(std::string(buffer, 3), "###");
    EXPECT_EQ(files::getEnvironmentVariable("SYSTEMDRIVE", buffer, 3), 2u);
    EXPECT_EQ(std::string(buffer), "C:");
}

} // namespace
