/*
 * Covers the smaller device types: what each publishes, what makes two of them the same, and what
 * survives when a device is found again. Short factory helpers hide the constructors, so one table
 * can hold pairs of very different devices and compare them through the common IsSameDevice call.
 * The rediscovery tests put a device in a tree, add an equal one under the same parent and then
 * inspect the first object, which stays in place. How much that object takes over differs by type,
 * and those differences are the main thing to preserve.
 */
#include "SchemaTestSupport.h"

#include "commands/PhysicalDriveMap.h"
#include "foundation/NumberText.h"
#include "schema/DiskExtent.h"
#include "schema/DriveCage.h"
#include "schema/Initiator.h"
#include "schema/MirrorGroup.h"
#include "schema/NonPellisArrayController.h"
#include "schema/NonPellisArrayPhysicalDrive.h"
#include "schema/ParityGroup.h"
#include "schema/Phy.h"
#include "schema/RemoteVolume.h"
#include "schema/TapeDrive.h"
#include "schema/Visitor.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

using SchemaTest::add;
using SchemaTest::as;

// Builds the library's own list type, which is filled by push_back here, and keeps the given
// order.
Common::list<unsigned short> numbers(std::initializer_list<unsigned short> values)
{
    Common::list<unsigned short> made;
    for (unsigned short value : values)
        made.push_back(value);
    return made;
}

Core::DevicePtr mirror(unsigned char number, std::initializer_list<unsigned short> drives = {})
{
    return Core::DevicePtr(new Schema::MirrorGroup(number, numbers(drives)));
}

Core::DevicePtr parity(unsigned char number)
{
    return Core::DevicePtr(new Schema::ParityGroup(number, numbers({})));
}

Core::DevicePtr extent(unsigned int number, uint64_t offset, const char *mountPoint = "")
{
    // The size is fixed at 4096, and the test of published extents expects exactly that text.
    return Core::DevicePtr(new Schema::DiskExtent(number, offset, 4096, Common::string(mountPoint)));
}

Core::DevicePtr initiator(const char *id)
{
    return Core::DevicePtr(new Schema::Initiator(Common::string(id)));
}

Core::DevicePtr volume(const char *identifier, unsigned short number)
{
    // A remote volume is built without any identity, so its identifier and number are set as
    // attributes afterwards. The number goes in as a 16-bit value, not as text.
    Core::DevicePtr made(new Schema::RemoteVolume());
    made->SetAttribute(Core::Attribute(ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER, identifier));
    made->SetAttribute(Core::Attribute(ATTR_NAME_VOLUME_NUMBER, Core::AttributeValue(number)));
    return made;
}

Core::DevicePtr tape(std::uintptr_t handle, unsigned short number)
{
    return Core::DevicePtr(new Schema::TapeDrive(SchemaTest::handle(handle), number));
}

Core::DevicePtr phy(unsigned short number)
{
    return Core::DevicePtr(new Schema::Phy(number));
}

Core::DevicePtr cage(unsigned char port, unsigned char box, const char *name, const PhysicalDriveMap &map = {})
{
    // The map defaults to an empty one, so tests about identity need not mention it.
    return Core::DevicePtr(new Schema::DriveCage(port, box, Common::string(name), map));
}

Core::DevicePtr foreignController(const char *identity)
{
    return Core::DevicePtr(new Schema::NonPellisArrayController(OstrelDeviceRecord(), Common::string(identity)));
}

Core::DevicePtr foreignDrive(const char *identity)
{
    // Unlike the foreign controller, the drive gets its identity after construction. A null
    // argument skips the setter entirely, which is how a drive that was never given an identity is
    // made.
    Core::DevicePtr made(new Schema::NonPellisArrayPhysicalDrive(OstrelDeviceRecord()));
    if (identity != nullptr)
        as<Schema::NonPellisArrayPhysicalDrive>(made).SetIdentity(Common::string(identity));
    return made;
}

// A plain device carrying the given type and one more attribute.
Core::DevicePtr lookalike(const char *type, const char *name, const char *value)
{
    Core::DevicePtr made(new SchemaTest::PlainDevice("lookalike", type));
    made->SetAttribute(Core::Attribute(name, value));
    return made;
}

TEST(OtherDeviceTypesTest, IdentityTests)
{
    // Rows pair a device with another that shares some of its traits, so a rule that looks at too
    // much or too little fails on at least one of them.
    struct Case {
        const char *name;
        Core::DevicePtr device;
        Core::DevicePtr other;
        bool same;
    };
    // Port 1 with box 12 and port 11 with box 2 both run together as 112, so cages must compare
    // the two parts and not the id. Names and foreign identities are compared with letter case.
    // Extents, mirror groups and tape drives ignore what may change between discoveries, such as
    // offset, member drives or handle.
    const Case cases[] = {
        {"extents of one number at other offsets", extent(1, 0), extent(1, 5000000000ULL, "E:\\"), true},
        {"extents of other numbers", extent(1, 0), extent(2, 0), false},
        {"another type with the extent's number", extent(1, 0),
         lookalike(ATTR_VALUE_TYPE_LOGICAL_DRIVE, ATTR_NAME_DISK_EXTENT_NUMBER, "1"), false},
        {"mirror groups of one number, other drives", mirror(0, {1, 2}), mirror(0, {3}), true},
        {"a mirror and a parity group of one number", mirror(0), parity(0), false},
        {"parity groups of other numbers", parity(0), parity(1), false},
        {"initiators of one id", initiator("IQN1"), initiator("IQN1"), true},
        {"another type with the initiator's id", initiator("IQN1"),
         lookalike(ATTR_VALUE_TYPE_HBA, ATTR_NAME_INITIATOR_ID, "IQN1"), false},
        {"any device whose attributes say initiator", initiator("IQN1"),
         lookalike(ATTR_VALUE_TYPE_INITIATOR, ATTR_NAME_INITIATOR_ID, "IQN1"), true},
        {"remote volumes of equal ids", volume("600508B1", 5), volume("600508B1", 5), true},
        {"remote volumes of other numbers", volume("600508B1", 5), volume("600508B1", 6), false},
        {"tape drives of one number through other handles", tape(1, 5), tape(2, 5), true},
        {"tape drives of other numbers", tape(1, 5), tape(1, 6), false},
        {"phys of one number", phy(3), phy(3), true},
        {"a phy and a tape drive of one number", phy(3), tape(1, 3), false},
        {"cages of one port, box and name", cage(1, 2, "1E"), cage(1, 2, "1E"), true},
        {"cages sharing an id but not port and box", cage(1, 12, "1E"), cage(11, 2, "1E"), false},
        {"cages whose names differ in letter case", cage(1, 2, "1E"), cage(1, 2, "1e"), false},
        {"foreign controllers of one identity", foreignController("0A1F03"), foreignController("0A1F03"), true},
        {"foreign controllers differing in letter case", foreignController("0A1F03"), foreignController("0a1f03"),
         false},
        {"foreign drives never given an identity", foreignDrive(nullptr), foreignDrive(nullptr), true},
        {"foreign drives of other identities", foreignDrive("5000C500"), foreignDrive("S1"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The question is put to the first device of the row, so the rule under test is that of
        // its type; the second just supplies attributes.
        EXPECT_EQ(c.device->IsSameDevice(c.other.get()), c.same);
    }
}

// Implements the mirror group interface and not the parity one, so the same operation object can
// show both a visit and a refusal.
class VisitsMirrorGroups : public Core::VisitorDevice, public Schema::VisitorMirrorGroup {
public:
    using Core::VisitorDevice::Visit;
    Core::OperationReturn Visit(Schema::MirrorGroup &) override
    {
        // This status text is made up for the test, so finding it in the result proves that this
        // very method ran.
        return Core::OperationReturn(Common::string("ATTR_VALUE_STATUS_VISITED"));
    }
};

// The two group types share their make but keep their own visitor interfaces.
TEST(OtherDeviceTypesTest, AGroupIsReachedOnlyThroughItsOwnVisitor)
{
    VisitsMirrorGroups operation;
    EXPECT_STREQ(mirror(0)->Accept(&operation).GetAttribute(ATTR_NAME_STATUS).c_str(), "ATTR_VALUE_STATUS_VISITED");
    // The parity group has the same number and no drives either, so its type alone accounts for
    // the refusal.
    EXPECT_STREQ(parity(0)->Accept(&operation).GetAttribute(ATTR_NAME_STATUS).c_str(),
                 ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE);
}

TEST(OtherDeviceTypesTest, CagesWithTheSameIdStayApartInTheTree)
{
    Core::DevicePtr controller = SchemaTest::placed(SchemaTest::arrayController("X"));
    // These cages end up with the same id, DC:112, and must still be stored as two children,
    // because the tree goes by the identity test and not by the id.
    add(controller, cage(1, 12, ""));
    add(controller, cage(11, 2, ""));
    EXPECT_STREQ(SchemaTest::childTexts(*controller, ATTR_NAME_UNIQUE_ID).c_str(), "AC:X,DC:112 AC:X,DC:112");
    // An empty port name is published as an empty attribute, unlike an extent's empty mount point,
    // which is left out.
    for (Core::DeviceList::iterator child = controller->BeginChildren(); child != controller->EndChildren(); ++child)
        EXPECT_TRUE((*child)->HasAttributeValue(ATTR_NAME_PORT, "")) << "an empty port name is published empty";
}

// Numbers the other types publish as text; a phy's number is a 16-bit value.
TEST(OtherDeviceTypesTest, TapeDriveNumbersAreTextPhyNumbersAreNumbers)
{
    const Core::AttributeValue tapeNumber = tape(1, 5)->GetAttributeValue(ATTR_NAME_DEVICE_NUMBER);
    const Core::AttributeValue phyNumber = phy(5)->GetAttributeValue(ATTR_NAME_PHY_NUMBER);
    // The typed variable makes the compared value a 16-bit number; a plain literal 5 would be an
    // int.
    const unsigned short five = 5;
    EXPECT_STREQ(tapeNumber.toString().c_str(), "5");
    EXPECT_STREQ(phyNumber.toString().c_str(), "5");
    // Both numbers print as 5, but the tape drive's is text and so does not equal the numeric
    // value, whereas the phy's does.
    EXPECT_FALSE(tapeNumber == Core::AttributeValue(five));
    EXPECT_TRUE(phyNumber == Core::AttributeValue(five));
}

TEST(OtherDeviceTypesTest, ExtentsPublishTheirPlaceInFull)
{
    struct Case {
        const char *name;
        uint64_t offset;
        const char *mountPoint;
        const char *offsetText;
        bool mountPointPublished;
    };
    // 5000000000 does not fit in 32 bits. Cut to that width it would read 705032704, so the second
    // row proves that the offset stays 64 bits wide from constructor to text.
    const Case cases[] = {
        {"at 0, not mounted", 0, "", "0", false},
        {"beyond 32 bits, mounted", 5000000000ULL, "D:\\", "5000000000", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Core::DevicePtr made = extent(1, c.offset, c.mountPoint);
        EXPECT_STREQ(made->GetAttribute(ATTR_NAME_DISK_EXTENT_OFFSET).c_str(), c.offsetText);
        EXPECT_STREQ(made->GetAttribute(ATTR_NAME_DISK_EXTENT_SIZE).c_str(), "4096");
        EXPECT_EQ(made->HasAttribute(ATTR_NAME_DISK_EXTENT_MOUNT_POINT), c.mountPointPublished);
    }
}

// The cast expects a mirror group, so other device types must not be passed in. Each number is
// followed by a semicolon, which gives "1;2;" for drives 1 and 2.
Common::string driveList(Core::DevicePtr &group)
{
    Common::string text;
    for (unsigned short drive : as<Schema::MirrorGroup>(group).GetDrives())
        text += Common::toString(drive) + ";";
    return text;
}

// A rediscovered group takes the twin's attributes but keeps the drive list it was built with.
TEST(OtherDeviceTypesTest, AGroupKeepsItsFirstDriveList)
{
    // The parent is a plain device with no type given, since the merge depends on the children and
    // not on what holds them.
    Core::DevicePtr parent = SchemaTest::placed(Core::DevicePtr(new SchemaTest::PlainDevice("ld", nullptr)));
    Core::DevicePtr existing = add(parent, mirror(0, {1, 2}));
    // Group number 0 makes this the same device as the existing one in spite of its different
    // drives, so adding it leads to a merge.
    Core::DevicePtr twin = mirror(0, {3, 4});
    twin->SetAttribute(Core::Attribute("NEW", "1"));
    EXPECT_FALSE(parent->AddChildDevice(twin));
    EXPECT_STREQ(driveList(existing).c_str(), "1;2;");
    EXPECT_TRUE(existing->HasAttribute("NEW"));

    Core::DevicePtr clone = existing->Clone();
    // Drive 9 goes into the clone's list alone; the original must still read "1;2;", so the clone
    // cannot share its list.
    as<Schema::MirrorGroup>(clone).GetDrives().push_back(9);
    EXPECT_STREQ(driveList(existing).c_str(), "1;2;");
}

TEST(OtherDeviceTypesTest, ARediscoveredCageTakesTheNewDriveMapAndKeepsOldAttributes)
{
    Core::DevicePtr controller = SchemaTest::placed(SchemaTest::arrayController("X"));
    Core::DevicePtr existing = add(controller, cage(1, 2, "1E"));
    existing->SetAttribute(Core::Attribute("EARLIER_ONLY", "1"));
    PhysicalDriveMap bays;
    // One set bit makes this map differ from the empty one the first cage was built with, so the
    // later comparison can only hold if the map was really taken over.
    bays.SetBit(17, true);
    controller->AddChildDevice(cage(1, 2, "1E", bays));
    // The check goes through the pointer obtained before the second add: the first object stays in
    // the tree and has its map replaced, the opposite of a mirror group's drive list.
    EXPECT_TRUE(as<Schema::DriveCage>(existing).GetDriveMap() == bays);
    // The new cage lacks this attribute, yet it stays. Cages merge attributes, whereas foreign and
    // paired controllers drop those the newcomer does not have.
    EXPECT_TRUE(existing->HasAttribute("EARLIER_ONLY"));
}

// A foreign controller keeps what operations kept on it privately; its drives are read anew.
TEST(OtherDeviceTypesTest, ForeignDevicesOnRediscovery)
{
    // The controller has to be placed under a parent first, because the test later fetches that
    // parent to add the equal controller beside it.
    Core::DevicePtr controller = SchemaTest::placed(foreignController("0A1F03"));
    controller->SetAttribute(Core::Attribute("EARLIER_ONLY", "1"));
    controller->SetPrivateAttribute(Core::PrivateAttribute("KEPT", Common::Any(Common::string("1"))));
    Core::DevicePtr drive = add(controller, foreignDrive("S1"));
    drive->SetAttribute(Core::Attribute("EARLIER_ONLY", "1"));
    // Drive and controller get the same public and private marks, so any difference after
    // rediscovery comes from their types.
    drive->SetPrivateAttribute(Core::PrivateAttribute("KEPT", Common::Any(Common::string("1"))));

    Core::DevicePtr root = controller->GetParent();
    // An equal device has to be added under the same parent as the first for the two to meet: the
    // controller under the root, the drive under the controller.
    root->AddChildDevice(foreignController("0A1F03"));
    controller->AddChildDevice(foreignDrive("S1"));

    EXPECT_FALSE(controller->HasAttribute("EARLIER_ONLY"));
    // Here the two types part ways. Both lose the stale public attribute, but the controller keeps
    // its private one while the drive loses it.
    EXPECT_TRUE(controller->HasPrivateAttribute("KEPT"));
    EXPECT_FALSE(drive->HasAttribute("EARLIER_ONLY"));
    EXPECT_FALSE(drive->HasPrivateAttribute("KEPT"));
    EXPECT_STREQ(drive->GetUniqueId().c_str(), "NONZQPD:S1");
    Core::DevicePtr clone = drive->Clone();
    // The identity set after construction must travel with the clone.
    EXPECT_STREQ(as<Schema::NonPellisArrayPhysicalDrive>(clone).GetIdentity().c_str(), "S1");
}

} // namespace
