/*
 * Tests three small services: formatting into a buffer of limited size, the text for a system
 * error code, and the path of the running program. The formatting cases share one pattern and vary
 * only the room given. The message test changes a text that the whole process shares and puts it
 * back before it ends.
 */
#include "platform/kernel/CountedFormat.h"
#include "platform/kernel/ModuleFileName.h"
#include "platform/kernel/SystemMessage.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

// Turns variable arguments into the va_list that countedFormat takes.
int format(char *buffer, std::size_t count, const char *pattern, ...)
{
    va_list arguments;
    va_start(arguments, pattern);
    const int result = kernel::countedFormat(buffer, count, pattern, arguments);
    va_end(arguments);
    return result;
}

TEST(CountedFormat, GivesTheLengthWhenTheTextFitsElseMinusOne)
{
    struct Case {
        const char *name;
        std::size_t count;
        int result;
        std::string written; // the bytes of the buffer from its start, up to count
    };
    // The formatted text is "ab 42", five characters. With count 5 it fits without a terminator
    // and still returns 5; with count 4 the first four characters are written and the result is
    // -1.
    const Case cases[] = {
        {"room to spare", 8, 5, std::string("ab 42\0", 6)},
        {"exactly fits, no terminator", 5, 5, "ab 42"},
        {"one too long", 4, -1, "ab 4"},
        {"no room", 0, -1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        char buffer[16];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(format(buffer, c.count, "%s %d", "ab", 42), c.result);
        EXPECT_EQ(std::string(buffer, c.written.size()), c.written);
        // The first byte past the expected text must keep its filler. With count 8 this is byte 6,
        // so the rest of the room is not padded with zeros.
        EXPECT_EQ(buffer[c.written.size()], '#');
    }
}

TEST(SystemMessage, DescribesKnownCodesAndKnowsTheUnknown)
{
    EXPECT_EQ(kernel::systemMessage(EPERM), "Operation not permitted");
    EXPECT_EQ(kernel::systemMessage(0x7FFF0000u), std::nullopt);

    kernel::setSystemMessage(EPERM, "Access is denied.\r\n");
    EXPECT_EQ(kernel::systemMessage(EPERM), "Access is denied.\r\n");
    // An empty optional removes the replacement, so that later tests in this process see the
    // system's own text again.
    kernel::setSystemMessage(EPERM, std::nullopt);
    EXPECT_EQ(kernel::systemMessage(EPERM), "Operation not permitted");
}

TEST(ModuleFileName, IsThePathOfTheRunningProgram)
{
    const std::string path = kernel::moduleFileName();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    // Ties the test to the name of its executable: renaming the test program means changing this
    // text.
    EXPECT_NE(path.find("platform_kernel_tests"), std::string::npos);
}

} // namespace
