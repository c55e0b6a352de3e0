/*
 * Checks where discovery hangs physical drives, which role it gives them, and how it describes the
 * cages they sit in. A test loads a simulated fleet, re-enumerates it with the attached operations
 * and reads the resulting tree; many then run one operation again on a device already found, with
 * chosen commands refused. Drive discovery visits controllers and cages alike, and both need the
 * boxes' bus parameters to decide whose a drive is. Much of the code therefore counts, refuses or
 * lists reads of opcode 0x65. Operations must be attached before the fleet is enumerated, and
 * faults set after the state they are to disturb exists.
 */
#include "tests/support/DiscoveryScene.h"
#include "tests/support/FaultSweep.h"

#include "operations/common/DriveVocabulary.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/discovery/DiscoverDriveCage.h"
#include "operations/discovery/DiscoverPhysicalDrive.h"
#include "operations/discovery/DiscoverStorageEnclosure.h"
#include "operations/discovery/SchemaHooks.h"

#include "core/DeviceOperationRegistry.h"
#include "schema/Array.h"
#include "schema/DriveCage.h"
#include "schema/PhysicalDrive.h"
#include "schema/StorageEnclosure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;

// The text that attributeOrAbsent gives for an attribute the device does not have, so that a
// missing value can stand in the tables of expected values.
constexpr const char *absent = "(absent)";

// Enclosure discovery on controllers, cage discovery on enclosures and drive discovery on
// controllers and cages, after controller discovery.
void attachDriveDiscovery()
{
    attachDiscovery();
    Operations::InstallSchemaHooks();
    Core::registerTypeRegistry(ATTR_VALUE_TYPE_STORAGE_ENCLOSURE,
                               DeviceOperationRegistry<Schema::StorageEnclosure>::GetOperationList());
    Core::registerTypeRegistry(ATTR_VALUE_TYPE_DRIVE_CAGE,
                               DeviceOperationRegistry<Schema::DriveCage>::GetOperationList());
    Core::registerTypeRegistry(ATTR_VALUE_TYPE_PHYSICAL_DRIVE,
                               DeviceOperationRegistry<Schema::PhysicalDrive>::GetOperationList());
    Core::registerOperationCreator(ATTR_VALUE_TYPE_ARRAY_CONTROLLER,
                                   new DeviceOperationCreator<Operations::DiscoverStorageEnclosure>());
    Core::registerOperationCreator(ATTR_VALUE_TYPE_STORAGE_ENCLOSURE,
                                   new DeviceOperationCreator<Operations::DiscoverDriveCage>());
    // The same operation serves two types: visiting a controller it places the drives that no cage
    // holds, visiting a cage those of its map. Without the second registration caged drives would
    // be missing from the tree.
    Core::registerOperationCreator(ATTR_VALUE_TYPE_ARRAY_CONTROLLER,
                                   new DeviceOperationCreator<Operations::DiscoverPhysicalDrive>());
    Core::registerOperationCreator(ATTR_VALUE_TYPE_DRIVE_CAGE,
                                   new DeviceOperationCreator<Operations::DiscoverPhysicalDrive>());
    Core::attachOperation(ATTR_VALUE_TYPE_ARRAY_CONTROLLER, OPERATION_DISCOVER_STORAGE_ENCLOSURES);
    Core::attachOperation(ATTR_VALUE_TYPE_STORAGE_ENCLOSURE, OPERATION_DISCOVER_DRIVE_CAGES);
    Core::attachOperation(ATTR_VALUE_TYPE_ARRAY_CONTROLLER, OPERATION_DISCOVER_PHYSICAL_DRIVES);
    Core::attachOperation(ATTR_VALUE_TYPE_DRIVE_CAGE, OPERATION_DISCOVER_PHYSICAL_DRIVES);
}

// Each physical drive as "<number> under <parent type>", sorted.
std::vector<std::string> placements()
{
    std::vector<std::string> found;
    for (const Core::DevicePtr &drive : devicesOfType(ATTR_VALUE_TYPE_PHYSICAL_DRIVE)) {
        const std::string parent = attribute(drive->GetParent(), ATTR_NAME_TYPE);
        found.push_back(attribute(drive, ATTR_NAME_DEVICE_NUMBER) + " under " + parent);
    }
    // The order is that of text, not of numbers, so "10 under" would come before "2 under".
    // Expected lists have to be written in this order.
    std::sort(found.begin(), found.end());
    return found;
}

std::string drive(unsigned number, const std::string &more = "")
{
    // The extra keys follow the number directly, so they have to begin with a comma.
    return R"({"number": )" + std::to_string(number) + more + "}";
}

TEST(DiscoverPhysicalDrive, HangsADriveUnderItsCageExactlyWhenTheCageMapHasIt)
{
    struct Case {
        const char *name;
        std::string controllerKeys;
        std::vector<std::string> expected;
    };
    // On SAS a drive belongs to a cage by its box index: drives 0 and 1 name box 0, drive 2 names
    // none and stays with the controller. On the parallel bus the number decides: with 32 drives
    // per bus, drive 33 is position 1 of bus 1, where the cage is, and drive 3 is on bus 0.
    const Case cases[] = {
        {"a SAS box with bays",
         R"(, "enclosures": [{"boxIndex": 0, "bays": 8, "serialNumber": "E0"}],
            "physicalDrives": [)" +
             drive(0, R"(, "boxIndex": 0)") + ", " + drive(1, R"(, "boxIndex": 0)") + ", " + drive(2) + "]",
         {"0 under " + std::string(ATTR_VALUE_TYPE_DRIVE_CAGE), "1 under " + std::string(ATTR_VALUE_TYPE_DRIVE_CAGE),
          "2 under " + std::string(ATTR_VALUE_TYPE_ARRAY_CONTROLLER)}},
        {"no enclosure",
         R"(, "physicalDrives": [)" + drive(0) + ", " + drive(1) + "]",
         {"0 under " + std::string(ATTR_VALUE_TYPE_ARRAY_CONTROLLER),
          "1 under " + std::string(ATTR_VALUE_TYPE_ARRAY_CONTROLLER)}},
        {"a parallel-bus controller with a cage box on bus 1",
         R"(, "sas": false, "protocolChipCount": 2, "drivesPerBus": 32,
            "enclosures": [{"boxIndex": 1, "selector": 0, "vendorId": "QUARN", "productId": "KERRIN  x7x", "serialNumber": "E1"}],
            "physicalDrives": [)" +
             drive(3) + ", " + drive(33) + "]",
         {"3 under " + std::string(ATTR_VALUE_TYPE_ARRAY_CONTROLLER),
          "33 under " + std::string(ATTR_VALUE_TYPE_DRIVE_CAGE)}},
    };
    attachDriveDiscovery();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loadFleet(simctl001With(c.controllerKeys));
        reenumerate();
        EXPECT_EQ(placements(), c.expected);
        for (const Core::DevicePtr &found : devicesOfType(ATTR_VALUE_TYPE_PHYSICAL_DRIVE)) {
            // The id is built from the controller and the drive number alone. A drive under a cage
            // has the same form of id as one directly under the controller, so the parent cannot
            // be told from it.
            EXPECT_EQ(attribute(found, ATTR_NAME_UNIQUE_ID), attribute(firstController(), ATTR_NAME_UNIQUE_ID) +
                                                                 ",PD:" + attribute(found, ATTR_NAME_DEVICE_NUMBER));
            // The cast to a reference throws if the device is of another class, which fails the
            // test as well.
            EXPECT_NE(dynamic_cast<Schema::PhysicalDrive &>(*found).ConcreteSCSIDevice::getHandle(), nullptr);
        }
    }
}

// Box 0 with bays holds drives 0 and 1; drive 2 hangs on the controller.
std::string boxedFleet()
{
    return simctl001With(R"(, "enclosures": [{"boxIndex": 0, "bays": 8, "serialNumber": "E0"}],
        "physicalDrives": [)" + drive(0, R"(, "boxIndex": 0)") + ", " + drive(1, R"(, "boxIndex": 0)") + ", " +
                         drive(2) + "]");
}

std::size_t busParameterReadsOfCtl0()
{
    // Counts over the whole request log. To count the reads of a single visit, clear the log just
    // before it.
    std::size_t reads = 0;
    for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog())
        reads += entry.device == "ctl0" && entry.opcode == 0x65 ? 1 : 0;
    return reads;
}

// A box that the controller cannot read keeps its drives out of the controller's place: whichever
// read of the box's bus parameters is refused, each drive is found once, where a whole discovery
// places it, or not at all.
TEST(DiscoverPhysicalDrive, PlacesEachDriveOnceWhicheverBoxReadIsRefused)
{
    attachDriveDiscovery();
    loadFleet(boxedFleet());
    reenumerate();
    // The undisturbed run gives both the allowed placements and the number of reads to sweep over.
    const std::vector<std::string> whole = placements();
    const std::size_t reads = busParameterReadsOfCtl0();
    // Fewer reads would leave the sweep below empty or limited to the first one, and it would then
    // prove little.
    ASSERT_GE(reads, 2u);
    for (std::size_t refused = 0; refused < reads; ++refused) {
        SCOPED_TRACE("refused read " + std::to_string(refused));
        loadFleet(boxedFleet());
        // Faults are used up in the order they were set: this one lets the first reads through
        // unharmed, then the refusal below takes the next. With refused at 2, reads 0 and 1 pass,
        // read 2 is refused and the later ones are answered normally.
        OstrelSim::Fault pass;
        pass.match.device = "ctl0";
        pass.match.code = 0x65;
        pass.times = static_cast<uint32_t>(refused);
        // For the first read there is nothing to let through, so the refusal stands alone.
        if (refused > 0)
            OstrelSim::injectFault(pass);
        // Sense key 5 is ILLEGAL REQUEST, and the last argument limits the refusal to one read.
        failBmic("ctl0", 0x65, {5, 0x24, 0}, 1);
        reenumerate();
        std::map<std::string, int> ids;
        for (const Core::DevicePtr &found : devicesOfType(ATTR_VALUE_TYPE_PHYSICAL_DRIVE))
            ++ids[attribute(found, ATTR_NAME_UNIQUE_ID)];
        for (const auto &[id, count] : ids)
            EXPECT_EQ(count, 1) << id;
        // A drive may be missing, but a placement that the whole run did not have is an error.
        // Drive 0 moved from its cage to the controller would read as "0 under" another type and
        // not be found in the list.
        for (const std::string &placed : placements())
            EXPECT_NE(std::count(whole.begin(), whole.end(), placed), 0) << placed;
    }
}

// The controller's own drives cannot be told from those of a box it could not read: its visit
// places none of them and answers failure, as a failed logical-drive read does.
TEST(DiscoverPhysicalDrive, AControllerThatCannotReadABoxPlacesNoDriveAndSaysSo)
{
    attachDriveDiscovery();
    loadFleet(boxedFleet());
    reenumerate();
    Core::DevicePtr controller = firstController();
    // The controller already has its children from the re-enumeration, drive 2 among them. Equal
    // lists therefore show both that nothing was added and that a failed visit does not take away
    // what was there.
    const std::vector<std::string> before = childIds(controller);
    // One ILLEGAL REQUEST is enough to fail the visit of this SAS controller. On a parallel bus
    // the same answer only marks an empty position, which is why the next test uses other errors.
    failBmic("ctl0", 0x65, {5, 0x24, 0}, 1);
    const Core::OperationReturn result =
        controller->Perform(Core::DeviceOperationPtr(new Operations::DiscoverPhysicalDrive()));
    EXPECT_FALSE(result.IsSuccess());
    EXPECT_EQ(childIds(controller), before);
}

// A parallel-bus controller with a cage box on bus 1: drive 3 is the controller's own, drive 33 the
// cage's.
const std::string kParallelBusKeys = R"(, "sas": false, "protocolChipCount": 2, "drivesPerBus": 32,
    "enclosures": [{"boxIndex": 1, "selector": 0, "vendorId": "QUARN", "productId": "KERRIN  x7x", "serialNumber": "E1"}])";

// On a parallel bus a box position that answers ILLEGAL REQUEST is empty; one that fails otherwise
// may hold a cage, whose drives would read as the controller's own: whichever position fails, and
// however, the controller's visit places none of its drives and answers failure.
TEST(DiscoverPhysicalDrive, AParallelBusControllerThatCannotReadABoxPositionPlacesNoDriveAndSaysSo)
{
    attachDriveDiscovery();
    loadFleet(simctl001With(kParallelBusKeys + R"(, "physicalDrives": [)" + drive(3) + ", " + drive(33) + "]"));
    reenumerate();
    Core::DevicePtr controller = firstController();
    const std::vector<std::string> before = childIds(controller);
    // The reads of the re-enumeration are dropped so that the count below is that of one
    // controller visit, the same visit the loop repeats.
    OstrelSim::clearRequestLog();
    ASSERT_TRUE(controller->Perform(Core::DeviceOperationPtr(new Operations::DiscoverPhysicalDrive())).IsSuccess());
    const std::size_t reads = busParameterReadsOfCtl0();
    // Four reads for a single box: positions without a box are read too, and the sweep covers them
    // along with the occupied one.
    ASSERT_EQ(reads, 4u);
    const sweep::RequestKey boxRead{"ctl0", OSTREL_CONTROL_BMIC, 0x65};
    for (std::size_t refused = 0; refused < reads; ++refused) {
        // A hardware error, or no answer at all: neither says that the position is empty.
        for (const auto kind : {sweep::FaultKind::LibraryError, sweep::FaultKind::CheckCondition}) {
            SCOPED_TRACE("box position " + std::to_string(refused) + ", " + sweep::kindName(kind));
            // The index counts matching requests from 0, so 0 to 3 hit the four reads of a visit
            // one after the other.
            sweep::injectAt(boxRead, static_cast<uint32_t>(refused), kind);
            const Core::OperationReturn result =
                controller->Perform(Core::DeviceOperationPtr(new Operations::DiscoverPhysicalDrive()));
            // Faults are cleared before the checks so that one left unused cannot reach the visit
            // of the next round.
            OstrelSim::clearFaults();
            EXPECT_FALSE(result.IsSuccess());
            EXPECT_EQ(childIds(controller), before);
        }
    }
}

TEST(DiscoverPhysicalDrive, GivesEachDriveItsRole)
{
    struct Expected {
        const char *driveType;
        const char *activeSpare;
        bool transient;
    };
    // Drive 1 is listed both as data and as spare of logical drive 0, and data wins. Drive 2 is
    // among the original drives but no longer among the current ones: it still counts as data and
    // is marked transient. Drive 3 is in no list. Drive 5 has taken over as active spare, while
    // drive 6 is a spare of logical drive 1 that is not active. An active-spare value exists on
    // spares alone.
    const std::map<std::string, Expected> expected = {
        {"0", {ATTR_VALUE_DRIVE_TYPE_DATA, absent, false}},
        {"1", {ATTR_VALUE_DRIVE_TYPE_DATA, absent, false}},
        {"2", {ATTR_VALUE_DRIVE_TYPE_DATA, absent, true}},
        {"3", {ATTR_VALUE_DRIVE_TYPE_UNASSIGNED, absent, false}},
        {"5", {ATTR_VALUE_DRIVE_TYPE_SPARE, ATTR_VALUE_IS_ACTIVE_SPARE_TRUE, false}},
        {"6", {ATTR_VALUE_DRIVE_TYPE_SPARE, ATTR_VALUE_IS_ACTIVE_SPARE_FALSE, false}},
    };
    attachDriveDiscovery();
    loadFleet(simctl001With(R"(, "logicalDrives": [
        {"number": 0, "drives": [0, 1], "spares": [1, 5], "activeSpares": [5], "originalDrives": [0, 1, 2]},
        {"number": 1, "drives": [4], "spares": [6], "originalDrives": [4]}],
        "physicalDrives": [{"number": 0}, {"number": 1}, {"number": 2}, {"number": 3}, {"number": 4}, {"number": 5},
                           {"number": 6}])"));
    reenumerate();
    for (const auto &[number, role] : expected) {
        SCOPED_TRACE(number);
        Core::DevicePtr found = deviceWith(ATTR_VALUE_TYPE_PHYSICAL_DRIVE, ATTR_NAME_DEVICE_NUMBER, number);
        ASSERT_NE(found.get(), nullptr);
        EXPECT_EQ(attribute(found, ATTR_NAME_DRIVE_TYPE), role.driveType);
        EXPECT_EQ(attributeOrAbsent(found, ATTR_NAME_IS_ACTIVE_SPARE), role.activeSpare);
        EXPECT_EQ(found->HasPrivateAttributeValue(ATTR_NAME_TRANSIENT_DATA_DRIVE, ATTR_VALUE_TRANSIENT_DATA_DRIVE_TRUE),
                  role.transient);
    }
}

TEST(DiscoverPhysicalDrive, TakesTheDrivesOfArraysOnlyTheTreeKnowsUnlessPending)
{
    struct Case {
        const char *name;
        bool pending;
        const char *dataDriveType;
        const char *spareDriveType;
    };
    const Case cases[] = {
        {"an array made by a write", false, ATTR_VALUE_DRIVE_TYPE_DATA, ATTR_VALUE_DRIVE_TYPE_SPARE},
        {"a pending one", true, ATTR_VALUE_DRIVE_TYPE_UNASSIGNED, ATTR_VALUE_DRIVE_TYPE_UNASSIGNED},
    };
    // Drive discovery is deliberately left out of the attached operations: the re-enumeration then
    // finds no drives, and the first visit happens below, after the array has been put into the
    // tree.
    Operations::InstallSchemaHooks();
    attachDiscovery();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loadFleet(simctl001With(R"(, "physicalDrives": [{"number": 6}, {"number": 7}])"));
        reenumerate();
        Core::DevicePtr controller = firstController();
        PhysicalDriveMap data;
        // The bit position is the drive number, so this array has drive 6 for data and drive 7 as
        // spare. The simulated controller reports no logical drive, so these roles can come from
        // the tree alone.
        data.SetBit(6, true);
        PhysicalDriveMap spares;
        spares.SetBit(7, true);
        auto *array = new Schema::Array(0, LogicalDriveMap(), data, PhysicalDriveMap(), spares, PhysicalDriveMap(),
                                        PhysicalDriveMap(), {});
        // The pending flag has to be set before the visit that reads it. A pending array claims no
        // drives, so both come out unassigned.
        array->SetPending(c.pending);
        controller->AddChildDevice(Core::DevicePtr(array));
        ASSERT_TRUE(controller->Perform(Core::DeviceOperationPtr(new Operations::DiscoverPhysicalDrive())).IsSuccess());
        const std::map<std::string, std::string> expected = {{"6", c.dataDriveType}, {"7", c.spareDriveType}};
        for (const auto &[number, driveType] : expected) {
            Core::DevicePtr drive = deviceWith(ATTR_VALUE_TYPE_PHYSICAL_DRIVE, ATTR_NAME_DEVICE_NUMBER, number);
            ASSERT_NE(drive.get(), nullptr) << number;
            EXPECT_EQ(attribute(drive, ATTR_NAME_DRIVE_TYPE), driveType) << number;
        }
    }
}

TEST(DiscoverPhysicalDrive, AFailedLogicalDriveCommandLeavesTheVisitWithoutDrives)
{
    attachDriveDiscovery();
    for (uint8_t failing : {0x11, 0x50, 0x12}) {
        // Without the cast the uint8_t would be printed as a character.
        SCOPED_TRACE(int(failing));
        loadFleet(simctl001With(R"(, "logicalDrives": [{"number": 0, "drives": [0]}],
            "physicalDrives": [{"number": 0}, {"number": 1}])"));
        reenumerate();
        Core::DevicePtr controller = firstController();
        // Both drives are already children from the re-enumeration, so an unchanged count means
        // that the failed visit kept them and added none.
        const std::size_t before = childIds(controller).size();
        failBmic("ctl0", failing);
        const Core::OperationReturn result =
            controller->Perform(Core::DeviceOperationPtr(new Operations::DiscoverPhysicalDrive()));
        EXPECT_FALSE(result.IsSuccess());
        EXPECT_EQ(childIds(controller).size(), before);
    }
}

TEST(DiscoverPhysicalDrive, ProbesNoMoreBoxesThanTheControllerCountsAndNeverIndex255)
{
    attachDriveDiscovery();
    // The controller counts two boxes, at indexes 0 and 3. The search goes past the empty indexes
    // 1 and 2 and ends at 3, where the second box answers.
    loadFleet(
        simctl001With(R"(, "enclosures": [{"boxIndex": 0, "serialNumber": "E0"}, {"boxIndex": 3, "serialNumber": "E3"}],
        "physicalDrives": [{"number": 0, "boxIndex": 3}])"));
    reenumerate();
    Core::DevicePtr controller = firstController();
    OstrelSim::clearRequestLog();
    controller->Perform(Core::DeviceOperationPtr(new Operations::DiscoverPhysicalDrive()));
    std::vector<uint32_t> probed;
    for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog()) {
        if (entry.device == "ctl0" && entry.opcode == 0x65)
            probed.push_back(entry.parameter);
    }
    EXPECT_EQ(probed, (std::vector<uint32_t>{0, 1, 2, 3}));
    // With each read refused the count of two is never reached, so the search runs to its upper
    // end: indexes 0 to 254, which makes 255 probes.
    failBmic("ctl0", 0x65);
    OstrelSim::clearRequestLog();
    controller->Perform(Core::DeviceOperationPtr(new Operations::DiscoverPhysicalDrive()));
    uint32_t highest = 0;
    int probes = 0;
    for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog()) {
        if (entry.device == "ctl0" && entry.opcode == 0x65) {
            highest = std::max(highest, entry.parameter);
            ++probes;
        }
    }
    // The number of probes and the highest index are checked together: the first shows that the
    // search did not give up early, the second that it stopped before 255.
    EXPECT_EQ(probes, 255);
    EXPECT_EQ(highest, 254u);
}

TEST(DiscoverDriveCage, DescribesTheCageOfEachConnection)
{
    struct Case {
        const char *name;
        std::string controllerKeys;
        std::string bays;
        std::string duplex;
    };
    // On a parallel bus the product id describes the cage: its twelfth character gives the bays, C
    // for 12 and 7 for 7, and a blank gives none; an ending DT means the top half, DB the bottom
    // half. On SAS the box reports its bays itself, and the same DT ending gives no duplex
    // location.
    const Case cases[] = {
        {"SAS: the box's own bay count", R"(, "enclosures": [{"boxIndex": 0, "bays": 12, "vendorId": "QUARN",
            "productId": "KERRIN  xxxCxxDT", "serialNumber": "E0"}])",
         "12", absent},
        {"parallel: 12 bays, top half", R"(, "sas": false, "enclosures": [{"boxIndex": 0, "vendorId": "QUARN",
            "productId": "KERRIN  xxxCxxDT", "serialNumber": "E0"}])",
         "12", ATTR_VALUE_DUPLEX_LOCATION_TOP},
        {"parallel: 7 bays, simplex", R"(, "sas": false, "enclosures": [{"boxIndex": 0, "vendorId": "QUARN",
            "productId": "KERRIN  xxx7", "serialNumber": "E0"}])",
         "7", absent},
        {"parallel: a blank gives no bay count", R"(, "sas": false, "enclosures": [{"boxIndex": 0, "vendorId": "QUARN",
            "productId": "KERRIN  xxx xxDB", "serialNumber": "E0"}])",
         absent, ATTR_VALUE_DUPLEX_LOCATION_BOTTOM},
    };
    attachDriveDiscovery();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loadFleet(simctl001With(c.controllerKeys));
        reenumerate();
        const Core::DeviceList cages = devicesOfType(ATTR_VALUE_TYPE_DRIVE_CAGE);
        ASSERT_EQ(cages.size(), 1u);
        const Core::DevicePtr &cage = *cages.begin();
        EXPECT_EQ(attributeOrAbsent(cage, ATTR_NAME_DRIVE_BAYS), c.bays);
        EXPECT_EQ(attributeOrAbsent(cage, ATTR_NAME_DUPLEX_LOCATION), c.duplex);
        // The vendor id keeps the blanks that fill its field of eight characters.
        EXPECT_EQ(attribute(cage, ATTR_NAME_VENDOR_ID), "QUARN   ");
        EXPECT_EQ(attribute(cage, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_OK);
    }
}

TEST(DiscoverDriveCage, GivesAnEnclosureOneCagePerAnsweringConnection)
{
    attachDriveDiscovery();
    // A parallel-bus controller knows an enclosure by its serial number alone, wherever it answers.
    const std::string twoConnections = R"(, "sas": false, "protocolChipCount": 2, "enclosures": [
        {"boxIndex": 0, "vendorId": "QUARN", "productId": "KERRIN  xxx7", "serialNumber": "E0"},
        {"boxIndex": 1, "vendorId": "QUARN", "productId": "KERRIN  xxx7", "serialNumber": "E0"}])";
    loadFleet(simctl001With(twoConnections));
    reenumerate();
    const Core::DeviceList enclosures = devicesOfType(ATTR_VALUE_TYPE_STORAGE_ENCLOSURE);
    ASSERT_EQ(enclosures.size(), 1u);
    const std::vector<std::string> ids = childIds(*enclosures.begin());
    ASSERT_EQ(ids.size(), 2u);
    // The two cages need different ids, as they share the enclosure and the product.
    EXPECT_NE(ids[0], ids[1]);

    Core::DevicePtr enclosure = *enclosures.begin();
    // Now no connection answers. Unlike drive discovery on a controller, cage discovery takes this
    // as nothing to add: it succeeds and leaves the two known cages in place.
    failBmic("ctl0", 0x65);
    const Core::OperationReturn result =
        enclosure->Perform(Core::DeviceOperationPtr(new Operations::DiscoverDriveCage()));
    EXPECT_TRUE(result.IsSuccess());
    EXPECT_EQ(childIds(enclosure).size(), 2u);
}

} // namespace
