/*
 * Checks the conversions between UTF-8 and UTF-16 on valid, invalid and cut-off text. A non-zero
 * replacement stands in for what cannot be decoded, and a replacement of 0 makes the same input
 * raise. Some input raises in either case: text that ends within a character, and a high surrogate
 * without its low one.
 */
#include "foundation/Utf.h"
#include "foundation/error/DataError.h"

#include <gtest/gtest.h>

namespace {

constexpr char16_t replacementUnit = 0xFFFD;
// 26 is 0x1A, a single byte in UTF-8, whereas U+FFFD would take three.
constexpr char replacementByte = 26;

TEST(Utf, ConvertsBothWays)
{
    struct Case {
        const char *name;
        std::string utf8;
        std::u16string utf16;
    };
    // U+1F600 less 0x10000 is 0xF600: its upper ten bits, 0x3D, give 0xD83D and its lower ten,
    // 0x200, give 0xDE00. The highest code point fills both halves.
    const Case cases[] = {
        {"ascii", "Drive 1", u"Drive 1"},
        {"two bytes", "\xC3\xA9", {0xE9}},
        {"three bytes", "\xE0\xA4\x80", {0x0900}},
        {"supplementary", "\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
        {"highest code point", "\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},
        {"mixed", "a\xC3\xA9\xF0\x9F\x98\x80z", {u'a', 0xE9, 0xD83D, 0xDE00, u'z'}},
        {"empty", "", u""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(util::u8tou16(c.utf8, replacementUnit), c.utf16);
        EXPECT_EQ(util::u16tou8(c.utf16, replacementByte), c.utf8);
    }
}

TEST(Utf, ReplacesInvalidInputOrRaises)
{
    struct Case {
        const char *name;
        std::string utf8;
        std::u16string replaced; // with the replacement U+FFFD
        const char *raised;      // without a replacement
    };
    // Only the offending byte is replaced and reading goes on with the next: after 0xC3 the 'z'
    // survives, and the four bytes above U+10FFFF give four replacements. A decoded zero ends the
    // text without being written, also in its overlong form C0 80. That literal is split because
    // "cd" would otherwise be read as part of the hex escape.
    const Case cases[] = {
        {"stray continuation byte", "a\x80z", {u'a', 0xFFFD, u'z'}, "7: util::u8tou16: encoding error"},
        {"lead byte 0xF8", "\xF8z", {0xFFFD, u'z'}, "7: util::u8tou16: encoding error"},
        {"lead not followed by a continuation", "\xC3z", {0xFFFD, u'z'}, "7: util::u8tou16: encoding error"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}, "7: util::u8tou16: encoding error"},
        {"encoded NUL ends the text", std::string("ab\0cd", 5), u"ab", nullptr},
        {"overlong NUL ends it too",
         "ab\xC0\x80"
         "cd",
         u"ab", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(util::u8tou16(c.utf8, replacementUnit), c.replaced);
        // Text ended by a NUL is no error, so there is nothing to raise.
        if (!c.raised)
            continue;
        try {
            util::u8tou16(c.utf8, 0);
            ADD_FAILURE() << "nothing raised";
        } catch (const error::DataTemplate<7> &raised) {
            EXPECT_STREQ(raised.what(), c.raised);
        }
    }
}

TEST(Utf, RaisesOnTruncatedInputWhateverTheReplacement)
{
    struct Case {
        const char *name;
        std::string utf8;
        std::u16string utf16;
        const char *raised;
    };
    const Case cases[] = {
        {"first byte of two", "ab\xC3", {}, "7: util::u8tou16: string incomplete"},
        {"three of four bytes", "\xF0\x9F\x98", {}, "7: util::u8tou16: string incomplete"},
        {"high surrogate last", {}, {u'a', 0xD83D}, "7: util::u16tou8: string incomplete"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // An empty utf16 marks a case for the UTF-8 direction. Both calls pass a replacement,
            // which must not prevent the exception.
            if (c.utf16.empty()) {
                util::u8tou16(c.utf8, replacementUnit);
            } else {
                util::u16tou8(c.utf16, replacementByte);
            }
            ADD_FAILURE() << "nothing raised";
        } catch (const error::DataTemplate<7> &raised) {
            EXPECT_STREQ(raised.what(), c.raised);
        }
    }
}

TEST(Utf, TreatsBrokenSurrogatesInUtf16)
{
    struct Case {
        const char *name;
        std::u16string utf16;
        std::string replaced; // with the replacement 0x1A; empty when it raises either way
        const char *raised;
    };
    const Case cases[] = {
        {"lone low surrogate", {u'a', 0xDE00, u'z'}, "a\x1Az", "7: util::u16tou8: encoding error"},
        {"high surrogate before a letter", {0xD83D, u'z'}, "", "7: util::u16tou8: surrogate encoding error"},
        {"two high surrogates", {0xD83D, 0xD83D, 0xDE00}, "", "7: util::u16tou8: surrogate encoding error"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.replaced.empty()) {
            EXPECT_EQ(util::u16tou8(c.utf16, replacementByte), c.replaced);
        }
        try {
            // A case with a replaced text raises only when the replacement is 0. For the others
            // the replacement is passed, to show that it does not help.
            util::u16tou8(c.utf16, c.replaced.empty() ? replacementByte : 0);
            ADD_FAILURE() << "nothing raised";
        } catch (const error::DataTemplate<7> &raised) {
            EXPECT_STREQ(raised.what(), c.raised);
        }
    }
}

TEST(Utf, AZeroUnitEndsTheConversionAfterItIsWritten)
{
    // The zero is written here, unlike in u8tou16, where it is left out. The length 2 is needed,
    // as the literal alone would stop at its NUL.
    EXPECT_EQ(util::u16tou8({u'a', 0, u'b'}, replacementByte), std::string("a\0", 2));
}

} // namespace
