/*
 * Pins down how an attribute value reads as text, compares, gives typed access and copies. The
 * helpers listOf, resultsOf and mapOf build the container values that the case tables use inline.
 * Two rules run side by side: a comparison with a plain C string goes by text, while a comparison
 * of two values also takes the held type into account. Containers therefore have a poor text form
 * but a meaningful equality, and their content is reached through the typed reads.
 */
#include "core/AttributeValue.h"
#include "core/OperationReturn.h"
#include "core/Vocabulary.h"

#include <gtest/gtest.h>

namespace {

using Core::AttributeValue;

// Copies the values in the order given and keeps repetitions, which the equality cases on lists
// depend on.
Common::list<AttributeValue> listOf(std::initializer_list<AttributeValue> values)
{
    Common::list<AttributeValue> list;
    for (const AttributeValue &value : values)
        list.push_back(value);
    return list;
}

// Wraps each status text in an OperationReturn. The order is kept, but equality of such lists
// looks at success or failure, not at the status text.
Common::list<Core::OperationReturn> resultsOf(std::initializer_list<const char *> statuses)
{
    Common::list<Core::OperationReturn> list;
    for (const char *status : statuses)
        list.push_back(Core::OperationReturn(status));
    return list;
}

// Inserts the attributes one by one. The order in the braces does not affect equality, as the case
// with A and B swapped shows.
Core::AttributeMap mapOf(std::initializer_list<Core::Attribute> attributes)
{
    Core::AttributeMap map;
    for (const Core::Attribute &attribute : attributes)
        map.insert(attribute);
    return map;
}

// The edge values show that numbers print in decimal without sign errors: byte 0x1F reads "31",
// and 65535 and 4294967295 stay positive. Maps and lists of one read as empty text, so an empty
// text does not prove that a value holds nothing.
TEST(AttributeValue, ReadsEveryHeldTypeAsText)
{
    struct Case {
        const char *name;
        AttributeValue value;
        const char *text;
    };
    const Case cases[] = {
        {"default", AttributeValue(), ""},
        {"text", AttributeValue("ATTR_VALUE_X"), "ATTR_VALUE_X"},
        {"negative int", AttributeValue(-7), "-7"},
        {"byte", AttributeValue(static_cast<unsigned char>(0x1F)), "31"},
        {"unsigned short", AttributeValue(static_cast<unsigned short>(65535)), "65535"},
        {"unsigned int", AttributeValue(4294967295u), "4294967295"},
        // Elements contribute their empty Convertible text: n values read as n - 1 blanks.
        {"list of three", AttributeValue(listOf({AttributeValue("a"), AttributeValue("b"), AttributeValue("c")})),
         "  "},
        {"list of one", AttributeValue(listOf({AttributeValue("a")})), ""},
        {"list of results", AttributeValue(resultsOf({ATTR_VALUE_STATUS_SUCCESS, ATTR_VALUE_STATUS_FAILURE})), " "},
        {"map", AttributeValue(mapOf({Core::Attribute("A", "1")})), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.value.toString().c_str(), c.text);
        // Compares with a plain C string, which goes by text: byte 31 equals "31" here, although
        // it would differ from an AttributeValue holding the text "31".
        EXPECT_FALSE(c.value != c.text);
    }
}

TEST(AttributeValue, ComparesByHeldTypeAndValue)
{
    // Assigning a char pointer and constructing from one differ: assignment keeps the pointer,
    // construction makes a text value. The two buffers have equal characters at different
    // addresses and so compare unequal, while two values assigned from kept compare equal. The
    // arrays must outlive the values that point to them.
    static const char kept[] = "SAME";
    char firstBuffer[] = "SAME";
    char secondBuffer[] = "SAME";
    AttributeValue firstPointer;
    firstPointer = firstBuffer;
    AttributeValue secondPointer;
    secondPointer = secondBuffer;
    AttributeValue keptPointer;
    keptPointer = kept;
    AttributeValue keptAgain;
    keptAgain = kept;

    struct Case {
        const char *name;
        AttributeValue left;
        AttributeValue right;
        bool equal;
    };
    // Numbers are equal only with the same type, so unsigned short 5 differs from unsigned int 5.
    // Lists need equal sizes but not equal order. In the failure case both lists have three failed
    // results, so they are equal even though their status texts differ. Map entries compare as
    // typed values too, so A holding the int 1 differs from A holding the text "1".
    const Case cases[] = {
        {"equal texts", AttributeValue("7"), AttributeValue(Common::string("7")), true},
        {"texts differ in case", AttributeValue("a"), AttributeValue("A"), false},
        {"byte against its text", AttributeValue(static_cast<unsigned char>(7)), AttributeValue("7"), false},
        {"unsigned short against unsigned int", AttributeValue(static_cast<unsigned short>(5)), AttributeValue(5u),
         false},
        {"equal ints", AttributeValue(5), AttributeValue(5), true},
        {"pointers to distinct equal texts", firstPointer, secondPointer, false},
        {"pointers to one text", keptPointer, keptAgain, true},
        {"pointer against a copied text", keptPointer, AttributeValue(kept), false},
        {"lists in another order", AttributeValue(listOf({AttributeValue("b"), AttributeValue("a")})),
         AttributeValue(listOf({AttributeValue("a"), AttributeValue("b")})), true},
        // Repetitions are not counted: every element of the first is found in the second.
        {"lists a,a and a,b", AttributeValue(listOf({AttributeValue("a"), AttributeValue("a")})),
         AttributeValue(listOf({AttributeValue("a"), AttributeValue("b")})), true},
        {"lists of other sizes", AttributeValue(listOf({AttributeValue("a")})),
         AttributeValue(listOf({AttributeValue("a"), AttributeValue("a")})), false},
        {"results with other failure statuses",
         AttributeValue(resultsOf(
             {ATTR_VALUE_STATUS_FAILURE, ATTR_VALUE_STATUS_ARGUMENT_MISSING, ATTR_VALUE_STATUS_DEVICE_DELETED})),
         AttributeValue(
             resultsOf({ATTR_VALUE_STATUS_NOT_SUPPORTED, ATTR_VALUE_STATUS_FAILURE, ATTR_VALUE_STATUS_FAILURE})),
         true},
        {"results that differ in outcome", AttributeValue(resultsOf({ATTR_VALUE_STATUS_SUCCESS})),
         AttributeValue(resultsOf({ATTR_VALUE_STATUS_FAILURE})), false},
        {"maps with equal content", AttributeValue(mapOf({Core::Attribute("A", "1"), Core::Attribute("B", "2")})),
         AttributeValue(mapOf({Core::Attribute("B", "2"), Core::Attribute("A", "1")})), true},
        {"maps whose values differ in type", AttributeValue(mapOf({Core::Attribute("A", AttributeValue(1))})),
         AttributeValue(mapOf({Core::Attribute("A", "1")})), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Only left == right is evaluated, so the side on which a case puts its value matters when
        // a row is added.
        EXPECT_EQ(c.left == c.right, c.equal);
    }
}

// A typed read that does not fit the held type gives an empty container instead of failing.
// Callers can iterate over the result without checking the type first, but cannot tell a wrong
// type from an empty list.
TEST(AttributeValue, TypedReadsGiveTheHeldListOrMapOnly)
{
    const AttributeValue values(listOf({AttributeValue("a"), AttributeValue(3)}));
    const AttributeValue results(resultsOf({ATTR_VALUE_STATUS_FAILURE}));
    const AttributeValue named(mapOf({Core::Attribute("name", AttributeValue("b"))}));

    EXPECT_STREQ(named.asMap()["name"].toString().c_str(), "b");
    EXPECT_TRUE(values.asMap().empty());
    EXPECT_TRUE(named.asList().empty());

    // A list of values and a list of results are distinct types: the first has two elements
    // through asList and none through asOperationReturnList.
    EXPECT_EQ(values.asList().size(), 2u);
    EXPECT_TRUE(values.asOperationReturnList().empty());
    EXPECT_EQ(results.asOperationReturnList().size(), 1u);
    EXPECT_FALSE(results.asOperationReturnList().begin()->IsSuccess());
    // A single text is not promoted to a list of one.
    EXPECT_TRUE(AttributeValue("a").asList().empty());
}

TEST(AttributeValue, CopiesAreIndependent)
{
    AttributeValue original("before");
    AttributeValue copy(original);
    // Assigning after the copy shows that the copy does not share its text with the original: it
    // still reads "before".
    original = Common::string("after");
    EXPECT_STREQ(copy.toString().c_str(), "before");
    // Appending a value to a string uses the value's text form.
    EXPECT_STREQ((Common::string("value = ") + original).c_str(), "value = after");
}

} // namespace
