/*
 * Covers three controller types whose identity rules differ: failed controllers match by key text,
 * a paired controller matches any other paired one under its controller, and external controllers
 * match by their full address. Helpers build the devices, and some tests place them under an array
 * controller to see what the tree does with equal or merely similar children. When an equal child
 * is added, the tree refuses it but the child already there takes over its attributes.
 */
#include "SchemaTestSupport.h"

#include "schema/ExternalArrayController.h"
#include "schema/FailedArrayController.h"
#include "schema/PairedController.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

namespace {

using SchemaTest::add;
using SchemaTest::as;

Core::DevicePtr failed(const char *key)
{
    return Core::DevicePtr(new Schema::FailedArrayController(Common::string(key)));
}

// Handle and address are separate arguments so that a test can vary one and hold the other.
Core::DevicePtr external(std::uintptr_t handleValue, const std::array<uint8_t, 8> &address)
{
    return Core::DevicePtr(new Schema::ExternalArrayController(SchemaTest::target(handleValue, address)));
}

TEST(OtherControllersTest, FailedControllersAreKeyedByTheirExactKey)
{
    Core::DevicePtr seven = failed("7");
    EXPECT_STREQ(seven->GetUniqueId().c_str(), "FAC:7");
    EXPECT_STREQ(seven->GetAttribute(ATTR_NAME_TYPE).c_str(), ATTR_VALUE_TYPE_FAILED_ARRAY_CONTROLLER);
    EXPECT_TRUE(seven->IsSameDevice(failed("7").get()));
    // The keys 7 and 07 are equal as numbers but not as text, and the text decides.
    EXPECT_FALSE(seven->IsSameDevice(failed("07").get()));
}

TEST(OtherControllersTest, APairedControllerIsTheOnlyOneOfItsControllerAndKeepsNoStaleAttributes)
{
    Core::DevicePtr controller = SchemaTest::placed(SchemaTest::arrayController("X"));
    Core::DevicePtr existing = add(controller, new Schema::PairedController());
    existing->SetAttribute(Core::Attribute("SERIAL", "P1"));
    existing->SetPrivateAttribute(Core::PrivateAttribute("KEPT", Common::Any(Common::string("1"))));

    Core::DevicePtr second(new Schema::PairedController());
    second->SetAttribute(Core::Attribute("PAIRING", "ok"));
    // False means no child was added. The existing one is updated instead: SERIAL goes because the
    // newcomer lacks it, PAIRING arrives, and the private attribute survives.
    EXPECT_FALSE(controller->AddChildDevice(second));

    EXPECT_STREQ(SchemaTest::childTexts(*controller, ATTR_NAME_UNIQUE_ID).c_str(), "AC:X,PC:0");
    EXPECT_FALSE(existing->HasAttribute("SERIAL"));
    EXPECT_STREQ(existing->GetAttribute("PAIRING").c_str(), "ok");
    EXPECT_TRUE(existing->HasPrivateAttribute("KEPT"));
}

TEST(OtherControllersTest, ExternalControllersAreNumberedByTheirTargetByteButIdentifiedByTheWholeAddress)
{
    Core::DevicePtr controller = SchemaTest::placed(SchemaTest::arrayController("X"));
    // The byte at index 4 supplies the number, 9 for both devices. Only the last byte differs, and
    // that is enough to keep them apart as two children.
    Core::DevicePtr first = add(controller, external(0x100000001, {0, 0, 0, 0, 9, 0, 0, 1}));
    Core::DevicePtr second = add(controller, external(0x100000001, {0, 0, 0, 0, 9, 0, 0, 2}));
    EXPECT_FALSE(first->IsSameDevice(second.get()));
    // Here the handle changes and the address does not, so the device is still the same.
    EXPECT_TRUE(first->IsSameDevice(external(0x100000002, {0, 0, 0, 0, 9, 0, 0, 1}).get()));
    // Two devices, one id: kept, since callers may have stored ids of this form.
    EXPECT_STREQ(SchemaTest::childTexts(*controller, ATTR_NAME_UNIQUE_ID).c_str(), "AC:X,EAC:9 AC:X,EAC:9");
    EXPECT_EQ(as<Schema::ExternalArrayController>(first).GetTargetNumber(), 9);
}

TEST(OtherControllersTest, AnExternalControllersNumberIsTextNotANumber)
{
    // 200 is above the range of a signed char, so it would show up as a negative number if the
    // byte were ever treated as signed.
    Core::DevicePtr made = external(1, {0, 0, 0, 0, 200, 0, 0, 0});
    const Core::AttributeValue number = made->GetAttributeValue(ATTR_NAME_DEVICE_NUMBER);
    EXPECT_STREQ(number.toString().c_str(), "200");
    // Values compare by type as well as content: both print as 200, yet the text and the 16-bit
    // number are unequal. Code that looks a controller up by this attribute must pass a string.
    EXPECT_FALSE(number == Core::AttributeValue(static_cast<unsigned short>(200)));
    EXPECT_TRUE(number == Core::AttributeValue(Common::string("200")));
}

} // namespace
