#include "StubDevices.h"

#include "core/DeviceAttributeCompare.h"
#include "core/NumericAttributeOrder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The keys of the devices after sorting leaves whose NUMBER attributes are the given texts
// (nullptr: no attribute); each device's key is its position in the input.
template <class Order>
std::string sorted(const std::vector<const char *> &numbers, Order order)
{
    static const char *keys[] = {"0", "1", "2", "3", "4"};
    Core::DeviceList devices;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        Core::DevicePtr device = Stub::Leaf::make(keys[i]);
        if (numbers[i] != nullptr)
            device->SetAttribute(Core::Attribute("NUMBER", numbers[i]));
        devices.push_back(device);
    }
    Common::sort(devices.begin(), devices.end(), order);
    std::string text;
    for (const Core::DevicePtr &device : devices)
        text += device->GetAttribute(Stub::ATTR_NAME_KEY).c_str();
    return text;
}

TEST(DeviceOrder, SortsByTheNumberInAnAttribute)
{
    struct Case {
        const char *name;
        std::vector<const char *> numbers;
        bool compareSigned;
        int descending;
        const char *order;
    };
    const Case cases[] = {
        {"empty", {}, false, 0, ""},
        {"one", {"5"}, false, 0, "0"},
        {"rising", {"30", "10", "20"}, false, 0, "120"},
        {"falling", {"30", "10", "20"}, false, 1, "021"},
        {"absent reads 0 and comes first", {"2", nullptr, "1"}, false, 0, "120"},
        // 16 bits: 70000 reads 4464, 65536 reads 0.
        {"16-bit wrap", {"70000", "5000", "65536"}, false, 0, "201"},
        // Signed 32-bit read, compared unsigned: -1 is the largest.
        {"minus one last", {"-1", "7", "3"}, true, 0, "210"},
        {"32 bits keep 70000", {"70000", "5000"}, true, 0, "10"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string order = c.compareSigned
                                      ? sorted(c.numbers, Core::DeviceAttributeCompare("NUMBER", c.descending))
                                      : sorted(c.numbers, Core::NumericAttributeOrder("NUMBER", c.descending));
        EXPECT_EQ(order, c.order);
    }
}

} // namespace
