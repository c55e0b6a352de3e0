/*
 * Sorts short lists of stub leaves with four attribute orders and checks where the devices end up.
 * The sorted helper turns a row of texts into leaves with a NUMBER attribute, sorts them with the
 * order object it is given and returns the input positions in their new sequence. Two tables of
 * cases feed it, one for the orders that read a number and one for the order that compares text.
 * The last test calls the text order directly, because a sorted list cannot show how equal devices
 * compare.
 */
#include "StubDevices.h"

#include "core/DeviceAttributeCompare.h"
#include "core/NumericAttributeOrder.h"
#include "core/TextAttributeOrder.h"
#include "core/UInt64AttributeOrder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The keys of the devices after sorting leaves whose NUMBER attributes are the given texts
// (nullptr: no attribute); each device's key is its position in the input.
template <class Order>
std::string sorted(const std::vector<const char *> &numbers, Order order)
{
    // The key is looked up by input position, so a row may hold at most five texts.
    static const char *keys[] = {"0", "1", "2", "3", "4"};
    Core::DeviceList devices;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        Core::DevicePtr device = Stub::Leaf::make(keys[i]);
        if (numbers[i] != nullptr)
            device->SetAttribute(Core::Attribute("NUMBER", numbers[i]));
        devices.push_back(device);
    }
    Common::sort(devices.begin(), devices.end(), order);
    // Rising 30, 10, 20 gives "120": position 1 holds 10, position 2 holds 20 and position 0 holds
    // 30.
    std::string text;
    for (const Core::DevicePtr &device : devices)
        text += device->GetAttribute(Stub::ATTR_NAME_KEY).c_str();
    return text;
}

enum Reading { U16, S32, U64 };

TEST(DeviceOrder, SortsByTheNumberInAnAttribute)
{
    struct Case {
        const char *name;
        std::vector<const char *> numbers;
        Reading reading;
        int descending;
        const char *order;
    };
    const Case cases[] = {
        {"empty", {}, U16, 0, ""},
        {"one", {"5"}, U16, 0, "0"},
        {"rising", {"30", "10", "20"}, U16, 0, "120"},
        {"falling", {"30", "10", "20"}, U16, 1, "021"},
        {"absent reads 0 and comes first", {"2", nullptr, "1"}, U16, 0, "120"},
        // 16 bits: 70000 reads 4464, 65536 reads 0.
        {"16-bit wrap", {"70000", "5000", "65536"}, U16, 0, "201"},
        // Signed 32-bit read, compared unsigned: -1 is the largest.
        {"minus one last", {"-1", "7", "3"}, S32, 0, "210"},
        {"32 bits keep 70000", {"70000", "5000"}, S32, 0, "10"},
        // 64 bits: offsets past 32 bits keep their order; -1 is the largest.
        {"64-bit offsets", {"4294967296", "70000", "4294967295"}, U64, 0, "120"},
        {"64-bit falling", {"4294967296", "70000", "8589934592"}, U64, 1, "201"},
        {"64-bit minus one last", {"-1", "9223372036854775807", "0"}, U64, 0, "210"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string order;
        // The three orders are different types and sorted is a template, so each reading needs a
        // call of its own instead of one shared order variable.
        switch (c.reading) {
        case U16:
            order = sorted(c.numbers, Core::NumericAttributeOrder("NUMBER", c.descending));
            break;
        case S32:
            order = sorted(c.numbers, Core::DeviceAttributeCompare("NUMBER", c.descending));
            break;
        case U64:
            order = sorted(c.numbers, Core::UInt64AttributeOrder("NUMBER", c.descending));
            break;
        }
        EXPECT_EQ(order, c.order);
    }
}

TEST(DeviceOrder, SortsByTheTextInAnAttribute)
{
    struct Case {
        const char *name;
        std::vector<const char *> texts;
        int descending;
        const char *order;
    };
    // In the digits row 10 comes before 100 as its prefix, and both come before 9 because the
    // character 1 is lower than 9, hence "021".
    const Case cases[] = {
        {"rising, byte by byte", {"SATA", "SAS", "NVMe"}, 0, "210"},
        {"falling", {"SATA", "SAS", "NVMe"}, 1, "012"},
        {"digits as text, not as numbers", {"10", "9", "100"}, 0, "021"},
        {"capitals before small letters", {"a", "B"}, 0, "10"},
        {"absent reads empty and comes first", {"b", nullptr, "a"}, 0, "120"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sorted(c.texts, Core::TextAttributeOrder("NUMBER", c.descending)), c.order);
    }
}

TEST(DeviceOrder, EqualTextsAreInOrderNeitherWay)
{
    Core::DevicePtr first = Stub::Leaf::make("0");
    Core::DevicePtr second = Stub::Leaf::make("1");
    first->SetAttribute(Core::Attribute("NUMBER", "SAS"));
    second->SetAttribute(Core::Attribute("NUMBER", "SAS"));
    // A sort needs an order that says false both ways for equal elements. A falling order built by
    // negating the rising one would say true here, so both directions are tried.
    for (int descending : {0, 1}) {
        const Core::TextAttributeOrder order("NUMBER", descending);
        EXPECT_FALSE(order(first, second)) << descending;
        EXPECT_FALSE(order(second, first)) << descending;
    }
}

} // namespace
