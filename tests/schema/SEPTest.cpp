/*
 * Checks a SEP built in either of two ways: from a passthrough target, whose address yields the
 * number, or from a number alone. The way it was built also decides how it compares itself with
 * others, and a clone has to keep that. Further tests cover the condition for configuration mode
 * and the type names.
 */
#include "SchemaTestSupport.h"

#include "schema/SEP.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

namespace {

using SchemaTest::as;
using SchemaTest::lunTarget;

Core::DevicePtr recordBuilt(const OSTREL_PASSTHRU_TARGET &target)
{
    return Core::DevicePtr(new Schema::SEP(target));
}

Core::DevicePtr numberBuilt(unsigned short number)
{
    return Core::DevicePtr(new Schema::SEP(number));
}

TEST(SEPTest, NumberComesFromTheAddressOrTheConstructor)
{
    struct Case {
        const char *name;
        Core::DevicePtr sep;
        unsigned short number;
        const char *text;
    };
    // The low six bits of byte 7 are the bus and byte 6 is the target; the number is (bus - 1) *
    // 256 + target. 0xC2 gives bus 2, so 256 + 3 = 259. 0x40 gives bus 0, so -256 + 3 = -253,
    // which is 65283 in 16 bits. Without a handle the address is not used and the number is 65535.
    const Case cases[] = {
        {"bus 1, target 3", recordBuilt(lunTarget(0x100000001, 0x03, 0x41)), 3, "3"},
        {"the two top bits of byte 7 are ignored", recordBuilt(lunTarget(0x100000001, 0x03, 0xC2)), 259, "259"},
        {"bus 0 wraps in 16 bits", recordBuilt(lunTarget(0x100000001, 0x03, 0x40)), 65283, "65283"},
        {"a record without a handle", recordBuilt(lunTarget(0, 0x03, 0x41)), 65535, "65535"},
        {"a number", numberBuilt(7), 7, "7"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(as<Schema::SEP>(c.sep).GetSEPNumber(), c.number);
        EXPECT_STREQ(c.sep->GetAttribute(ATTR_NAME_DEVICE_NUMBER).c_str(), c.text);
        EXPECT_STREQ(c.sep->GetAttribute(ATTR_NAME_TYPE).c_str(), ATTR_VALUE_TYPE_SEP);
    }
}

TEST(SEPTest, IdentityComparesAddressesFromTheRecordSideAndNumbersFromTheNumberSide)
{
    const OSTREL_PASSTHRU_TARGET four = lunTarget(0x100000001, 0x04, 0x41);
    struct Case {
        const char *name;
        Core::DevicePtr sep;
        Core::DevicePtr other;
        bool same;
    };
    // The device that is asked picks the rule, so the answer can change when the two are swapped:
    // a number-built 4 accepts the record whose number is 4, but that record has no address to
    // match in the number-built one. Handles play no part, and a type attribute alone does not
    // make a plain device a SEP.
    const Case cases[] = {
        {"equal addresses through other handles", recordBuilt(four), recordBuilt(lunTarget(0x100000002, 0x04, 0x41)),
         true},
        {"addresses differing in byte 0", recordBuilt(four),
         recordBuilt(SchemaTest::target(0x100000001, {1, 0, 0, 0, 0, 0, 0x04, 0x41})), false},
        {"number side against a record of that number", numberBuilt(4), recordBuilt(four), true},
        {"record side against a number of its number", recordBuilt(four), numberBuilt(4), false},
        {"two numbers", numberBuilt(4), numberBuilt(4), true},
        {"another type", numberBuilt(4), Core::DevicePtr(new SchemaTest::PlainDevice("s", ATTR_VALUE_TYPE_SEP)), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.sep->IsSameDevice(c.other.get()), c.same);
    }
}

TEST(SEPTest, ConfigurationModeNeedsOneOfTwoProductsFromRevision2)
{
    struct Case {
        const char *name;
        const char *product;  // null: not published
        const char *revision; // null: not published
        bool supported;
    };
    // The product must match exactly, padding blanks included. The revision is compared as a
    // number, so "2" and "2.00" both reach the limit and 1.98 does not; a leading letter makes it
    // fail. An attribute that is not published means no support.
    const Case cases[] = {
        {"first product at 2.00", "QUARN 3G SAS PTM", "2.00", true},
        {"first product at 2", "QUARN 3G SAS PTM", "2", true},
        {"first product at 1.98", "QUARN 3G SAS PTM", "1.98", false},
        {"second product, blank-padded, at 3.1", "KLV 24          ", "3.1", true},
        {"second product without its blanks", "KLV 24", "3.1", false},
        {"a revision that begins with a letter", "QUARN 3G SAS PTM", "v2.00", false},
        {"another product", "QUARN 6G SAS PTM", "2.00", false},
        {"no revision", "QUARN 3G SAS PTM", nullptr, false},
        {"no product", nullptr, "2.00", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Core::DevicePtr sep = numberBuilt(1);
        if (c.product != nullptr)
            sep->SetAttribute(Core::Attribute(ATTR_NAME_PRODUCT_ID, c.product));
        if (c.revision != nullptr)
            sep->SetAttribute(Core::Attribute(ATTR_NAME_FIRMWARE_REVISION, c.revision));
        EXPECT_EQ(Schema::SEP::SupportsConfigurationMode(*sep), c.supported);
    }
}

TEST(SEPTest, TypeNames)
{
    struct Case {
        unsigned char code;
        const char *expected;
    };
    const Case cases[] = {
        {0, ATTR_VALUE_SEP_TYPE_SIMPLE}, {1, ATTR_VALUE_SEP_TYPE_DIRECT_SGPIO}, {2, ATTR_VALUE_SEP_TYPE_SGPIO_OVER_SMP},
        {3, ATTR_VALUE_SEP_TYPE_SSP},    {4, ATTR_VALUE_SEP_TYPE_DIRECT_I2C},   {9, ATTR_VALUE_SEP_TYPE_SIMPLE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        EXPECT_STREQ(Schema::GetSEPTypeName(&c.code).c_str(), c.expected);
    }
    // The code is passed by pointer, and null gives the same text as an unlisted code such as 9.
    EXPECT_STREQ(Schema::GetSEPTypeName(nullptr).c_str(), ATTR_VALUE_SEP_TYPE_SIMPLE);
}

TEST(SEPTest, CloneKeepsTargetAndNumber)
{
    Core::DevicePtr fromRecord = recordBuilt(lunTarget(0x100000001, 0x05, 0x41));
    Core::DevicePtr fromNumber = numberBuilt(12);
    for (const Core::DevicePtr &sep : {fromRecord, fromNumber}) {
        Core::DevicePtr clone = sep->Clone();
        EXPECT_EQ(as<Schema::SEP>(clone).GetSEPNumber(), as<Schema::SEP>(sep).GetSEPNumber());
        EXPECT_EQ(as<Schema::SEP>(clone).getHandle(), as<Schema::SEP>(sep).getHandle());
        // The clone is the one asked, so it must have kept its address if built from a record, or
        // its number if built from one.
        EXPECT_TRUE(clone->IsSameDevice(sep.get()));
    }
}

} // namespace
