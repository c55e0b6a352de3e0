#include "foundation/XmlEscape.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What a device's bytes become in a report: markup is escaped, what XML 1.0 cannot carry and what is
// not UTF-8 becomes U+FFFD, byte by byte, and everything else stays as it is.
TEST(XmlEscape, KeepsTheDocumentWellFormedWhateverTheDeviceSends)
{
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        const char *name;
        std::string text;
        std::string escaped;
    };
    const Case cases[] = {
        {"markup", "a&b<c>d\"e'f", "a&amp;b&lt;c&gt;d&quot;e&apos;f"},
        {"tab, line feed and carriage return stay", "a\tb\nc\rd", "a\tb\nc\rd"},
        {"control characters",
         std::string("a\x01"
                     "b\x1B"
                     "c",
                     5) +
             std::string(1, '\0') + "d",
         "a" + fffd + "b" + fffd + "c" + fffd + "d"},
        {"well-formed UTF-8 of 2, 3 and 4 bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
         "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"a Latin-1 byte", "Caf\xE9!", "Caf" + fffd + "!"},
        {"a stray continuation byte",
         "a\x80"
         "b",
         "a" + fffd + "b"},
        {"a cut sequence at the end", "ab\xE2\x82", "ab" + fffd + fffd},
        {"an overlong form of a slash", "\xC0\xAF", fffd + fffd},
        {"an overlong three-byte form", "\xE0\x80\xAF", fffd + fffd + fffd},
        {"a surrogate", "\xED\xA0\x80", fffd + fffd + fffd},
        {"past U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
        {"U+FFFE and U+FFFF", "\xEF\xBF\xBE\xEF\xBF\xBF", fffd + fffd},
        {"U+FFFD itself stays", fffd, fffd},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Common::xmlEscaped(std::string_view(c.text)), c.escaped);
    }
}

} // namespace
