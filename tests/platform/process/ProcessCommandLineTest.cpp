/*
 * Checks that arguments joined into one command line split back into the same arguments, that the
 * process's command line is the one it was started with until a host sets another, and that sleeps
 * go to whatever sleeper the host installs. The command line and the sleeper are shared by the
 * whole process, so a test that replaces one puts it back before it ends.
 */
#include "platform/kernel/CommandLine.h"
#include "platform/process/ProcessCommandLine.h"
#include "platform/process/ProcessControl.h"

#include "foundation/Clock.h"
#include "foundation/Utf.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

TEST(ProcessCommandLine, JoinedArgumentsSplitBackUnchanged)
{
    struct Case {
        const char *name;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"plain", {"prog", "/i", "image.srec", "/tQev26"}},
        {"blanks", {"C:\\Program Files\\host.exe", "a b", "tab\there"}},
        {"empty argument", {"prog", "", "x"}},
        {"quotes", {"prog", "say \"hi\"", "\"", "a\"b"}},
        {"backslashes before a quote", {"prog", "a\\\"b", "a\\\\\"b c"}},
        {"backslashes at the end of a quoted argument", {"prog", "C:\\dir with blank\\", "x\\\\"}},
        {"backslashes alone", {"prog", "a\\b\\c", "\\\\server\\share"}},
        {"program only", {"prog"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kernel::splitCommandLine(kernel::joinCommandLine(c.arguments)), c.arguments);
    }
}

TEST(ProcessCommandLine, AProgramHoldingAQuoteLosesOnlyTheQuote)
{
    // The blank still keeps the program name in one piece: my "tool" comes back as my tool, not as
    // two arguments.
    EXPECT_EQ(kernel::splitCommandLine(kernel::joinCommandLine({"my \"tool\"", "x"})),
              (std::vector<std::string>{"my tool", "x"}));
}

TEST(ProcessCommandLine, IsTheStartArgumentsUntilAHostSetsOne)
{
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string content{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // The kernel ends each argument with a zero byte, so the text before the first one is the
    // program.
    const std::string program = content.substr(0, content.find('\0'));

    const std::vector<std::string> started = kernel::splitCommandLine(util::u16tou8(kernel::processCommandLine(), '?'));
    ASSERT_FALSE(started.empty());
    EXPECT_EQ(started.front(), program);

    kernel::control::setCommandLine(u"host.exe /v 2.14 \u00e9");
    EXPECT_EQ(kernel::processCommandLine(), u"host.exe /v 2.14 \u00e9");
    kernel::control::forgetCommandLine();
    // Forgetting the host's line must bring back the start arguments, not an empty line.
    EXPECT_EQ(kernel::splitCommandLine(util::u16tou8(kernel::processCommandLine(), '?')), started);
}

TEST(ProcessSleep, TheSystemClockSleepsThroughTheHostsSleeper)
{
    std::vector<std::chrono::milliseconds> taken;
    // The recorder returns at once, so the 135 seconds asked for below cost no time.
    kernel::control::setSleeper([&](std::chrono::milliseconds wait) { taken.push_back(wait); });
    Common::sleep(135000);
    Common::Clock::current().sleep(std::chrono::milliseconds(2000));
    // An empty function takes the recorder out; the 1 ms sleep after it must not show up in the
    // list.
    kernel::control::setSleeper({});
    Common::sleep(1);
    EXPECT_EQ(taken, (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(135000),
                                                             std::chrono::milliseconds(2000)}));
}

} // namespace
