/*
 * Table-driven tests for the component's text handling: splitting a UTF-16 command line into UTF-8
 * arguments, copying UTF-8 into a bounded UTF-16 buffer, and loading string resources. The
 * conversion tests run their cases in a loop, with SCOPED_TRACE naming the one that failed.
 * Malformed text is part of the contract: unpaired surrogates become the byte 0x1A in arguments,
 * while broken UTF-8 becomes U+FFFD in wide text.
 */
#include "src/component/ArgumentVector.h"
#include "src/component/StringResources.h"
#include "src/component/WideCopy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ArgumentVector, SplitsTheHostsLineIntoTheEnginesArguments)
{
    struct Case {
        const char *name;
        std::u16string line;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"empty line", u"", {}},
        {"only the program", u"C:\\tools\\host.exe", {"C:\\tools\\host.exe"}},
        {"options",
         u"\"C:\\Program Files\\host.exe\" /i \"my image.srec\" /tQev26",
         {"C:\\Program Files\\host.exe", "/i", "my image.srec", "/tQev26"}},
        {"an empty argument", u"host.exe \"\" /h", {"host.exe", "", "/h"}},
        {"non-ASCII text",
         u"host.exe /t\u00c9t\u00e9 \U0001F600",
         {"host.exe", "/t\xc3\x89t\xc3\xa9", "\xf0\x9f\x98\x80"}},
        {"a lone low surrogate", std::u16string(u"host.exe a") + char16_t(0xDC01), {"host.exe", "a\x1A"}},
        {"a high surrogate at the end", std::u16string(u"host.exe a") + char16_t(0xD801), {"host.exe", "a\x1A"}},
        {"a high surrogate before a blank",
         std::u16string(u"host.exe ") + char16_t(0xD801) + u" b",
         {"host.exe", "\x1A", "b"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ArgumentVector vector = ArgumentVector::fromCommandLine(c.line);
        // Fatal on purpose: the loop below indexes both lists by argc, so a wrong count would read
        // past one of them.
        ASSERT_EQ(vector.argc, static_cast<int>(c.arguments.size()));
        // An empty line yields no array at all, so argv[argc] must not be read for it.
        if (vector.argc == 0) {
            EXPECT_EQ(vector.argv, nullptr);
            continue;
        }
        for (int i = 0; i < vector.argc; ++i)
            EXPECT_EQ(vector.argv[i], c.arguments[static_cast<std::size_t>(i)]);
        EXPECT_EQ(vector.argv[vector.argc], nullptr);
    }
}

TEST(ArgumentVector, EarlierVectorsStayValid)
{
    const ArgumentVector first = ArgumentVector::fromCommandLine(u"host.exe /v2.14");
    // Creates and drops a hundred long vectors, so that storage shared or reused between calls
    // would show up as a changed first vector.
    for (int i = 0; i < 100; ++i)
        ArgumentVector::fromCommandLine(u"host.exe /v" + std::u16string(200, u'9'));
    EXPECT_STREQ(first.argv[1], "/v2.14");
}

TEST(WideCopy, NeverRaisesAndNeverWritesPastTheBuffer)
{
    struct Case {
        const char *name;
        std::string utf8;
        int length;
        std::u16string expected; // what the buffer holds; "#" marks it untouched
    };
    const Case cases[] = {
        {"fits", "2.14", 8, u"2.14"},
        {"cut", "2.14", 3, u"2."},
        {"room for the terminator only", "2.14", 1, u""},
        {"no room", "2.14", 0, u"#"},
        {"negative length", "2.14", -4, u"#"},
        {"an invalid byte",
         "a\xff"
         "b",
         8, u"a\uFFFDb"},
        {"a sequence cut off at the end", "ab\xe2\x82", 8, u"ab\uFFFD"},
        {"a whole sequence at the end", "ab\xe2\x82\xac", 8, u"ab\u20AC"},
        {"a lone continuation byte at the end", "ab\x82", 8, u"ab\uFFFD"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Nine marks and a terminator, so c_str() stays inside the buffer even when the copy
        // writes nothing. The length passed counts the terminator: "2.14" with length 3 leaves
        // "2.", and with length 1 an empty text.
        std::u16string buffer(10, u'#');
        buffer.back() = u'\0';
        const bool written = component::copyTerminated(buffer.data(), c.length, component::wideText(c.utf8));
        EXPECT_EQ(written, c.expected != u"#");
        // An untouched buffer still reads as nine marks, so only its first character is compared
        // with "#".
        EXPECT_EQ(std::u16string(buffer.c_str()).substr(0, c.expected == u"#" ? 1 : std::u16string::npos), c.expected);
    }
}

TEST(StringResources, AnswerTheTableOrAnEmptyText)
{
    char16_t buffer[260];
    EXPECT_GT(loadString(IDS_OPTIONS_REJECTED, buffer, 260), 0);
    // Room for six units gives five characters and the terminator, and the result counts only the
    // characters.
    EXPECT_EQ(loadString(IDS_NO_DEVICE_TO_UPDATE, buffer, 6), 5);
    EXPECT_EQ(std::u16string(buffer), u"No en");
    // The mark proves that a failed lookup itself writes the terminator.
    buffer[0] = u'#';
    EXPECT_EQ(loadString(999, buffer, 260), 0);
    EXPECT_EQ(buffer[0], u'\0');
}

} // namespace
