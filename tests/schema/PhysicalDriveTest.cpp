/*
 * Checks what a physical drive publishes, what makes two drives the same device, and what survives
 * rediscovery and cloning. drive() builds a detached drive, and tests that need a unique id add it
 * below a controller that itself hangs under a root, because the id begins with the controller's
 * part.
 */
#include "SchemaTestSupport.h"

#include "schema/PhysicalDrive.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

namespace {

using SchemaTest::add;
using SchemaTest::as;

Core::DevicePtr drive(std::uintptr_t handleValue, unsigned short number, int driveType)
{
    return Core::DevicePtr(new Schema::PhysicalDrive(SchemaTest::record(handleValue), number, driveType));
}

TEST(PhysicalDriveTest, PublishesItsNumberAndDriveType)
{
    struct Case {
        const char *name;
        unsigned short number;
        int driveType;
        const char *numberText;
        const char *driveTypeText; // null: none published
    };
    // Drive type codes 0, 1 and 2 have a text; 3 and -1 lie just outside on either side and must
    // leave the attribute out. 65535 is the largest number an unsigned short holds, and must not
    // turn negative in the text.
    const Case cases[] = {
        {"data drive 0", 0, 0, "0", ATTR_VALUE_DRIVE_TYPE_DATA},
        {"spare", 5, 1, "5", ATTR_VALUE_DRIVE_TYPE_SPARE},
        {"unassigned", 65535, 2, "65535", ATTR_VALUE_DRIVE_TYPE_UNASSIGNED},
        {"code 3 publishes no drive type", 7, 3, "7", nullptr},
        {"code -1 publishes no drive type", 7, -1, "7", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Core::DevicePtr made = drive(1, c.number, c.driveType);
        EXPECT_STREQ(made->GetAttribute(ATTR_NAME_TYPE).c_str(), ATTR_VALUE_TYPE_PHYSICAL_DRIVE);
        EXPECT_STREQ(made->GetAttribute(ATTR_NAME_DEVICE_NUMBER).c_str(), c.numberText);
        EXPECT_EQ(made->HasAttribute(ATTR_NAME_DRIVE_TYPE), c.driveTypeText != nullptr);
        // A missing attribute reads as an empty text, so HasAttribute above is what tells it from
        // one published empty.
        EXPECT_STREQ(made->GetAttribute(ATTR_NAME_DRIVE_TYPE).c_str(),
                     c.driveTypeText == nullptr ? "" : c.driveTypeText);
        EXPECT_EQ(as<Schema::PhysicalDrive>(made).GetDeviceNumber(), c.number);
    }
}

TEST(PhysicalDriveTest, IsTheSameDeviceByNumberAlone)
{
    Core::DevicePtr x = SchemaTest::placed(SchemaTest::arrayController("X"));
    Core::DevicePtr y = SchemaTest::placed(SchemaTest::arrayController("Y"));
    // The two drives differ in handle, drive type and controller and share the number 5, which is
    // enough for identity. The unique ids still differ, through the controller's part.
    Core::DevicePtr onX = add(x, drive(1, 5, 0));
    Core::DevicePtr onY = add(y, drive(2, 5, 1));
    EXPECT_TRUE(onX->IsSameDevice(onY.get()));
    EXPECT_FALSE(onX->IsSameDevice(drive(1, 6, 0).get()));
    EXPECT_STREQ(onX->GetUniqueId().c_str(), "AC:X,PD:5");
    EXPECT_STREQ(onY->GetUniqueId().c_str(), "AC:Y,PD:5");
}

TEST(PhysicalDriveTest, RediscoveryLeavesExactlyWhatTheNewDiscoveryPublished)
{
    Core::DevicePtr controller = SchemaTest::placed(SchemaTest::arrayController("X"));
    Core::DevicePtr existing = add(controller, drive(1, 5, 1));
    existing->SetAttribute(Core::Attribute("EARLIER_ONLY", "1"));
    existing->SetPrivateAttribute(Core::PrivateAttribute("EARLIER_PRIVATE", Common::Any(Common::string("1"))));

    Core::DevicePtr twin = drive(1, 5, 0);
    twin->SetPrivateAttribute(Core::PrivateAttribute("NEW_PRIVATE", Common::Any(Common::string("2"))));
    // The twin equals the existing drive by number, so the controller keeps the existing object
    // and takes over the twin's content. Attributes the twin lacks, public or private, disappear.
    controller->AddChildDevice(twin);

    ASSERT_EQ(controller->BeginChildren()->get(), existing.get());
    EXPECT_STREQ(existing->GetAttribute(ATTR_NAME_DRIVE_TYPE).c_str(), ATTR_VALUE_DRIVE_TYPE_DATA);
    EXPECT_FALSE(existing->HasAttribute("EARLIER_ONLY"));
    EXPECT_FALSE(existing->HasPrivateAttribute("EARLIER_PRIVATE"));
    EXPECT_TRUE(existing->HasPrivateAttribute("NEW_PRIVATE"));
    EXPECT_STREQ(existing->GetAttribute(ATTR_NAME_UNIQUE_ID).c_str(), "AC:X,PD:5");
}

TEST(PhysicalDriveTest, CloneKeepsHandleNumberAndAttributes)
{
    Core::DevicePtr controller = SchemaTest::placed(SchemaTest::arrayController("X"));
    // The handle needs more than 32 bits, so a copy that narrowed it would fail below.
    Core::DevicePtr original = add(controller, drive(0x300000007, 9, 2));
    original->SetPrivateAttribute(Core::PrivateAttribute("KEPT", Common::Any(Common::string("p"))));
    Core::DevicePtr clone = original->Clone();
    EXPECT_FALSE(clone->HasParent());
    EXPECT_EQ(as<Schema::PhysicalDrive>(clone).GetDeviceNumber(), 9);
    EXPECT_EQ(as<Schema::PhysicalDrive>(clone).getHandle(), SchemaTest::handle(0x300000007));
    // The clone has no parent to build an id from, so the controller's part must come along with
    // the copied attribute.
    EXPECT_STREQ(clone->GetAttribute(ATTR_NAME_UNIQUE_ID).c_str(), "AC:X,PD:9");
    EXPECT_STREQ(clone->GetPrivateAttribute("KEPT").toString().c_str(), "p");
}

} // namespace
