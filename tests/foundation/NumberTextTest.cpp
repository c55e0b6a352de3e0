/*
 * Checks the conversions between numbers and text in both directions: integer parsers of several
 * widths, floating parsers and the toString overloads. Each table row runs through both the form
 * that writes to an argument and the form that returns the value, so the two must agree. Parsers
 * skip leading white space, take the longest number at the front and give 0 when there is none.
 */
#include "foundation/NumberText.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstdint>
#include <string>

namespace {

// An overflowing value keeps its low bits instead of being clamped to the limit. For 8 bits, 300
// becomes 300 - 256 = 44 and -42 becomes 256 - 42 = 214; for 16 bits, -42 becomes 65536 - 42 =
// 65494. A single sign is accepted, so "+-3" has no number and gives 0.
TEST(NumberTextTest, DecimalParsersWrapInTheirOwnWidth)
{
    struct Case {
        const char *text;
        int int32;
        unsigned short uint16;
        unsigned char uint8;
        std::int64_t int64;
    };
    const Case cases[] = {
        {"  -42ab", -42, 65494, 214, -42},
        {"abc", 0, 0, 0, 0},
        {"", 0, 0, 0, 0},
        {"-", 0, 0, 0, 0},
        {"+7", 7, 7, 7, 7},
        {"\t\n\v\f\r 12", 12, 12, 12, 12},
        {"+-3", 0, 0, 0, 0},
        {"300", 300, 300, 44, 300},
        {"256", 256, 256, 0, 256},
        {"-1", -1, 65535, 255, -1},
        {"65536", 65536, 0, 0, 65536},
        {"2147483648", INT_MIN, 0, 0, 2147483648ll},
        {"9223372036854775807", -1, 65535, 255, INT64_MAX},
        {"9223372036854775808", 0, 0, 0, INT64_MIN},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The targets start at 99, a result no row expects, so a parser that leaves its target
        // untouched on text without a number is noticed.
        int int32 = 99;
        unsigned short uint16 = 99;
        unsigned char uint8 = 99;
        std::int64_t int64 = 99;
        Common::parseInt32(int32, c.text);
        Common::parseUInt16(uint16, c.text);
        Common::parseUInt8(uint8, c.text);
        Common::parseInt64(int64, c.text);
        EXPECT_EQ(int32, c.int32);
        EXPECT_EQ(uint16, c.uint16);
        EXPECT_EQ(uint8, c.uint8);
        EXPECT_EQ(int64, c.int64);
        EXPECT_EQ(Common::toInt32(c.text), c.int32);
        EXPECT_EQ(Common::toUInt16(c.text), c.uint16);
        EXPECT_EQ(Common::toUInt8(c.text), c.uint8);
        // The unsigned 64-bit result has the same bits as the signed one, so it needs no column of
        // its own.
        EXPECT_EQ(Common::parseUInt64(c.text), static_cast<std::uint64_t>(c.int64));
    }
}

TEST(NumberTextTest, UnsignedSixtyFourBitReadsTheSignedValue)
{
    std::uint64_t value = 1;
    Common::parseUInt64(value, "-1");
    EXPECT_EQ(value, UINT64_MAX);
    EXPECT_EQ(Common::parseUInt64("  42ab"), 42u);
    EXPECT_EQ(Common::parseUInt64(""), 0u);
    // This text is 2^64 - 1, which wraps to -1 as a signed value and reads as UINT64_MAX again
    // when unsigned.
    EXPECT_EQ(Common::parseUInt64("18446744073709551615"), UINT64_MAX);
}

// Parsing stops at the first character that can't continue the number: "7,5" gives 7 because the
// comma is no decimal point, and "1.2.3" gives 1.2. Both "0" and "abc" parse to 0, and
// hasLeadingNumber tells them apart.
TEST(NumberTextTest, FloatingParsersTakeTheLeadingNumber)
{
    struct Case {
        const char *text;
        double value;
        bool number; // whether the 0 of a text without a number is told apart
    };
    const Case cases[] = {
        {"1.94", 1.94, true},   {"  2.5x", 2.5, true}, {"abc", 0.0, false}, {"", 0.0, false},
        {"-3e2", -300.0, true}, {"+.5", 0.5, true},    {"7,5", 7.0, true},  {"1.2.3", 1.2, true},
        {"x.y", 0.0, false},    {"  ", 0.0, false},    {"0", 0.0, true},    {".", 0.0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Common::hasLeadingNumber(c.text), c.number);
        // No row expects -1, so it shows whether the target was written even when the result is 0.
        double d = -1;
        Common::parseDouble(d, c.text);
        EXPECT_EQ(d, c.value);
        EXPECT_EQ(Common::parseDouble(c.text), c.value);
        float f = -1;
        Common::parseFloat(c.text, f);
        EXPECT_EQ(f, static_cast<float>(c.value));
        EXPECT_EQ(Common::toFloat(c.text), static_cast<float>(c.value));
    }
    // A version read in single precision meets the same literal in single precision.
    EXPECT_GE(Common::toFloat("1.94"), 1.94f);
}

// The static type of each argument picks the toString overload, which is why the byte and 16-bit
// rows need their casts. The unsigned long row holds where that type has 64 bits. Floating values
// get six decimals, so 12.5 becomes "12.500000".
TEST(NumberTextTest, DecimalTextsOfEveryWidth)
{
    struct Case {
        const char *name;
        Common::string text;
        const char *expected;
    };
    const Case cases[] = {
        {"negative int", Common::toString(-7), "-7"},
        {"smallest int", Common::toString(INT_MIN), "-2147483648"},
        {"byte", Common::toString(static_cast<unsigned char>(255)), "255"},
        {"16-bit", Common::toString(static_cast<unsigned short>(65535)), "65535"},
        {"32-bit", Common::toString(UINT_MAX), "4294967295"},
        {"unsigned long", Common::toString(ULONG_MAX), "18446744073709551615"},
        {"64-bit zero", Common::toString(0ull), "0"},
        {"largest 64-bit", Common::toString(ULLONG_MAX), "18446744073709551615"},
        {"double", Common::toString(12.5), "12.500000"},
        {"float", Common::toString(1.5f), "1.500000"},
        {"negative double", Common::toString(-0.25), "-0.250000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.text.c_str(), c.expected);
    }
}

TEST(NumberTextTest, HugeFloatingValuesAreWrittenWhole)
{
    const Common::string text = Common::toString(DBL_MAX);
    // DBL_MAX is about 1.8e308 and so has 309 digits before the point; the point and six zeros add
    // 7. A short fixed buffer would cut this text, and parsing it back shows that no digit was
    // lost.
    EXPECT_EQ(text.size(), 309 + 7);
    EXPECT_EQ(text.find(".000000"), 309);
    EXPECT_EQ(Common::parseDouble(text), DBL_MAX);
}

} // namespace
