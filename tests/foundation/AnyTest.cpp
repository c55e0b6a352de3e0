/*
 * Pins down how a type-erased holder turns its value into text, compares itself with another
 * holder, hands the value back by type and clones it. Most checks are table rows run under a trace
 * that names the row. A small list element with empty text but a real equality lets lists be told
 * apart by comparison while their text shows nothing but separators.
 */
#include "foundation/Any.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using Common::Any;

namespace {

// A list element with the library's usual empty Convertible text and an equality of its own.
struct Tag : Common::Convertible {
    char id = 0;
    explicit Tag(char c = 0) : id(c) {}
    bool operator==(const Tag &other) const { return id == other.id; }
};

// Makes one element per character, in order and with repeats kept, so "abb" gives three elements
// and "" an empty list.
Common::list<Tag> tags(const char *ids)
{
    Common::list<Tag> result;
    for (const char *p = ids; *p != '\0'; ++p)
        result.push_back(Tag(*p));
    return result;
}

TEST(AnyTest, TheTextIsTheHeldValuesText)
{
    struct Case {
        const char *name;
        Any value;
        const char *text;
    };
    // Numbers of every width print in decimal, a byte included: 0x1F reads "31", not a control
    // character. Three elements with empty texts leave just the two default blanks between them,
    // and a single one leaves nothing.
    const Case cases[] = {
        {"empty", Any(), ""},
        {"negative int", Any(-7), "-7"},
        {"largest int", Any(INT_MAX), "2147483647"},
        {"byte", Any(static_cast<unsigned char>(0x1F)), "31"},
        {"16-bit", Any(static_cast<unsigned short>(65535)), "65535"},
        {"32-bit", Any(4000000000u), "4000000000"},
        {"64-bit", Any(18446744073709551615ull), "18446744073709551615"},
        {"string", Any(Common::string("text")), "text"},
        {"text pointer", Any("constant"), "constant"},
        {"map", Any(Common::map<unsigned short, unsigned short>()), ""},
        {"list of three", Any(tags("abc")), "  "},
        {"list of one", Any(tags("a")), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.value.toString().c_str(), c.text);
        // A copy has to keep the held type as well as the value, or its text would differ.
        EXPECT_STREQ(Any(c.value).toString().c_str(), c.text);
    }
}

TEST(AnyTest, AJoinedListReadsAsItsSeparatorsAlone)
{
    struct Case {
        const char *name;
        const char *ids;
        const char *separator; // null: the default
        const char *text;
    };
    // Separators stand between elements only: three elements have two gaps, so "--" appears twice,
    // while one element or none has no gap.
    const Case cases[] = {
        {"three with the default blank", "abc", nullptr, "  "},
        {"three with a separator", "abc", "--", "----"},
        {"one", "a", "--", ""},
        {"none", "", nullptr, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Common::list<Tag> values = tags(c.ids);
        const Common::string text =
            c.separator == nullptr ? Common::join(values) : Common::join(values, Common::string(c.separator));
        EXPECT_STREQ(text.c_str(), c.text);
    }
}

TEST(AnyTest, EqualityNeedsTheSameTypeAndTheTypesRule)
{
    // Two arrays are two addresses with the same characters, which separates comparing pointers
    // from comparing text.
    static const char sameText[] = "same";
    static const char otherCopy[] = "same";
    const Common::map<unsigned short, unsigned short> numbers;
    const Any storedMap(numbers);

    struct Case {
        const char *name;
        Any left;
        Any right;
        bool equal;
    };
    // The list rows fit a rule of equal sizes plus each left element being found somewhere on the
    // right: "aa" equals "ab" because both a's are found, though b is never matched. Empty holders
    // are unequal even to each other, and two equal maps in separate holders are unequal too.
    const Case cases[] = {
        {"same int", Any(5), Any(5), true},
        {"int against unsigned", Any(5), Any(5u), false},
        {"two empty holders", Any(), Any(), false},
        {"empty against a value", Any(), Any(0), false},
        {"equal strings", Any(Common::string("a")), Any(Common::string("a")), true},
        {"string against text pointer", Any(Common::string("same")), Any(sameText), false},
        {"one text pointer", Any(sameText), Any(sameText), true},
        {"two pointers to equal texts", Any(sameText), Any(otherCopy), false},
        {"maps held apart", storedMap, Any(numbers), false},
        {"lists in another order", Any(tags("ba")), Any(tags("ab")), true},
        {"repeats are not counted", Any(tags("aa")), Any(tags("ab")), true},
        {"lists of other sizes", Any(tags("ab")), Any(tags("abb")), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.left == c.right, c.equal);
    }
    // The same map type does compare equal when a holder meets itself.
    EXPECT_TRUE(storedMap == storedMap);
}

TEST(AnyTest, TypedReadsMatchTheExactType)
{
    const Any wide(0x1122334455667788ull);
    EXPECT_EQ(wide.as<unsigned long long>(), 0x1122334455667788ull);
    // A read by another type gives that type's zero, not a converted value: narrowing would have
    // given 0x88 here. unsigned long is a distinct type from unsigned long long even where both
    // have 64 bits.
    EXPECT_EQ(wide.as<unsigned char>(), 0);
    EXPECT_EQ(wide.as<unsigned long>(), 0u);

    const Any narrow(static_cast<unsigned short>(9));
    EXPECT_EQ(narrow.as<unsigned short>(), 9);
    // Even a widening that would lose nothing is refused, so 9 reads as 0.
    EXPECT_EQ(narrow.as<unsigned int>(), 0u);

    const Any text("pointer");
    EXPECT_STREQ(text.as<const char *>(), "pointer");
    EXPECT_TRUE(text.as<Common::string>() == "");

    using Numbers = Common::map<unsigned short, unsigned short>;
    Numbers numbers;
    numbers[1] = 2;
    const Any held(numbers);
    EXPECT_EQ(held.as<Numbers>()[1], 2);
    // An empty holder and a mismatched type both answer with an empty container.
    EXPECT_TRUE(Any().as<Numbers>().empty());
    EXPECT_TRUE(Any(7).as<Common::list<Tag>>().empty());
}

TEST(AnyTest, CopiesAndAssignmentsCloneTheValue)
{
    Any value(Common::string("first"));
    Any copy(value);
    copy = Any(3);
    EXPECT_STREQ(value.toString().c_str(), "first");
    EXPECT_EQ(copy.as<int>(), 3);

    // The reference makes this a self-assignment, which must not drop the text before it is
    // cloned.
    const Any &alias = value;
    value = alias;
    EXPECT_STREQ(value.toString().c_str(), "first");

    value = Any();
    EXPECT_STREQ(value.toString().c_str(), "");
    EXPECT_EQ(copy.as<int>(), 3);
}

} // namespace
