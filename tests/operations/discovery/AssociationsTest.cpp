/*
 * Checks the operations that record associations between storage devices, and the filters that
 * decide whether such an operation is offered. The fixture cases build a small device tree by
 * hand, then either perform operations on chosen devices and compare the unique ids found under a
 * named association, or apply an operation's filter without performing it. Looking at both ends of
 * a link shows whether it is kept one way or both ways. The final case discovers its tree from a
 * simulated library instead, so there the discovery operations have to run before the association
 * is made.
 */
#include "tests/support/DiscoveryScene.h"

#include "operations/common/AssociationVocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/discovery/AssociationArrayControllerHostBusAdapter.h"
#include "operations/discovery/AssociationArrayControllerLogicalDrive.h"
#include "operations/discovery/AssociationArrayControllerPhysicalDrive.h"
#include "operations/discovery/AssociationArrayPhysicalDrive.h"
#include "operations/discovery/AssociationLogicalDriveInitiator.h"
#include "operations/discovery/AssociationMirrorGroupPhysicalDrive.h"
#include "operations/discovery/AssociationParityGroupPhysicalDrive.h"
#include "operations/discovery/AssociationPhysicalDrivePhysicalDrive.h"
#include "operations/discovery/AssociationStorageSystemInitiator.h"
#include "operations/discovery/AssociationStorageSystemPhysicalDrive.h"
#include "operations/discovery/DiscoverArray.h"
#include "operations/discovery/DiscoverLogicalDrive.h"
#include "operations/discovery/ReadStorageSystemInfo.h"

#include "core/DeviceAssociation.h"
#include "foundation/Map.h"
#include "schema/Array.h"
#include "schema/ArrayController.h"
#include "schema/HostBusAdapter.h"
#include "schema/Initiator.h"
#include "schema/LogicalDrive.h"
#include "schema/MirrorGroup.h"
#include "schema/ModRoot.h"
#include "schema/ParityGroup.h"
#include "schema/PhysicalDrive.h"
#include "schema/StorageSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;
using Core::DevicePtr;

// Unscoped on purpose of use: a role converts implicitly to the number that the PhysicalDrive
// constructor takes, so the values matter and not just the names.
enum DriveRole { DATA = 0, SPARE = 1, UNASSIGNED = 2 };

// A tree built by hand: one storage system, reached on two paths, with two controllers, a
// logical drive count and the devices each test adds below it, beside two adapters of this server.
class Associations : public ::testing::Test {
protected:
    Associations() : root((new Schema::ModRoot())->GetSharedThis())
    {
        // The records below tie controllers to adapters. Handle 1 belongs to adapter1 and to the
        // record named CTL1, and handle 2 to adapter2 and CTL2. The controllers get empty records
        // of their own, so their serial number is what leads to a path.
        adapter1 = adapter(1, "5001438000000001");
        adapter2 = adapter(2, "5001438000000002");
        OstrelDeviceRecord first;
        first.localHandle = handle(1);
        first.preferred = 1;
        first.name = "CTL1";
        system = add(root, new Schema::StorageSystem(first, 32, 128, "BOX1", "QEV2410s", ATTR_VALUE_BUS_TYPE_FIBRE));
        // Copying the first record keeps every other field equal, including preferred, so the two
        // paths differ just in handle and name.
        OstrelDeviceRecord second = first;
        second.localHandle = handle(2);
        second.name = "CTL2";
        box().AddDeviceRecord(second);
        // The count is plain text on the box and does not follow the logical drives a test really
        // adds. Filters that want a configured group see 2 unless a test changes it.
        system->SetAttribute(Core::Attribute(ATTR_NAME_LOGICAL_DRIVE_COUNT, "2"));
        controller1 = controller("CTL1");
        controller2 = controller("CTL2");
    }

    // A made-up address that may be compared but not dereferenced. The offset puts it above 32
    // bits: handle(1) is 0x10000000001, and cutting it to 32 bits would leave 1, which no longer
    // equals the original. It needs a 64-bit uintptr_t.
    static void *handle(uintptr_t n) { return reinterpret_cast<void *>((uintptr_t{1} << 40) + n); }
    // Takes over a freshly allocated child: the raw pointer is wrapped here, and callers go on
    // with the returned handle.
    static DevicePtr add(const DevicePtr &parent, Core::Device *child)
    {
        DevicePtr placed(child);
        parent->AddChildDevice(placed);
        return placed;
    }
    DevicePtr adapter(uintptr_t n, const char *port)
    {
        auto *made = new Schema::HostBusAdapter(handle(n));
        made->SetAttribute(Core::Attribute(ATTR_NAME_WWN_PORT, port));
        return add(root, made);
    }
    // The cast is unchecked. It holds because the constructor assigns a StorageSystem to system
    // before the first call, and it gives access to members that DevicePtr does not offer, such as
    // AddDeviceRecord and AddNumberedName.
    Schema::StorageSystem &box() { return static_cast<Schema::StorageSystem &>(*system); }
    DevicePtr controller(const char *serial)
    {
        DevicePtr made = add(system, new Schema::ArrayController(OstrelDeviceRecord(), 0, 32, 128, serial));
        made->SetAttribute(Core::Attribute(ATTR_NAME_CONTROLLER_SERIAL_NUMBER, serial));
        return made;
    }
    // Places the drive directly below the box, even when an array or group uses it. Membership
    // comes from the maps and lists that name its number, not from its place in the tree.
    DevicePtr drive(unsigned short number, DriveRole role)
    {
        return add(system, new Schema::PhysicalDrive(OstrelDeviceRecord(), number, role));
    }
    DevicePtr logicalDrive(const DevicePtr &parent, unsigned short number)
    {
        return add(parent, new Schema::LogicalDrive(number, OstrelDeviceRecord(), false, ""));
    }
    // Hands the new operation to a smart pointer and runs it. EXPECT is used, so a failed
    // operation is reported and the test still goes on to its own comparisons.
    static void perform(const DevicePtr &device, Core::DeviceOperation *operation)
    {
        EXPECT_TRUE(device->Perform(Core::DeviceOperationPtr(operation)).IsSuccess());
    }

    // GoogleTest builds a new fixture for each TEST_F, so attributes changed and devices added in
    // one test do not reach another. Within one test they do persist, which matters to the tests
    // that loop over cases.
    DevicePtr root;
    DevicePtr adapter1;
    DevicePtr adapter2;
    DevicePtr system;
    DevicePtr controller1;
    DevicePtr controller2;
};

// The unique ids of the members of the device's association, in order; empty when it has none.
std::vector<std::string> members(const DevicePtr &device, const char *name)
{
    std::vector<std::string> ids;
    Core::DeviceAssociationPtr association = device->GetAssociation(name);
    // A missing association and one without members give the same empty result, so an emptiness
    // check in a test cannot tell them apart.
    if (association.get() == nullptr)
        return ids;
    // The ids are not sorted, so comparing the result with a list of several ids also checks their
    // order.
    for (auto it = association->BeginDevices(); it != association->EndDevices(); ++it)
        ids.push_back((*it)->GetUniqueId().c_str());
    return ids;
}

std::string id(const DevicePtr &device)
{
    return device->GetUniqueId().c_str();
}

TEST_F(Associations, AControllerOfABoxIsLinkedWithTheAdapterOfItsOwnPathBothWays)
{
    // The operation is performed on the controllers alone, so the links found on the adapters must
    // have been written from the controller's side. Running it for both shows that neither picks
    // up the other's adapter, as each expected list holds exactly one id.
    perform(controller1, new Operations::AssociationArrayControllerHostBusAdapter());
    perform(controller2, new Operations::AssociationArrayControllerHostBusAdapter());

    EXPECT_EQ(members(controller1, ASSOCIATION_INTERCONNECT_PATH), std::vector<std::string>{id(adapter1)});
    EXPECT_EQ(members(controller2, ASSOCIATION_INTERCONNECT_PATH), std::vector<std::string>{id(adapter2)});
    EXPECT_EQ(members(adapter1, ASSOCIATION_INTERCONNECT_PATH), std::vector<std::string>{id(controller1)});
    EXPECT_EQ(members(adapter2, ASSOCIATION_INTERCONNECT_PATH), std::vector<std::string>{id(controller2)});
}

TEST_F(Associations, OnlyControllersThatAreNotLocalOfferTheInterconnectPath)
{
    struct Case {
        const char *name;
        const char *location;
        bool available;
    };
    const Case cases[] = {
        {"no location", nullptr, true},
        {"remote", ATTR_VALUE_LOCATION_REMOTE, true},
        {"local", ATTR_VALUE_LOCATION_LOCAL, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one controller, so the value left by the previous turn is removed first.
        // A null location then leaves the attribute absent.
        controller1->RemoveAttribute(ATTR_NAME_LOCATION);
        if (c.location != nullptr)
            controller1->SetAttribute(Core::Attribute(ATTR_NAME_LOCATION, c.location));
        // The temporary operation lives until the end of this statement, which covers both
        // GetFilter and Apply. The answer is held by value and can be read afterwards.
        const Core::FilterReturn answer =
            Operations::AssociationArrayControllerHostBusAdapter().GetFilter()->Apply(controller1);
        EXPECT_EQ(answer.IsAvailable(), c.available);
        if (!c.available)
            EXPECT_STREQ(answer.GetAttribute(ATTR_NAME_UNAVAILABLE_REASON).c_str(),
                         ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
    }
}

TEST_F(Associations, AnUnassignedDriveIsLinkedOneWayFromTheBoxAndEachOfItsControllers)
{
    const DevicePtr unassigned = drive(3, UNASSIGNED);
    // A control: if the role were ignored, this drive's id would appear as a second member in the
    // exact comparisons below.
    const DevicePtr data = drive(4, DATA);

    perform(system, new Operations::AssociationStorageSystemPhysicalDrive());
    perform(controller1, new Operations::AssociationArrayControllerPhysicalDrive());
    perform(controller2, new Operations::AssociationArrayControllerPhysicalDrive());

    for (const DevicePtr &owner : {system, controller1, controller2})
        EXPECT_EQ(members(owner, ASSOCIATION_UNASSIGNED_PHYSICAL_DRIVE), std::vector<std::string>{id(unassigned)});
    EXPECT_TRUE(members(unassigned, ASSOCIATION_UNASSIGNED_PHYSICAL_DRIVE).empty());
}

TEST_F(Associations, ADriveInTwoMapsOfAnArrayGetsBothAssociationsBothWays)
{
    // The maps have room for number 300, which does not fit in a byte. Cut to 8 bits it would
    // become 44, and the drive would not be found.
    PhysicalDriveMap data(512);
    // Bits 0 and 300 are data and bits 300 and 7 are spares, so drive 300 is the one in both maps.
    data.SetBit(0, true).SetBit(300, true);
    PhysicalDriveMap spares(512);
    spares.SetBit(300, true).SetBit(7, true);
    PhysicalDriveMap none(512);
    // Of the five drive maps just the first and the third have bits set. The expectations read
    // them back as the data and the spare association, so swapping arguments here changes the
    // meaning of the test.
    const DevicePtr array =
        add(system, new Schema::Array(0, LogicalDriveMap(box()), data, none, spares, none, none, {}));
    const DevicePtr drive0 = drive(0, DATA);
    const DevicePtr drive300 = drive(300, DATA);
    const DevicePtr drive7 = drive(7, SPARE);
    const DevicePtr outside = drive(9, UNASSIGNED);

    perform(array, new Operations::AssociationArrayPhysicalDrive());

    EXPECT_EQ(members(array, ASSOCIATION_DATA_DRIVE), (std::vector<std::string>{id(drive0), id(drive300)}));
    // The expected order is 300 before 7, the order in which the drives were added to the box and
    // not that of their numbers. Drive 300 is listed although it was created with the role DATA:
    // the map decides, not the role.
    EXPECT_EQ(members(array, ASSOCIATION_SPARE_DRIVE), (std::vector<std::string>{id(drive300), id(drive7)}));
    EXPECT_TRUE(members(array, ASSOCIATION_TRANSIENT_DATA_DRIVE).empty());
    EXPECT_EQ(members(drive300, ASSOCIATION_DATA_DRIVE), std::vector<std::string>{id(array)});
    EXPECT_EQ(members(drive300, ASSOCIATION_SPARE_DRIVE), std::vector<std::string>{id(array)});
    EXPECT_TRUE(members(outside, ASSOCIATION_DATA_DRIVE).empty());
}

TEST_F(Associations, AGroupLinksTheDrivesOfItsListOneWay)
{
    // No drive is entered in this array's maps by the test; the array serves as parent of the
    // volume, and the lists given to the groups name the drives.
    const DevicePtr array =
        add(system, new Schema::Array(0, LogicalDriveMap(box()), PhysicalDriveMap(box()), PhysicalDriveMap(box()),
                                      PhysicalDriveMap(box()), PhysicalDriveMap(box()), PhysicalDriveMap(box()), {}));
    const DevicePtr volume = logicalDrive(array, 0);
    Common::list<unsigned short> mirrored;
    mirrored.push_back(1);
    // Another number beyond a byte: cut to 8 bits, 260 would become 4, and no drive here has that
    // number.
    mirrored.push_back(260);
    Common::list<unsigned short> parity;
    parity.push_back(2);
    const DevicePtr mirror = add(volume, new Schema::MirrorGroup(0, mirrored));
    const DevicePtr parityGroup = add(volume, new Schema::ParityGroup(0, parity));
    // The drives are created after the groups that name them, and they hang below the box while
    // the groups hang below the volume. The numbers must therefore be matched to devices when the
    // operation is performed, across branches of the tree.
    const DevicePtr drive1 = drive(1, DATA);
    const DevicePtr drive2 = drive(2, DATA);
    const DevicePtr drive260 = drive(260, DATA);

    perform(mirror, new Operations::AssociationMirrorGroupPhysicalDrive());
    perform(parityGroup, new Operations::AssociationParityGroupPhysicalDrive());

    EXPECT_EQ(members(mirror, ASSOCIATION_DATA_DRIVE), (std::vector<std::string>{id(drive1), id(drive260)}));
    EXPECT_EQ(members(parityGroup, ASSOCIATION_DATA_DRIVE), std::vector<std::string>{id(drive2)});
    EXPECT_TRUE(members(drive1, ASSOCIATION_DATA_DRIVE).empty());
}

TEST_F(Associations, InitiatorsAreLinkedFromTheBoxForEveryDriveAndFromTheDrivesTheyAreGranted)
{
    const DevicePtr array =
        add(system, new Schema::Array(0, LogicalDriveMap(box()), PhysicalDriveMap(box()), PhysicalDriveMap(box()),
                                      PhysicalDriveMap(box()), PhysicalDriveMap(box()), PhysicalDriveMap(box()), {}));
    const DevicePtr drive0 = logicalDrive(array, 0);
    const DevicePtr drive1 = logicalDrive(array, 1);
    const DevicePtr everywhere = add(system, new Schema::Initiator("5001438000000A0A"));
    const DevicePtr onlyDrive1 = add(system, new Schema::Initiator("5001438000000B0B"));
    const DevicePtr nowhere = add(system, new Schema::Initiator("5001438000000C0C"));
    // The number says what a name is granted. 65535 stands for every logical drive and is expected
    // on the box; 1 is logical drive 1; 2 matches no logical drive in this scene, so that
    // initiator must end up in none of the lists.
    box().AddNumberedName({65535, "5001438000000A0A"});
    box().AddNumberedName({1, "5001438000000B0B"});
    box().AddNumberedName({2, "5001438000000C0C"});

    perform(system, new Operations::AssociationStorageSystemInitiator());
    perform(drive0, new Operations::AssociationLogicalDriveInitiator());
    perform(drive1, new Operations::AssociationLogicalDriveInitiator());

    EXPECT_EQ(members(system, ASSOCIATION_INITIATOR_WITH_ACCESS), std::vector<std::string>{id(everywhere)});
    // The grant for every drive is recorded once, on the box, and not repeated on the single
    // drives. That is why drive0 has no initiator and drive1 lists just the one granted to it by
    // number.
    EXPECT_TRUE(members(drive0, ASSOCIATION_INITIATOR_WITH_ACCESS).empty());
    EXPECT_EQ(members(drive1, ASSOCIATION_INITIATOR_WITH_ACCESS), std::vector<std::string>{id(onlyDrive1)});
    EXPECT_TRUE(members(onlyDrive1, ASSOCIATION_INITIATOR_WITH_ACCESS).empty());
    EXPECT_TRUE(members(nowhere, ASSOCIATION_INITIATOR_WITH_ACCESS).empty());
}

TEST_F(Associations, APreferredPathNeedsAGroupWithLogicalDrives)
{
    struct Case {
        const char *name;
        const char *count;
        bool available;
    };
    // A count that is absent or cannot be read as a number is refused with the same reason as a
    // count of zero.
    const Case cases[] = {
        {"two logical drives", "2", true},
        {"none", "0", false},
        {"no count", nullptr, false},
        {"a count that is no number", "many", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture has already set a count of 2, so without this removal the case with no count
        // would still see a configured group.
        system->RemoveAttribute(ATTR_NAME_LOGICAL_DRIVE_COUNT);
        if (c.count != nullptr)
            system->SetAttribute(Core::Attribute(ATTR_NAME_LOGICAL_DRIVE_COUNT, c.count));
        // The filter is applied to the controller, while the count it depends on sits on the box
        // above it.
        const Core::FilterReturn answer =
            Operations::AssociationArrayControllerLogicalDrive().GetFilter()->Apply(controller1);
        EXPECT_EQ(answer.IsAvailable(), c.available);
        if (!c.available)
            EXPECT_STREQ(answer.GetAttribute(ATTR_NAME_UNAVAILABLE_REASON).c_str(),
                         ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_NOT_CONFIGURED);
    }
}

// A spare that has taken over, as the logical drives' private maps record it.
TEST_F(Associations, ASpareIsPairedWithExactlyTheDrivesItReplaces)
{
    const DevicePtr array =
        add(system, new Schema::Array(0, LogicalDriveMap(box()), PhysicalDriveMap(box()), PhysicalDriveMap(box()),
                                      PhysicalDriveMap(box()), PhysicalDriveMap(box()), PhysicalDriveMap(box()), {}));
    const DevicePtr volume0 = logicalDrive(array, 0);
    const DevicePtr volume1 = logicalDrive(array, 1);
    // The key is the spare and the value the drive it stands in for: spare 300 replaces drive 260.
    // The map's type matters, because a value of another type is not read as a map.
    Common::map<unsigned short, unsigned short> replaced;
    replaced[300] = 260;
    volume1->SetPrivateAttribute(Core::PrivateAttribute(ATTR_NAME_ACTIVE_SPARE_FOR_LIST, Common::Any(replaced)));
    // A map of another type counts as empty.
    volume0->SetPrivateAttribute(Core::PrivateAttribute(ATTR_NAME_ACTIVE_SPARE_FOR_LIST, Common::Any(260)));
    const DevicePtr spare300 = drive(300, SPARE);
    // This spare has no entry in either volume's value. Performing the operation on it must still
    // succeed and simply leave no link.
    const DevicePtr spare301 = drive(301, SPARE);
    const DevicePtr data260 = drive(260, DATA);
    const DevicePtr data5 = drive(5, DATA);

    perform(spare300, new Operations::AssociationPhysicalDrivePhysicalDrive());
    perform(spare301, new Operations::AssociationPhysicalDrivePhysicalDrive());

    // The pairing comes from volume1 alone, so the unusable value on volume0 must not stop the
    // search or spoil its result. Both ends are checked because this link is kept both ways.
    EXPECT_EQ(members(spare300, ASSOCIATION_ACTIVE_SPARE), std::vector<std::string>{id(data260)});
    EXPECT_EQ(members(data260, ASSOCIATION_ACTIVE_SPARE), std::vector<std::string>{id(spare300)});
    EXPECT_TRUE(members(spare301, ASSOCIATION_ACTIVE_SPARE).empty());
    EXPECT_TRUE(members(data5, ASSOCIATION_ACTIVE_SPARE).empty());
}

TEST_F(Associations, OnlySparesOfAConfiguredGroupOfferTheActiveSpareLink)
{
    // A null reason means the filter must accept the drive; otherwise it must refuse with exactly
    // this reason.
    struct Case {
        const char *name;
        DriveRole role;
        const char *count;
        const char *reason;
    };
    const Case cases[] = {
        {"a spare", SPARE, "2", nullptr},
        {"a data drive", DATA, "2", ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE},
        {"an unassigned drive", UNASSIGNED, "2", ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE},
        {"a spare of an unconfigured group", SPARE, "0", ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_NOT_CONFIGURED},
    };
    unsigned short number = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        system->SetAttribute(Core::Attribute(ATTR_NAME_LOGICAL_DRIVE_COUNT, c.count));
        // The role is fixed at construction, so each case needs a drive of its own. The counter
        // gives them the numbers 0 to 3, since drives of earlier turns stay below the box.
        const DevicePtr candidate = drive(number++, c.role);
        const Core::FilterReturn answer =
            Operations::AssociationPhysicalDrivePhysicalDrive().GetFilter()->Apply(candidate);
        EXPECT_EQ(answer.IsAvailable(), c.reason == nullptr);
        if (c.reason != nullptr)
            EXPECT_STREQ(answer.GetAttribute(ATTR_NAME_UNAVAILABLE_REASON).c_str(), c.reason);
    }
}

// Two controllers of one box, read through the simulated library: the box's redundancy mode, its
// ownership map and each controller's slot and role decide which logical drives each links.
TEST(PreferredPath, FollowsTheRedundancyModeOfTheBox)
{
    // The redundancy texts are JSON objects pasted unquoted into the scene. The two lists hold
    // logical drive numbers in the order in which the controller is expected to link them.
    struct Case {
        const char *name;
        const char *redundancy1;
        const char *redundancy2;
        std::vector<unsigned short> linkedBy1;
        std::vector<unsigned short> linkedBy2;
    };
    // In the first case both controllers report the same ownership list, [1]. The one with
    // slotFlags 1 links the listed drive 1, and the one with slotFlags 0 links the remaining drive
    // 0. In the second, the controller with status 4 links both drives and the one with status 0
    // links none. Without redundancy each links both.
    const Case cases[] = {
        {"asymmetrical active-active, drive 1 owned by slot 1",
         R"({"supportedModes": 8, "mode": 8, "slotFlags": 0, "lunOwnership": [1]})",
         R"({"supportedModes": 8, "mode": 8, "slotFlags": 1, "lunOwnership": [1]})",
         {0},
         {1}},
        {"active-standby",
         R"({"supportedModes": 1, "mode": 1, "status": 4})",
         R"({"supportedModes": 1, "mode": 1, "status": 0})",
         {0, 1},
         {}},
        {"no redundancy", R"({"mode": 0})", R"({"mode": 0})", {0, 1}, {0, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both paths report the same logical drives, as they lead to one box. The fragment closes
        // its own array but not the device object around it, which the text below does.
        const std::string drives =
            R"("logicalDrives": [{"number": 0, "blocks": 1000, "drives": [0, 1], "faultTolerance": 2},
            {"number": 1, "blocks": 1000, "drives": [2, 3], "faultTolerance": 2}])";
        // The two remote devices share a chassis serial number and differ in serial number, which
        // makes them two controllers of one box. The explicit std::string is needed because a
        // literal and a const char pointer cannot be joined with a plus sign.
        DevicePtr system = discoverStorageSystem(R"({"hostBusAdapters": [{"name": "hba0", "remoteDevices": [
            {"name": "box0", "productId": "QEV2410s", "chassisSerialNumber": "BOX1", "serialNumber": "CTL1",
             "firmwareRevision": "0300", "redundancy": )" +
                                                 std::string(c.redundancy1) + ", " + drives + R"(},
            {"name": "box1", "productId": "QEV2410s", "chassisSerialNumber": "BOX1", "serialNumber": "CTL2",
             "firmwareRevision": "0300", "redundancy": )" +
                                                 c.redundancy2 + ", " + drives + "}]}]}");
        ASSERT_NE(system.get(), nullptr);
        // The order matters: arrays must exist before devicesOfType can return them, and logical
        // drives are discovered on each array. The association can link only logical drives that
        // are already in the tree.
        system->Perform(Core::DeviceOperationPtr(new Operations::ReadStorageSystemInfo()));
        system->Perform(Core::DeviceOperationPtr(new Operations::DiscoverArray()));
        for (const DevicePtr &array : devicesOfType(ATTR_VALUE_TYPE_ARRAY))
            array->Perform(Core::DeviceOperationPtr(new Operations::DiscoverLogicalDrive()));
        const DevicePtr first =
            deviceWith(ATTR_VALUE_TYPE_ARRAY_CONTROLLER, ATTR_NAME_CONTROLLER_SERIAL_NUMBER, "CTL1");
        const DevicePtr second =
            deviceWith(ATTR_VALUE_TYPE_ARRAY_CONTROLLER, ATTR_NAME_CONTROLLER_SERIAL_NUMBER, "CTL2");
        ASSERT_TRUE(first.get() != nullptr && second.get() != nullptr);
        // Both controllers are linked before either is checked, so a drive used by both already
        // carries its full set of links when the reverse direction is read.
        for (const DevicePtr &controller : {first, second})
            controller->Perform(Core::DeviceOperationPtr(new Operations::AssociationArrayControllerLogicalDrive()));

        for (const auto &[controller, expected] : {std::pair{first, c.linkedBy1}, std::pair{second, c.linkedBy2}}) {
            std::vector<unsigned short> linked;
            for (const std::string &member : members(controller, ASSOCIATION_PREFERRED_PATH)) {
                // The association yields unique ids while the cases are written in drive numbers,
                // so each id is turned back into its device to read the number.
                const DevicePtr drive = deviceWith(ATTR_VALUE_TYPE_LOGICAL_DRIVE, ATTR_NAME_UNIQUE_ID, member);
                linked.push_back(static_cast<unsigned short>(std::stoi(attribute(drive, ATTR_NAME_DRIVE_NUMBER))));
                // The reverse list is searched and not compared whole, because without redundancy
                // a drive is linked with both controllers.
                const std::vector<std::string> back = members(drive, ASSOCIATION_PREFERRED_PATH);
                EXPECT_NE(std::find(back.begin(), back.end(), id(controller)), back.end());
            }
            // An empty expected list is checked here too: for the standby controller the inner
            // loop does not run, and linked stays empty.
            EXPECT_EQ(linked, expected);
        }
    }
}

} // namespace
