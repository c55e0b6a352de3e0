/*
 * Pins the text of the unique ids that devices report, depending on where they sit in the device
 * tree. Small builders make the devices, tables of lambdas attach them to a freshly placed
 * controller or logical drive, and the id is compared as a whole string. The cases cover ids led
 * by the controlling device, by the direct parent or by the nearest logical drive, ids that stand
 * alone at root level, and devices that are in no tree. Number 0 appears in many cases because it
 * must be printed like any other number.
 */
#include "SchemaTestSupport.h"

#include "commands/LogicalDriveMap.h"
#include "commands/PhysicalDriveMap.h"
#include "schema/Array.h"
#include "schema/DiskExtent.h"
#include "schema/DriveCage.h"
#include "schema/Expander.h"
#include "schema/ExternalArrayController.h"
#include "schema/Initiator.h"
#include "schema/LogicalDrive.h"
#include "schema/MirrorGroup.h"
#include "schema/NonPellisArrayController.h"
#include "schema/NonPellisArrayPhysicalDrive.h"
#include "schema/PairedController.h"
#include "schema/ParityGroup.h"
#include "schema/Phy.h"
#include "schema/PhysicalDrive.h"
#include "schema/SEP.h"
#include "schema/RemoteVolume.h"
#include "schema/StorageEnclosure.h"
#include "schema/TapeDrive.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

#include "foundation/NumberText.h"

#include <functional>

namespace {

using SchemaTest::add;
using SchemaTest::lunTarget;

// Also sets the bit of the same number in the data drive map, so array(3) has data drive 3 and the
// array is never built without a data drive. The other drive maps stay empty.
Core::DevicePtr array(unsigned short number)
{
    PhysicalDriveMap dataDrives;
    dataDrives.SetBit(number, true);
    const PhysicalDriveMap none;
    return Core::DevicePtr(new Schema::Array(number, LogicalDriveMap(), dataDrives, none, none, none, none,
                                             Schema::Array::LogicalDriveRecordList()));
}

// Only the number differs between calls; the device record and the text stay blank, as the
// expected ids use neither.
Core::DevicePtr logicalDrive(unsigned short number)
{
    const bool inUse = false;
    return Core::DevicePtr(new Schema::LogicalDrive(number, OstrelDeviceRecord(), inUse, Common::string()));
}

// The three arguments are the parts of the cage's key, which are joined without separators: port
// 1, box 2 and name "1E" give "121E".
Core::DevicePtr cage(unsigned char port, unsigned char box, const char *name)
{
    return Core::DevicePtr(new Schema::DriveCage(port, box, Common::string(name), PhysicalDriveMap()));
}

// Where the controller sits: on its own, or inside a storage system whose id then leads the ids
// of the controller form.
struct Placement {
    const char *name;
    const char *controllerForm;
};

// Reads the placement from the expected id itself: "AC:X" puts the controller on its own, and any
// other form puts it below storage system "S". Wrapping the text in Common::string makes this a
// comparison of content and not of pointers.
Core::DevicePtr placedController(const Placement &placement)
{
    Core::DevicePtr controller = SchemaTest::arrayController("X");
    if (Common::string(placement.controllerForm) == "AC:X")
        return SchemaTest::placed(controller);
    return add(SchemaTest::placed(SchemaTest::storageSystem("S")), controller);
}

// Runs each row under both placements and puts the expected id together from the placement's form
// and the row's tail. Physical drive 5 must read "AC:X,PD:5" below a lone controller and
// "SS:S,PD:5" below one in a storage system, where the controller's own part does not appear.
TEST(UniqueIdTest, DevicesBelowAControllerCarryTheControllingDevicesId)
{
    struct Case {
        const char *name;
        std::function<Core::DevicePtr(const Core::DevicePtr &controller)> place;
        const char *tail;
    };
    // A tail holds just the device's own tag and key, with the leading comma. The two addressed
    // devices derive their keys differently: the SEP made from 1 and 3 gets 3, while the expander
    // made from 1 and 1 gets 257, which is 0x101.
    const Case cases[] = {
        {"physical drive 5",
         [](const Core::DevicePtr &c) { return add(c, new Schema::PhysicalDrive(SchemaTest::record(0), 5, 0)); },
         ",PD:5"},
        {"physical drive 0",
         [](const Core::DevicePtr &c) { return add(c, new Schema::PhysicalDrive(SchemaTest::record(0), 0, 0)); },
         ",PD:0"},
        {"SEP built from number 7", [](const Core::DevicePtr &c) { return add(c, new Schema::SEP(7)); }, ",S:7"},
        {"SEP built from an address",
         [](const Core::DevicePtr &c) { return add(c, new Schema::SEP(lunTarget(1, 3, 0x41))); }, ",S:3"},
        {"expander", [](const Core::DevicePtr &c) { return add(c, new Schema::Expander(lunTarget(1, 1, 0x42))); },
         ",E:257"},
        {"enclosure",
         [](const Core::DevicePtr &c) {
             // The two texts differ to show which one becomes the key: it is the second, "Y". The
             // number 3 does not appear in the id either.
             return add(c, new Schema::StorageEnclosure(3, Common::string("Z"), Common::string("Y"), 0));
         },
         ",SE:Y"},
        {"SEP inside an enclosure",
         [](const Core::DevicePtr &c) {
             // The enclosure between the SEP and the controller leaves no trace: the id goes
             // straight from the controlling device to ",S:4".
             Core::DevicePtr enclosure =
                 add(c, new Schema::StorageEnclosure(3, Common::string("Z"), Common::string("Y"), 0));
             return add(enclosure, new Schema::SEP(4));
         },
         ",S:4"},
        {"array 3", [](const Core::DevicePtr &c) { return add(c, array(3)); }, ",A:3"},
        {"logical drive 2 of an array", [](const Core::DevicePtr &c) { return add(add(c, array(0)), logicalDrive(2)); },
         ",LD:2"},
        {"logical drive 0", [](const Core::DevicePtr &c) { return add(add(c, array(0)), logicalDrive(0)); }, ",LD:0"},
        {"tape drive 65535", [](const Core::DevicePtr &c) { return add(c, new Schema::TapeDrive(nullptr, 65535)); },
         ",TD:65535"},
        {"a tape drive in a drive cage, which adds nothing",
         [](const Core::DevicePtr &c) {
             // Here two levels lie in between, an enclosure and a cage, and the tape drive's id
             // still follows the controlling device directly.
             Core::DevicePtr enclosure =
                 add(c, new Schema::StorageEnclosure(3, Common::string("Z"), Common::string("Y"), 0));
             return add(add(enclosure, cage(1, 2, "1E")), new Schema::TapeDrive(nullptr, 7));
         },
         ",TD:7"},
        {"drive cage on port 1, box 2, port 1E",
         [](const Core::DevicePtr &c) {
             // The cage sits inside an enclosure, yet no ",SE:Y" part appears before its own key.
             Core::DevicePtr enclosure =
                 add(c, new Schema::StorageEnclosure(3, Common::string("Z"), Common::string("Y"), 0));
             return add(enclosure, cage(1, 2, "1E"));
         },
         ",DC:121E"},
        {"drive cage without a port name", [](const Core::DevicePtr &c) { return add(c, cage(1, 12, "")); }, ",DC:112"},
        {"initiator", [](const Core::DevicePtr &c) { return add(c, new Schema::Initiator(Common::string("IQN7"))); },
         ",I:IQN7"},
        {"external controller",
         [](const Core::DevicePtr &c) {
             // The fifth byte is the only 9 among the eight, so an id of ",EAC:9" shows that the
             // key is read from that position.
             return add(c, new Schema::ExternalArrayController(SchemaTest::target(1, {7, 1, 2, 3, 9, 5, 6, 7})));
         },
         ",EAC:9"},
    };
    const Placement placements[] = {{"a controller on its own", "AC:X"}, {"a controller in a storage system", "SS:S"}};
    for (const Placement &placement : placements) {
        SCOPED_TRACE(placement.name);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            // Each row gets a new tree, so no device from an earlier row can affect the id.
            Core::DevicePtr device = c.place(placedController(placement));
            const Common::string expected = Common::string(placement.controllerForm) + c.tail;
            EXPECT_STREQ(device->GetUniqueId().c_str(), expected.c_str());
            // The id is also published as an attribute, which has to agree with the method.
            EXPECT_STREQ(device->GetAttribute(ATTR_NAME_UNIQUE_ID).c_str(), expected.c_str());
        }
    }
}

// A paired controller hangs under its own parent's id, even inside a storage system.
TEST(UniqueIdTest, APairedControllerCarriesItsParentsId)
{
    const Placement placements[] = {{"a controller on its own", "AC:X"}, {"a controller in a storage system", "SS:S"}};
    for (const Placement &placement : placements) {
        SCOPED_TRACE(placement.name);
        Core::DevicePtr paired = add(placedController(placement), new Schema::PairedController());
        // The expected text is the same for both placements, unlike for the devices in the table
        // above: the part in front is the parent's "AC:X", not the "SS:S" of the storage system
        // around it.
        EXPECT_STREQ(paired->GetUniqueId().c_str(), "AC:X,PC:0");
    }
}

// Groups hang below their logical drive, extents below the nearest logical drive, phys below
// their own parent.
TEST(UniqueIdTest, DevicesBelowTheirParentOrLogicalDrive)
{
    // Holds whole ids and not tails, as these rows all use one placement.
    struct Case {
        const char *name;
        std::function<Core::DevicePtr(const Core::DevicePtr &drive)> place;
        const char *id;
    };
    // The lambdas in the table capture this list and the zero below by reference, so both must be
    // declared before the table and outlive it.
    const Common::list<unsigned short> drives;
    const unsigned char zero = 0;
    const Case cases[] = {
        {"mirror group 0", [&](const Core::DevicePtr &d) { return add(d, new Schema::MirrorGroup(zero, drives)); },
         "AC:X,LD:2,MG:0"},
        {"parity group 0", [&](const Core::DevicePtr &d) { return add(d, new Schema::ParityGroup(zero, drives)); },
         "AC:X,LD:2,PG:0"},
        {"disk extent 1",
         [](const Core::DevicePtr &d) { return add(d, new Schema::DiskExtent(1, 2048, 4096, Common::string())); },
         "AC:X,LD:2,DE:1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The drive sits in array 0, but the array adds no part to the ids: the drive's own
        // portion is "AC:X,LD:2", and the group or extent follows it.
        Core::DevicePtr drive =
            add(add(SchemaTest::placed(SchemaTest::arrayController("X")), array(0)), logicalDrive(2));
        EXPECT_STREQ(c.place(drive)->GetUniqueId().c_str(), c.id);
    }
}

// Both phys have number 0, so only the parent's part can tell them apart. The full id of the
// parent comes first, the expander's "AC:X,E:257" or the drive's "AC:X,PD:4".
TEST(UniqueIdTest, PhysOfDifferentParentsDiffer)
{
    Core::DevicePtr controller = SchemaTest::placed(SchemaTest::arrayController("X"));
    const unsigned short zero = 0;
    Core::DevicePtr ofExpander =
        add(add(controller, new Schema::Expander(lunTarget(1, 1, 0x42))), new Schema::Phy(zero));
    Core::DevicePtr ofDrive =
        add(add(controller, new Schema::PhysicalDrive(SchemaTest::record(0), 4, 0)), new Schema::Phy(zero));
    EXPECT_STREQ(ofExpander->GetUniqueId().c_str(), "AC:X,E:257,PY:0");
    EXPECT_STREQ(ofDrive->GetUniqueId().c_str(), "AC:X,PD:4,PY:0");
}

// Root-level ids carry no controller part, so equal keys under different controllers collide;
// the forms stay, since callers keep ids.
TEST(UniqueIdTest, RootLevelIds)
{
    // A null argument leaves the attribute unset, which is how the rows get volumes with a missing
    // part. The number is given as text but stored as a 16-bit value.
    auto volume = [](const char *identifier, const char *number) {
        Core::DevicePtr made(new Schema::RemoteVolume());
        if (identifier != nullptr)
            made->SetAttribute(Core::Attribute(ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER, identifier));
        if (number != nullptr)
            made->SetAttribute(
                Core::Attribute(ATTR_NAME_VOLUME_NUMBER, Core::AttributeValue(Common::toUInt16(number))));
        return made;
    };
    Core::DevicePtr namedDrive(new Schema::NonPellisArrayPhysicalDrive(OstrelDeviceRecord()));
    // The identity is set after construction, so this drive is made ahead of the table; the last
    // row uses one whose identity was never set and expects the bare tag.
    SchemaTest::as<Schema::NonPellisArrayPhysicalDrive>(namedDrive).SetIdentity(Common::string("5000C500"));
    struct Case {
        const char *name;
        Core::DevicePtr device;
        const char *id;
    };
    // For remote volumes "RV:" is always there, even with nothing after it, while ",V:" appears
    // only when a number is set. That is why a volume with just a number reads "RV:,V:5".
    const Case cases[] = {
        {"remote volume with neither part", volume(nullptr, nullptr), "RV:"},
        {"remote volume with a number only", volume(nullptr, "5"), "RV:,V:5"},
        {"remote volume with both", volume("600508B1", "5"), "RV:600508B1,V:5"},
        {"remote volume with an identifier only", volume("600508B1", nullptr), "RV:600508B1"},
        {"controller outside the family",
         Core::DevicePtr(new Schema::NonPellisArrayController(OstrelDeviceRecord(), Common::string("0A1F03"))),
         "NONZQC:0A1F03"},
        {"drive outside the family", namedDrive, "NONZQPD:5000C500"},
        {"drive outside the family before its identity is set",
         Core::DevicePtr(new Schema::NonPellisArrayPhysicalDrive(OstrelDeviceRecord())), "NONZQPD:"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.device->GetUniqueId().c_str(), c.id);
    }
}

// With no parent there is no id to put in front, and the comma that would have joined the two
// parts stays: SEP 7 reads ",S:7".
TEST(UniqueIdTest, DevicesOutsideATreeGetTheirTagAndKeyAlone)
{
    EXPECT_STREQ(Core::DevicePtr(new Schema::SEP(7))->GetUniqueId().c_str(), ",S:7");
    EXPECT_STREQ(Core::DevicePtr(new Schema::PairedController())->GetUniqueId().c_str(), ",PC:0");
}

} // namespace
