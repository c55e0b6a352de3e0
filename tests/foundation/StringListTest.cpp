/*
 * Checks StringList, which splits a text at the separator "*-*", joins items again and compares
 * lists. A switch given at construction decides whether an item already present is added again.
 * Most checks turn the list into standard strings with itemsOf and compare content and order
 * together.
 */
#include "foundation/StringList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Common::StringList;

namespace {

std::vector<std::string> itemsOf(const StringList &list)
{
    std::vector<std::string> items;
    for (const Common::string &s : list)
        items.emplace_back(s.c_str(), static_cast<size_t>(s.size()));
    return items;
}

// An empty text gives no items, yet a lone separator gives two empty ones, or one when duplicates
// are refused. Separators don't overlap: in "a*-*-*b" the first match uses up the second asterisk,
// which leaves "-*b" as an item.
TEST(StringListTest, SplittingFollowsTheSeparator)
{
    struct Case {
        const char *text;
        bool allowDuplicates;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {"", true, {}},
        {"one", true, {"one"}},
        {"a*-*b", true, {"a", "b"}},
        {"a*-*b*-*", true, {"a", "b", ""}},
        {"*-*", true, {"", ""}},
        {"*-*", false, {""}},
        {"x*-*y*-*x", true, {"x", "y", "x"}},
        {"x*-*y*-*x", false, {"x", "y"}},
        {"a*-b*-*", true, {"a*-b", ""}},
        {"a*-*-*b", true, {"a", "-*b"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.allowDuplicates ? " (duplicates)" : " (unique)"));
        const StringList list(c.text, c.allowDuplicates);
        EXPECT_EQ(itemsOf(list), c.items);
    }
}

TEST(StringListTest, JoiningPutsTheSeparatorOnlyBetweenItems)
{
    EXPECT_STREQ(StringList(true).join("+").c_str(), "");
    const StringList list("a*-*b*-*c", true);
    EXPECT_STREQ(list.join(", ").c_str(), "a, b, c");
    // An empty separator stands for the default one, so the joined text can be split again into
    // the same items.
    EXPECT_STREQ(list.join("").c_str(), "a*-*b*-*c");
    EXPECT_STREQ(StringList("only", true).join("+").c_str(), "only");
}

TEST(StringListTest, AddingAndRemovingRespectTheDuplicatesSwitch)
{
    StringList unique(false);
    unique.add("a");
    unique.add("a");
    // The text is split and each part goes through the duplicate check: "a" is already there, so b
    // and c are added.
    unique.addText("b*-*a*-*c");
    EXPECT_EQ(itemsOf(unique), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(unique.contains("c"));
    EXPECT_FALSE(unique.contains("C"));

    StringList repeated(true);
    repeated.addText("a*-*b*-*a*-*c*-*a");
    // All three copies of "a" are removed, and the absent "zz" is ignored.
    repeated.removeText("a*-*zz");
    EXPECT_EQ(itemsOf(repeated), (std::vector<std::string>{"b", "c"}));

    StringList all(true);
    all.addAll(unique);
    all.addAll(unique);
    EXPECT_EQ(all.size(), 6u);
    all.clear();
    EXPECT_TRUE(all.empty());
}

// The sizes must match and each item on the left must occur on the right; repeats aren't counted.
// So {a, a} equals {a, b}, but with the sides exchanged "b" isn't found and the result is false.
TEST(StringListTest, EqualityComparesMembershipNotOrder)
{
    EXPECT_TRUE(StringList("a*-*b", true) == StringList("b*-*a", true));
    EXPECT_FALSE(StringList("a*-*b", true) == StringList("a*-*b*-*c", true));
    EXPECT_TRUE(StringList("a*-*a", true) == StringList("a*-*b", true));
    EXPECT_FALSE(StringList("a*-*b", true) == StringList("a*-*a", true));
}

} // namespace
