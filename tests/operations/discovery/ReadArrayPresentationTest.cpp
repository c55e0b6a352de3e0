/*
 * Checks the letters an array is labelled with. A test puts an array of a given number below a new
 * root, performs the presentation on it and compares the label it gives, or the mark for an absent
 * one.
 */
#include "PresentationScene.h"

#include "operations/discovery/ReadArrayPresentation.h"
#include "operations/common/Vocabulary.h"

#include "core/AttributePublisher.h"
#include "schema/Array.h"

#include <gtest/gtest.h>

namespace {

// Arrays are told apart by their data drives, so each array here has a root of its own.
Core::DevicePtr arrayBelow(const Core::DevicePtr &root, unsigned short number)
{
    const DriveMap none;
    return PresentationScene::below(root, new Schema::Array(number, none, none, none, none, none, none, {}));
}

std::string labelOf(const Core::DevicePtr &array)
{
    return PresentationScene::performedText(array, new Operations::ReadArrayPresentation(), ATTR_NAME_ARRAY_LABEL);
}

TEST(ReadArrayPresentation, LabelsArraysAToZThenAAOnwards)
{
    struct Case {
        unsigned short number;
        const char *label;
    };
    // The letters count without a zero digit: one, two and three of them cover 26 + 676 + 17576 =
    // 18278 numbers, so 18278 is the first to need four.
    const Case cases[] = {
        {0, "A"},   {1, "B"},    {25, "Z"},    {26, "AA"},     {27, "AB"},      {51, "AZ"},
        {52, "BA"}, {701, "ZZ"}, {702, "AAA"}, {18277, "ZZZ"}, {18278, "AAAA"}, {65535, "CRXP"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        const Core::DevicePtr root = PresentationScene::newRoot();
        EXPECT_EQ(labelOf(arrayBelow(root, c.number)), c.label);
    }
}

TEST(ReadArrayPresentation, ReadsTheNumberTextAsAnUnsigned16BitNumber)
{
    struct Case {
        const char *text;
        const char *label;
    };
    // The value is cut to 16 bits, so -1 becomes 65535 and 65536 becomes 0. Text without leading
    // digits counts as 0, and reading stops at the first character after the digits.
    const Case cases[] = {
        {" 27", "AB"}, {"-1", "CRXP"}, {"no digits", "A"}, {"", "A"}, {"65536", "A"}, {"26x", "AA"}, {"+52", "BA"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const Core::DevicePtr root = PresentationScene::newRoot();
        // Number 9 would read J, which no case expects, so a number text that was not replaced
        // shows up.
        const Core::DevicePtr array = arrayBelow(root, 9);
        Core::AttributePublisher::Publish(*array, Core::Attribute(ATTR_NAME_ARRAY_NUMBER, c.text));
        EXPECT_EQ(labelOf(array), c.label);
    }
}

TEST(ReadArrayPresentation, GivesNoLabelToAnArrayWithoutANumber)
{
    const Core::DevicePtr root = PresentationScene::newRoot();
    const Core::DevicePtr array = arrayBelow(root, 3);
    Core::AttributePublisher::Unpublish(*array, ATTR_NAME_ARRAY_NUMBER);

    EXPECT_EQ(labelOf(array), "(absent)");
}

} // namespace
