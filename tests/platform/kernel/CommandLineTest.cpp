/*
 * Runs a table of command lines through splitCommandLine and compares the resulting argument
 * lists, covering quotes, backslashes, blanks and empty input.
 */
#include "platform/kernel/CommandLine.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLine, SplitsAsTheSystemReadsIt)
{
    struct Case {
        const char *line;
        std::vector<std::string> arguments;
    };
    // Backslashes are special only before a quote: three and a quote give one backslash and a
    // literal quote, two and a quote give one backslash and open a quoted part. An empty line
    // still yields one empty argument.
    const Case cases[] = {
        {"prog a b", {"prog", "a", "b"}},
        {"\"C:\\Program Files\\x.exe\" /s", {"C:\\Program Files\\x.exe", "/s"}},
        {"C:\\Program Files\\x.exe /s", {"C:\\Program", "Files\\x.exe", "/s"}},
        {"C:\\dir\\prog.exe \"a b\"\tc", {"C:\\dir\\prog.exe", "a b", "c"}},
        {"p a\\\\\\\"b", {"p", "a\\\"b"}},
        {"p a\\\\\"b c\"", {"p", "a\\b c"}},
        {"p a\\b\\c", {"p", "a\\b\\c"}},
        {"p \"a\"\"b\"", {"p", "a\"b"}},
        {"p \"\"", {"p", ""}},
        {"p   ", {"p"}},
        {"\"unterminated program", {"unterminated program"}},
        {"", {""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(kernel::splitCommandLine(c.line), c.arguments);
    }
}

} // namespace
