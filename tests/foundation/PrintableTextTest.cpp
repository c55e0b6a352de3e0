#include "foundation/PrintableText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What a device's bytes become on a console or in a log line: nothing that breaks the line or
// drives a terminal is left, and what was printable stays as it was.
TEST(PrintableText, KeepsEveryTextOnItsLineAndTheTerminalUndriven)
{
    struct Case {
        const char *name;
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"plain text and a Windows path stay", "SN 12-ab C:\\zovsystem\\log", "SN 12-ab C:\\zovsystem\\log"},
        {"line breaks and tab", "a\nUpdated: all done.\r\tb", "a\\nUpdated: all done.\\r\\tb"},
        {"a title, a clear screen and a colour",
         "\x1B]0;owned\x07\x1B[2J\x1B[31mred", "\\x1b]0;owned\\x07\\x1b[2J\\x1b[31mred"},
        {"NUL and DEL", std::string("a\0b\x7F", 4), "a\\x00b\\x7f"},
        {"C1 controls, a CSI among them", "\xC2\x9B" "31m\xC2\x85", "\\u009b31m\\u0085"},
        {"well-formed UTF-8 of 2, 3 and 4 bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
         "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"bytes that are not UTF-8", "2.\xFF\xFE", "2.\\xff\\xfe"},
        {"a Latin-1 byte", "Caf\xE9!", "Caf\\xe9!"},
        {"a cut sequence at the end", "ab\xE2\x82", "ab\\xe2\\x82"},
        {"an overlong form of a line feed", "\xC0\x8A", "\\xc0\\x8a"},
        {"a surrogate", "\xED\xA0\x80", "\\xed\\xa0\\x80"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Common::printable(c.text), c.shown);
        EXPECT_EQ(Common::printable(c.shown), c.shown) << "a printable text is its own escape";
    }
}

} // namespace
