/*
 * Checks that istring compares, searches and orders without regard to letter case while keeping
 * the spelling it was given. Expected positions and orders are exact, so the exceptions to case
 * folding are fixed here as well. The tests also tell apart, by buffer address, when a conversion
 * shares text and when it copies.
 */
#include "foundation/IString.h"
#include "foundation/Map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Common::istring;
using Common::string;

namespace {

TEST(IStringTest, ComparisonsIgnoreLetterCaseOnly)
{
    struct Case {
        const char *left;
        const char *right;
        bool equal;
        bool less;
    };
    // The bracket is 91 and A is 65, but A folds to a, which is 97, so the bracket sorts first.
    const Case cases[] = {
        {"Slot", "sLOT", true, false},
        {"abc", "ABD", false, true},
        {"ab", "AB ", false, true},
        // Letters fold to lower case, so these order unlike their plain bytes.
        {"[", "A", false, true},
        {"_", "Z", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.left) + " vs " + c.right);
        const istring left(c.left);
        EXPECT_EQ(left == istring(c.right), c.equal);
        EXPECT_EQ(left == string(c.right), c.equal);
        EXPECT_EQ(left == c.right, c.equal);
        EXPECT_EQ(left != c.right, !c.equal);
        EXPECT_EQ(left < istring(c.right), c.less);
    }
    // The explicit length keeps the zero inside the text: all three characters take part, so this
    // does not equal a one-letter string.
    EXPECT_FALSE(istring("a\0B", 3) == "a");
    EXPECT_TRUE(istring("a\0B", 3) == string("A\0b", 3));
}

TEST(IStringTest, SearchesFoldCaseExceptFindOfCText)
{
    const istring text("Enclosure SEP");
    // C text is matched exactly here, so only the capital spelling is found, at 10; the same word
    // as a string or istring folds case.
    EXPECT_EQ(text.find("sep"), -1);
    EXPECT_EQ(text.find("SEP"), 10);
    EXPECT_EQ(text.find(string("sep")), 10);
    EXPECT_EQ(text.find(istring("SeP")), 10);
    EXPECT_EQ(text.find('s'), 5);
    EXPECT_EQ(text.find('s', 7), 10);
    EXPECT_EQ(text.find("", 13), 13);
    EXPECT_EQ(text.find(string("e"), -1), -1);

    EXPECT_EQ(text.rfind("e"), 11);
    // The second argument is the last position where a match may start, so the E at 11 is passed
    // over for the one at 8.
    EXPECT_EQ(text.rfind(string("E"), 10), 8);
    EXPECT_EQ(text.rfind(istring("eNc")), 0);
    EXPECT_EQ(text.rfind('N', 0), -1);
    EXPECT_EQ(text.rfind("longer than the text itself"), -1);
}

TEST(IStringTest, BuildsCaseBlindStringsAndSharesOrCopiesAsStated)
{
    const string plain("Mixed");
    const istring copied(plain);
    EXPECT_NE(copied.c_str(), plain.c_str());
    const string shared = copied;
    EXPECT_EQ(shared.c_str(), copied.c_str());

    istring joined = copied + "-" + istring("X");
    EXPECT_TRUE(joined == "mixed-x");
    joined += "Y";
    joined.replace(0, 5, "m");
    EXPECT_STREQ(joined.c_str(), "m-XY");
    const istring part = joined.substr(2);
    EXPECT_TRUE(part == "xy");
    EXPECT_STREQ(("<" + part).c_str(), "<XY");

    istring assigned;
    assigned = plain;
    EXPECT_NE(assigned.c_str(), plain.c_str());
    assigned = '\0';
    EXPECT_TRUE(assigned.empty());
    assigned = "abc";
    assigned.clear();
    EXPECT_EQ(assigned.size(), 0);
}

TEST(IStringTest, MapKeysThatDifferInCaseMeetInOneEntry)
{
    Common::map<istring, int> names;
    names[istring("Port")] = 1;
    names[istring("PORT")] = 2;
    names[istring("bay")] = 3;
    EXPECT_EQ(names.size(), 2u);
    EXPECT_EQ(names[istring("port")], 2);
    std::vector<std::string> order;
    for (const auto &entry : names)
        order.emplace_back(entry.first.c_str());
    // The second assignment changed the value but kept the key first inserted, so the entry is
    // still spelled Port.
    EXPECT_EQ(order, (std::vector<std::string>{"bay", "Port"}));
}

} // namespace
