/*
 * Checks that an expander takes both its number and its identity from the address bytes of its
 * target, while the library handle plays no part in either.
 */
#include "SchemaTestSupport.h"

#include "schema/Expander.h"
#include "schema/SEP.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

namespace {

using SchemaTest::as;
using SchemaTest::lunTarget;

Core::DevicePtr expander(const OSTREL_PASSTHRU_TARGET &target)
{
    return Core::DevicePtr(new Schema::Expander(target));
}

TEST(ExpanderTest, NumberAlwaysComesFromTheAddress)
{
    struct Case {
        const char *name;
        OSTREL_PASSTHRU_TARGET target;
        unsigned short number;
        const char *text;
    };
    // The number is (low six bits of the last byte - 1) * 256 + the byte before it, kept in 16
    // bits. 0x42 gives bus 2, so 1 * 256 + 1 = 257; 0x00 gives -256 + 1 = -255, which wraps to
    // 65281.
    const Case cases[] = {
        {"bus 2, target 1", lunTarget(0x100000001, 0x01, 0x42), 257, "257"},
        {"the two top bits of byte 7 are ignored", lunTarget(0x100000001, 0x01, 0x81), 1, "1"},
        {"bus 0 wraps in 16 bits", lunTarget(0x100000001, 0x01, 0x00), 65281, "65281"},
        {"no handle changes nothing", lunTarget(0, 0x01, 0x42), 257, "257"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Core::DevicePtr made = expander(c.target);
        EXPECT_EQ(as<Schema::Expander>(made).GetExpanderNumber(), c.number);
        EXPECT_STREQ(made->GetAttribute(ATTR_NAME_DEVICE_NUMBER).c_str(), c.text);
    }
}

TEST(ExpanderTest, IsTheSameDeviceByAddressAlone)
{
    Core::DevicePtr one = expander(lunTarget(0x100000001, 0x01, 0x42));
    // Another handle with the same address is still the same expander. A changed target byte makes
    // another one, and so does another class built with the number 257.
    EXPECT_TRUE(one->IsSameDevice(expander(lunTarget(0x100000002, 0x01, 0x42)).get()));
    EXPECT_FALSE(one->IsSameDevice(expander(lunTarget(0x100000001, 0x02, 0x42)).get()));
    EXPECT_FALSE(one->IsSameDevice(Core::DevicePtr(new Schema::SEP(257)).get()));
}

} // namespace
