/*
 * Checks small text and number helpers with tables of inputs and expected results. Most of them
 * deal with raw device-style bytes: fields without a terminator, four-byte versions and dotted
 * quads. bytesOf turns the library's string into a std::string so that comparisons see its full
 * length.
 */
#include "foundation/TextUtilities.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Copies by size() and not up to the first NUL, so a stray NUL inside the result would make a
// comparison fail.
std::string bytesOf(const Common::string &s)
{
    return std::string(s.c_str(), static_cast<size_t>(s.size()));
}

TEST(TextUtilitiesTest, FixedFieldsEndAtTheirFirstNulOrLength)
{
    const char field[8] = {'S', 'E', 'P', '\0', 'x', 'y', 'z', 'w'};
    // Has no terminator, so the given length is the only thing that ends the read.
    const char full[4] = {'A', 'B', 'C', 'D'};
    EXPECT_EQ(bytesOf(Common::fromFixedField(field, 8)), "SEP");
    EXPECT_EQ(bytesOf(Common::fromFixedField(full, 4)), "ABCD");
    EXPECT_EQ(bytesOf(Common::fromFixedField(full, 2)), "AB");
    EXPECT_EQ(bytesOf(Common::fromFixedField(full, 0)), "");
    EXPECT_EQ(bytesOf(Common::fromFixedField(" pad ", 5)), " pad ");
}

TEST(TextUtilitiesTest, VersionBytesKeepDigitsAndDots)
{
    struct Case {
        const char bytes[4];
        const char *text;
    };
    // Characters other than digits and dots are skipped, and a NUL is no exception: 'v', '2', NUL,
    // '7' gives "27", where a C string would have ended at the 2.
    const Case cases[] = {
        {{'1', '.', '2', ' '}, "1.2"},  {{'0', '1', '.', '5'}, "01.5"}, {{' ', ' ', ' ', ' '}, ""},
        {{'\0', '\0', '\0', '\0'}, ""}, {{'v', '2', '\0', '7'}, "27"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(bytesOf(Common::versionBytesToString(c.bytes)), c.text);
    }
}

TEST(TextUtilitiesTest, ArithmeticHelpers)
{
    struct Rounding {
        unsigned char value;
        unsigned char rounded;
    };
    // A remainder of 1 or 2 goes down and 3 or 4 goes up: 22 gives 20, 23 gives 25. 254 gives 255,
    // itself a multiple of 5, so the result still fits an unsigned char.
    const Rounding roundings[] = {{0, 0}, {21, 20}, {22, 20}, {23, 25}, {24, 25}, {25, 25}, {254, 255}, {251, 250}};
    for (const Rounding &r : roundings) {
        // The cast makes the trace show a number; an unsigned char would print as a character.
        SCOPED_TRACE(static_cast<int>(r.value));
        EXPECT_EQ(Common::roundToMultipleOf5(r.value), r.rounded);
    }

    struct Multiple {
        unsigned int a;
        unsigned int b;
        unsigned int lcm;
    };
    // A zero is ignored in favour of the other value, and two zeros give 1, so the result is never
    // 0 here. 65536 * 65535 = 4294901760 is just below 2^32 and must come out without overflow.
    const Multiple multiples[] = {
        {4, 6, 12}, {0, 6, 6}, {6, 0, 6}, {0, 0, 1}, {7, 7, 7}, {1, 9, 9}, {65536, 65535, 4294901760u},
    };
    for (const Multiple &m : multiples) {
        SCOPED_TRACE(std::to_string(m.a) + ", " + std::to_string(m.b));
        EXPECT_EQ(Common::leastCommonMultiple(m.a, m.b), m.lcm);
    }
}

TEST(TextUtilitiesTest, DottedQuadsAcceptOnlyByteValues)
{
    struct Case {
        const char *text;
        bool accepted;
    };
    const Case cases[] = {
        {"192.168.0.1", true}, {"0.0.0.0", true}, {"256.1.1.1", false},
        {"-1.1.1.1", false},   {"1.2.3", false},  {"a.b.c.d", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        unsigned char bytes[4] = {};
        EXPECT_EQ(Common::parseDottedQuad(bytes, c.text), c.accepted);
        // Accepted text must survive the way back. What a refused text leaves in bytes is not
        // checked.
        if (c.accepted) {
            EXPECT_EQ(bytesOf(Common::toDottedQuad(bytes)), c.text);
        }
    }
    const unsigned char address[] = {10, 0, 255, 7};
    EXPECT_EQ(bytesOf(Common::toDottedQuad(address)), "10.0.255.7");
}

TEST(TextUtilitiesTest, IndexOfCountsEntriesWhenAbsent)
{
    const char *const names[] = {"alpha", "beta", "beta"};
    // The first of two equal entries wins. An absent name gives the number of entries, 3 below and
    // 0 for an empty range, so callers compare with the count and not with -1.
    EXPECT_EQ(Common::indexOf(names, names + 3, "beta"), 1);
    EXPECT_EQ(Common::indexOf(names, names + 3, "gamma"), 3);
    EXPECT_EQ(Common::indexOf(names, names, "alpha"), 0);
}

TEST(TextUtilitiesTest, UtilTrimRemovesSpacesOnly)
{
    struct Case {
        const char *text;
        const char *trimmed;
    };
    const Case cases[] = {
        {"  inner  text  ", "inner  text"}, {"    ", ""}, {"", ""}, {"\tx\n", "\tx\n"}, {" x", "x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(util::trim(c.text), c.trimmed);
    }
}

TEST(TextUtilitiesTest, FormatMeasuresBeforeWriting)
{
    EXPECT_EQ(util::format("%s-%04d", "id", 7), "id-0007");
    EXPECT_EQ(util::format("%s", ""), "");
    const std::string wide(5000, 'w');
    // The result is 5002 characters long, which shows that the output is not cut to some fixed
    // buffer.
    EXPECT_EQ(util::format("<%s>", wide.c_str()), "<" + wide + ">");
}

} // namespace
