/*
 * Checks case mapping, comparison and search on UTF-16 text, and that the answers stay the same
 * when the process locale changes. The mapping table is read in both directions, so each pair in
 * it must be one to one.
 */
#include "foundation/WideText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

TEST(WideText, MapsCaseOfTheKnownBlocksAndNothingElse)
{
    struct Case {
        const char *name;
        std::u16string upper;
        std::u16string lower;
    };
    // The distance between the cases differs by block: 0x20 for U+00C0, 1 for U+0100, 0x50 for
    // U+0401. U+00D7 lies among the Latin-1 capitals but has no partner; adding 0x20 would wrongly
    // give the division sign. In Latin Extended-A the capital may be even, as U+0100, or odd, as
    // U+0139.
    const Case cases[] = {
        {"ASCII", u"ABCZ", u"abcz"},
        {"Latin-1 without the multiplication sign", u"\u00C0\u00C9\u00D7\u00DE", u"\u00E0\u00E9\u00D7\u00FE"},
        {"Latin Extended-A", u"\u0100\u0139\u017D", u"\u0101\u013A\u017E"},
        {"Greek and Cyrillic", u"\u0391\u03A3\u0401\u042F", u"\u03B1\u03C3\u0451\u044F"},
        {"full-width Latin", u"\uFF21\uFF3A", u"\uFF41\uFF5A"},
        {"digits, kana and punctuation", u"09\u30A2_-", u"09\u30A2_-"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(util::lowerWide(c.upper), c.lower);
        EXPECT_EQ(util::upperWide(c.lower), c.upper);
    }
}

TEST(WideText, ComparesAndFindsWithoutRegardToCase)
{
    EXPECT_EQ(util::compareNoCase(u"Shift_JIS", u"SHIFT_JIS"), 0);
    // When one text is the start of the other, the shorter sorts first.
    EXPECT_LT(util::compareNoCase(u"ab", u"ABC"), 0);
    EXPECT_GT(util::compareNoCase(u"b", u"A"), 0);
    EXPECT_TRUE(util::equalNoCase(u"\u00C9t\u00C9", u"\u00E9T\u00E9"));
    EXPECT_EQ(util::findNoCase(u"root\\LEGACY_X", u"legacy_"), 5u);
    EXPECT_EQ(util::findNoCase(u"abc", u"d"), std::u16string::npos);
}

TEST(WideText, IgnoresTheProcessLocale)
{
    // Copied into a string, because a later setlocale call may overwrite the text this one
    // returns.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C.UTF-8");
    EXPECT_EQ(util::lowerWide(u"\u00C9"), u"\u00E9");
    EXPECT_TRUE(util::isWideSpace(u'\u3000'));
    std::setlocale(LC_ALL, before.c_str());
    EXPECT_EQ(util::lowerWide(u"\u00C9"), u"\u00E9");
    EXPECT_TRUE(util::isWideSpace(u'\u00A0'));
    EXPECT_FALSE(util::isWideSpace(u'x'));
}

} // namespace
