/*
 * Checks the controller object of the device tree: how it orders its children, which features it
 * reads from an identify reply, and how it is compared, cloned and marked as failed. A reply goes
 * in through SetIdentifyFlags, and the Supports and similar getters then answer from it; flagNames
 * puts those answers into one text that a table row can state. Rediscovery is played by adding a
 * twin of the same identity to the same root, which updates the controller already there instead
 * of adding a second one.
 */
#include "SchemaTestSupport.h"

#include "schema/ArrayController.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

namespace {

using SchemaTest::add;
using SchemaTest::as;
using SchemaTest::PlainDevice;

// A child to be added; a null type stands for a device without a type attribute.
struct Child {
    const char *name;
    const char *type;
};

TEST(ArrayControllerTest, KeepsItsArraysAfterEveryOtherChild)
{
    struct Case {
        const char *name;
        std::vector<Child> added;
        const char *order;
    };
    // Arrays keep the order in which they were added among themselves: a1 came before a0 and stays
    // before it, so the children are not sorted by name. The type must be exactly the array's, so
    // an array controller or a lower-case spelling counts as another child and goes ahead.
    const Case cases[] = {
        {"drives and enclosures move ahead of the arrays",
         {{"pd", ATTR_VALUE_TYPE_PHYSICAL_DRIVE},
          {"a1", ATTR_VALUE_TYPE_ARRAY},
          {"se", ATTR_VALUE_TYPE_STORAGE_ENCLOSURE},
          {"a0", ATTR_VALUE_TYPE_ARRAY}},
         "pd se a1 a0"},
        {"without arrays the order of adding stands",
         {{"sep", ATTR_VALUE_TYPE_SEP}, {"pd", ATTR_VALUE_TYPE_PHYSICAL_DRIVE}},
         "sep pd"},
        {"a missing type or another type is not an array",
         {{"a1", ATTR_VALUE_TYPE_ARRAY}, {"none", nullptr}, {"ac", ATTR_VALUE_TYPE_ARRAY_CONTROLLER}},
         "none ac a1"},
        {"the type text is compared with its letter case",
         {{"a1", ATTR_VALUE_TYPE_ARRAY}, {"lower", "attr_value_type_array"}},
         "lower a1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new controller for each row, so that children do not add up from row to row.
        Core::DevicePtr controller = SchemaTest::arrayController("X");
        for (const Child &child : c.added)
            add(controller, new PlainDevice(child.name, child.type));
        EXPECT_STREQ(SchemaTest::childTexts(*controller, ATTR_NAME_UNIQUE_ID).c_str(), c.order);
    }
}

// The flags a controller reports, by name, in a fixed order.
Common::string flagNames(Schema::ArrayController &controller)
{
    struct Flag {
        const char *name;
        bool set;
    };
    // Bit7Clear is true while its bit is 0, so it appears for a zero reply and goes away when the
    // bit is set. RAID 5 is also reported unless a bit takes it away.
    const Flag flags[] = {
        {"Raid5", controller.SupportsRaid5()},
        {"RaidJmv", controller.SupportsRaidJmv()},
        {"Bit6", controller.GetMoreControllerFlagsBit6()},
        {"LargeLogicalDrives", controller.SupportsLargeLogicalDrives()},
        {"SAS", controller.SupportsSASFeatures()},
        {"Bit7Clear", controller.IsControllerFlagsBit7Clear()},
        {"DriveGroups", controller.SupportsDriveGroups()},
    };
    Common::string names;
    for (const Flag &flag : flags) {
        if (flag.set)
            names += names.empty() ? flag.name : Common::string(" ") + flag.name;
    }
    return names;
}

// A reply of the given length, zero but for one byte.
Common::copy_ptr<_IDENTIFY_CONTROLLER> identifyReply(std::size_t length, std::size_t offset, unsigned char value)
{
    // The empty parentheses zero the array; without them the other bytes would be random and so
    // would the flags.
    auto *bytes = new unsigned char[length]();
    // Keeps the write inside the reply when a row pairs a short length with a later offset.
    if (offset < length)
        bytes[offset] = value;
    return Common::copy_ptr<_IDENTIFY_CONTROLLER>(bytes, static_cast<uint32_t>(length));
}

TEST(ArrayControllerTest, TakesItsFlagsFromTheIdentifyReply)
{
    struct Case {
        const char *name;
        std::size_t length;
        std::size_t offset;
        unsigned char value;
        const char *flags;
    };
    const std::size_t full = sizeof(_IDENTIFY_CONTROLLER);
    // Each row sets one byte and lists all the flags that result, so a bit that moved a second
    // flag would show. 0xFE sets every bit but bit 0 and leaves RAID 5 in place. The 150-byte
    // reply still holds byte 145, so SAS is read, while byte 184 is beyond its end and counts as
    // 0, which keeps RAID 5.
    const Case cases[] = {
        {"an all-zero reply", full, 0, 0, "Raid5 Bit7Clear"},
        {"bit 0 of the yet-more flags takes RAID 5 away", full, 184, 0x01, "Bit7Clear"},
        {"other bits of the yet-more flags leave RAID 5", full, 184, 0xFE, "Raid5 Bit7Clear"},
        {"bit 1 of feature byte 5", full, 123, 0x02, "Raid5 RaidJmv Bit7Clear"},
        {"bit 4 of the more-controller flags", full, 145, 0x10, "Raid5 Bit7Clear DriveGroups"},
        {"bit 5 of the more-controller flags", full, 145, 0x20, "Raid5 SAS Bit7Clear"},
        {"bit 6 of the more-controller flags", full, 145, 0x40, "Raid5 Bit6 Bit7Clear"},
        {"bit 7 of the more-controller flags", full, 145, 0x80, "Raid5 LargeLogicalDrives Bit7Clear"},
        {"bit 7 of the controller flags", full, 41, 0x80, "Raid5"},
        {"a reply too short for the flag bytes reads them as 0", 100, 41, 0x80, "Raid5"},
        {"a reply that ends before byte 184", 150, 145, 0x20, "Raid5 SAS Bit7Clear"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Core::DevicePtr controller = SchemaTest::arrayController("X");
        as<Schema::ArrayController>(controller).SetIdentifyFlags(identifyReply(c.length, c.offset, c.value));
        EXPECT_STREQ(flagNames(as<Schema::ArrayController>(controller)).c_str(), c.flags);
    }
}

TEST(ArrayControllerTest, NeverIdentifiedSupportsRaid5Only)
{
    Core::DevicePtr controller = SchemaTest::arrayController("X");
    // This differs from an all-zero reply, which also reports Bit7Clear: without a reply that bit
    // is not taken as clear.
    EXPECT_STREQ(flagNames(as<Schema::ArrayController>(controller)).c_str(), "Raid5");
}

TEST(ArrayControllerTest, RediscoveryKeepsTheObjectWithTheTwinsAttributesAndFlags)
{
    Core::DevicePtr root = SchemaTest::root();
    Core::DevicePtr existing = add(root, SchemaTest::arrayController("X"));
    // One attribute only the old object has and one that both have, to tell replacing from
    // merging.
    existing->SetAttribute(Core::Attribute("OLD_ONLY", "1"));
    existing->SetAttribute(Core::Attribute("BOTH", "old"));
    add(existing, new PlainDevice("pd", ATTR_VALUE_TYPE_PHYSICAL_DRIVE));

    Core::DevicePtr twin = SchemaTest::arrayController("X");
    // Byte 123 with bit 1 set is RaidJmv, a flag the existing controller lacks until it takes over
    // the twin's.
    as<Schema::ArrayController>(twin).SetIdentifyFlags(identifyReply(sizeof(_IDENTIFY_CONTROLLER), 123, 0x02));
    twin->SetAttribute(Core::Attribute("BOTH", "new"));
    twin->SetAttribute(Core::Attribute("NEW_ONLY", "2"));
    // False means that no child was added, as the root already holds a device of this identity.
    EXPECT_FALSE(root->AddChildDevice(twin));

    // Compares addresses: other holders of the existing object must go on seeing the one in the
    // tree.
    ASSERT_EQ(root->BeginChildren()->get(), existing.get());
    // The attributes are replaced as a set, so one that the twin does not have disappears.
    EXPECT_FALSE(existing->HasAttribute("OLD_ONLY"));
    EXPECT_STREQ(existing->GetAttribute("BOTH").c_str(), "new");
    EXPECT_STREQ(existing->GetAttribute("NEW_ONLY").c_str(), "2");
    EXPECT_STREQ(existing->GetAttribute(ATTR_NAME_UNIQUE_ID).c_str(), "AC:X");
    EXPECT_TRUE(as<Schema::ArrayController>(existing).SupportsRaidJmv());
    // The twin has no children, yet the drive stays: only attributes and flags are taken over.
    EXPECT_STREQ(SchemaTest::childTexts(*existing, ATTR_NAME_UNIQUE_ID).c_str(), "pd");
}

// A twin built while its identify failed read no flags: the controller keeps those it read
// before (large logical drives, SAS, drive groups), which decide how its drives are addressed and
// what its arrays are offered.
TEST(ArrayControllerTest, RediscoveryKeepsTheFlagsReadBeforeWhenTheTwinsIdentifyFailed)
{
    constexpr std::size_t kMoreControllerFlags = 145;
    Core::DevicePtr root = SchemaTest::root();
    Core::DevicePtr existing = add(root, SchemaTest::arrayController("X"));
    // 0xB0 is 0x80, 0x20 and 0x10 together: large logical drives, SAS and drive groups.
    as<Schema::ArrayController>(existing).SetIdentifyFlags(
        identifyReply(sizeof(_IDENTIFY_CONTROLLER), kMoreControllerFlags, 0xB0));
    const Common::string read = flagNames(as<Schema::ArrayController>(existing));
    // An assertion, because comparing with this text at the end would prove nothing if the flags
    // had not been read.
    ASSERT_STREQ(read.c_str(), "Raid5 LargeLogicalDrives SAS Bit7Clear DriveGroups");

    Core::DevicePtr twin = SchemaTest::arrayController("X");
    as<Schema::ArrayController>(twin).SetIdentifyFlags(identifyReply(sizeof(_IDENTIFY_CONTROLLER), 0, 0));
    // The zero reply alone would clear the three flags on rediscovery. This mark says that the
    // twin's limits were not read, so the existing ones stand.
    as<Schema::ArrayController>(twin).markLimitsUnread();
    EXPECT_FALSE(root->AddChildDevice(twin));

    EXPECT_STREQ(flagNames(as<Schema::ArrayController>(existing)).c_str(), read.c_str());
}

TEST(ArrayControllerTest, IsTheSameDeviceOnlyAsAControllerOfTheSameIdentity)
{
    struct Case {
        const char *name;
        Core::DevicePtr other;
        bool same;
    };
    // The comparison is exact: letter case and a trailing blank both make another device. The last
    // row is a plain device named AC:X, the very text of the controller's unique ID, so equal text
    // alone is not enough.
    const Case cases[] = {
        {"same identity", SchemaTest::arrayController("X"), true},
        {"other letter case", SchemaTest::arrayController("x"), false},
        {"longer identity", SchemaTest::arrayController("X "), false},
        {"another type whose id would read alike", Core::DevicePtr(new PlainDevice("AC:X", nullptr)), false},
    };
    Core::DevicePtr controller = SchemaTest::arrayController("X");
    EXPECT_STREQ(controller->GetUniqueId().c_str(), "AC:X");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(controller->IsSameDevice(c.other.get()), c.same);
    }
}

TEST(ArrayControllerTest, MarkedFailedStaysNotOkWithItsState)
{
    Core::DevicePtr controller = SchemaTest::arrayController("X");
    // Starts from OK so that the failure has to overwrite a status and not just fill in a missing
    // one.
    controller->SetAttribute(Core::Attribute(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK));
    as<Schema::ArrayController>(controller).SetFailed(Common::string("ATTR_VALUE_CONTROLLER_STATE_LOCKED_UP"));
    EXPECT_STREQ(controller->GetAttribute(ATTR_NAME_STATUS).c_str(), ATTR_VALUE_STATUS_NOT_OK);
    EXPECT_STREQ(controller->GetAttribute(ATTR_NAME_CONTROLLER_STATE).c_str(), "ATTR_VALUE_CONTROLLER_STATE_LOCKED_UP");
}

TEST(ArrayControllerTest, FirmwareFamilyComesFromAPrivateAttribute)
{
    struct Case {
        const char *name;
        const char *family;
        bool isPublic;
        bool kestrin;
    };
    // The last row has the right family in a public attribute, which must not count.
    const Case cases[] = {
        {"no family", nullptr, false, false},
        {"the family", ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KESTRIN, false, true},
        {"another family", "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_OTHER", false, false},
        {"published instead of kept privately", ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KESTRIN, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Core::DevicePtr controller = SchemaTest::arrayController("X");
        // At most one of the two branches runs, so a row never has the family in both places; a
        // null family sets neither.
        if (c.family != nullptr && c.isPublic)
            controller->SetAttribute(Core::Attribute(ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY, c.family));
        if (c.family != nullptr && !c.isPublic)
            controller->SetPrivateAttribute(
                Core::PrivateAttribute(ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY, Common::Any(Common::string(c.family))));
        EXPECT_EQ(as<Schema::ArrayController>(controller).IsFirmwareFamilyKestrin(), c.kestrin);
    }
}

TEST(ArrayControllerTest, CloneCarriesIdentityFlagsFacetsAndBothAttributeKinds)
{
    Core::DevicePtr controller = SchemaTest::arrayController("X");
    auto &original = as<Schema::ArrayController>(controller);
    // Bit 5 of byte 145 is the SAS flag, which the clone is asked for below.
    original.SetIdentifyFlags(identifyReply(sizeof(_IDENTIFY_CONTROLLER), 145, 0x20));
    original.setTransferSize(0x11, 1024);
    controller->SetPrivateAttribute(Core::PrivateAttribute("KEPT", Common::Any(Common::string("private"))));

    Core::DevicePtr clone = controller->Clone();
    auto &copy = as<Schema::ArrayController>(clone);
    // The copy belongs to no tree until it is added to one, though it counts as the same device as
    // its original.
    EXPECT_FALSE(clone->HasParent());
    EXPECT_TRUE(copy.IsSameDevice(controller.get()));
    EXPECT_TRUE(copy.SupportsSASFeatures());
    EXPECT_EQ(copy.getTransferSize(0x11), 1024u);
    // Naming the base class calls its own getHandle directly, without virtual dispatch, so the
    // handle kept in that part is what gets compared.
    EXPECT_EQ(copy.ConcreteSCSIDevice::getHandle(), original.ConcreteSCSIDevice::getHandle());
    EXPECT_STREQ(clone->GetAttribute(ATTR_NAME_TYPE).c_str(), ATTR_VALUE_TYPE_ARRAY_CONTROLLER);
    // Private attributes are held apart from the public ones, so the copy is checked for one of
    // each kind.
    EXPECT_STREQ(clone->GetPrivateAttribute("KEPT").toString().c_str(), "private");
}

} // namespace
