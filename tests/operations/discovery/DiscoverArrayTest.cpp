/*
 * Runs array, logical drive and disk extent discovery against a simulated controller described in
 * JSON, and compares the device tree that results with expected text. A test attaches the
 * operations, loads a fleet and reenumerates, after which small helpers flatten the tree into one
 * string per device. Tests that care about the commands sent read the simulator's request log.
 * That log and the injected faults are state shared with the simulator, so such tests depend on
 * when the log is cleared and the fault is set, relative to the discovery they measure.
 */
#include "tests/support/DiscoveryScene.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/discovery/DiscoverArray.h"
#include "operations/discovery/DiscoverDiskExtent.h"
#include "operations/discovery/DiscoverLogicalDrive.h"

#include "core/AttributePublisher.h"
#include "core/DeviceOperationRegistry.h"
#include "module/DeviceFactory.h"
#include "schema/Array.h"
#include "schema/LogicalDrive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;

// Walks the bits upwards, so the numbers come out in ascending order whatever order the fleet gave
// them in. A map without set bits gives an empty text, which is why an array without logical
// drives reads "1 ld pd6,7".
std::string numbersOf(DriveMap &map)
{
    std::string text;
    for (uint32_t bit = 0; bit < map.BitCount(); ++bit) {
        if (map.IsSet(bit))
            text += (text.empty() ? "" : ",") + std::to_string(bit);
    }
    return text;
}

// Each array of the first controller that is not marked deleted: "number ld<logical drives>
// pd<data drives>", with " t<transient drives>" when it has any.
std::vector<std::string> arrays()
{
    std::vector<std::string> found;
    for (const Core::DevicePtr &device : devicesOfType(ATTR_VALUE_TYPE_ARRAY)) {
        auto &array = static_cast<Schema::Array &>(*device);
        std::string text = std::to_string(array.GetArrayNumber()) + " ld" + numbersOf(array.GetLogicalDrives()) +
                           " pd" + numbersOf(array.GetDataDrives());
        // The transient part is left out when empty, so that the expected texts of ordinary arrays
        // stay short.
        if (array.GetTransientDataDrives().Count() != 0)
            text += " t" + numbersOf(array.GetTransientDataDrives());
        found.push_back(text);
    }
    return found;
}

// A controller with the logical drives given as JSON objects.
std::string withLogicalDrives(const std::string &drives)
{
    // The text starts with a comma because it continues the keys of the controller's JSON object.
    // An empty argument gives an empty list, not a missing key.
    return simctl001With(R"(, "logicalDrives": [)" + drives + "]");
}

// Logical drives that share a data drive belong to one array, and arrays are numbered in the order
// in which their first logical drive appears.
TEST(DiscoverArray, MakesOneArrayOfTheLogicalDrivesWhoseDataDrivesOverlap)
{
    struct Case {
        const char *name;
        const char *drives;
        std::vector<std::string> expected;
    };
    // In the second case logical drive 2 on drives 1 and 2 overlaps both arrays. It joins array 0,
    // which grows to 0,1,2, while array 1 keeps 2,3, so drive 2 shows up in both. In the third
    // case the original drives are 0, 1, 2 and 5: 0 and 1 are still the logical drive's own, 2 is
    // carried by logical drive 1, and only 5 remains as transient.
    const Case cases[] = {
        {"two drives on the same pair",
         R"({"number": 0, "drives": [0, 1]}, {"number": 1, "drives": [2, 3]}, {"number": 2, "drives": [0, 1]})",
         {"0 ld0,2 pd0,1", "1 ld1 pd2,3"}},
        {"the first overlap wins",
         R"({"number": 0, "drives": [0, 1]}, {"number": 1, "drives": [2, 3]}, {"number": 2, "drives": [1, 2]})",
         {"0 ld0,2 pd0,1,2", "1 ld1 pd2,3"}},
        {"a transformation keeps only drives that no logical drive carries now",
         R"({"number": 0, "drives": [0, 1], "originalDrives": [0, 1, 2, 5]}, {"number": 1, "drives": [2, 3]})",
         {"0 ld0 pd0,1 t5", "1 ld1 pd2,3"}},
        {"no logical drive", "", {}},
    };
    attachArraysAndLogicalDrives();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loadFleet(withLogicalDrives(c.drives));
        reenumerate();
        EXPECT_EQ(arrays(), c.expected);
    }
}

// Numbers 0 and 2 are configured with a gap at 1, so the search has to pass over a missing logical
// drive, yet must not go on once the second one is found.
TEST(DiscoverArray, StopsAsSoonAsEveryConfiguredLogicalDriveIsFound)
{
    attachArraysAndLogicalDrives();
    loadFleet(withLogicalDrives(R"({"number": 0, "drives": [0]}, {"number": 2, "drives": [1]})"));
    reenumerate();
    int reads = 0;
    for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog())
        reads += entry.device == "ctl0" && entry.opcode == 0x50 && entry.bmicIndex <= 2;
    // Indexes 0, 1 and 2 need at least three reads. It is a lower bound because the log covers the
    // whole enumeration, where an index may be read more than once.
    EXPECT_GE(reads, 3);
    for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog())
        EXPECT_FALSE(entry.device == "ctl0" && entry.opcode == 0x50 && entry.bmicIndex > 2) << entry.bmicIndex;
}

// Each of the three commands fails in turn, and the operation must report the failure and send no
// further command after it.
TEST(DiscoverArray, AFailedCommandLeavesNoArrayAndSendsNothingMore)
{
    attachArraysAndLogicalDrives();
    for (uint8_t failing : {0x50, 0x12, 0x55}) {
        SCOPED_TRACE(int(failing));
        loadFleet(withLogicalDrives(R"({"number": 0, "drives": [0, 1], "originalDrives": [0, 1, 2]},
            {"number": 1, "drives": [2, 3]})"));
        reenumerate();
        // Two arrays before the fault is set show that the fleet itself is good, so a later
        // failure comes from the injected fault.
        ASSERT_EQ(arrays().size(), 2u);
        // Without this the log would still hold the commands of the enumeration above, and the
        // last opcode would say less about the run below.
        OstrelSim::clearRequestLog();
        failBmic("ctl0", failing);
        Core::DevicePtr controller = firstController();
        const Core::OperationReturn result = controller->Perform(controller->GetOperation(OPERATION_DISCOVER_ARRAYS));
        EXPECT_FALSE(result.IsSuccess());
        const std::vector<uint8_t> sent = bmicOpcodesTo("ctl0");
        // Calling back() on an empty vector is undefined, so the test has to stop here if nothing
        // was sent.
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back(), failing);
    }
}

// An array added to the tree by hand, without a logical drive on the controller, survives a new
// enumeration only if it is not pending and shares no data drive with a configured array.
TEST(DiscoverArray, KeepsAnArrayOnlyTheTreeKnowsUnlessItIsPendingOrOverlaps)
{
    struct Case {
        const char *name;
        std::vector<uint16_t> drives;
        bool pending;
        std::vector<std::string> expected;
    };
    // Drives 6 and 7 are free, so the first array stays, but under number 1, the next after the
    // configured array, and not the 9 it was made with. In the last case drive 1 already belongs
    // to array 0, and the overlap removes the added array.
    const Case cases[] = {
        {"an empty array on drives of its own", {6, 7}, false, {"0 ld0 pd0,1", "1 ld pd6,7"}},
        {"a pending one", {6, 7}, true, {"0 ld0 pd0,1"}},
        {"one overlapping a configured array", {1, 6}, false, {"0 ld0 pd0,1"}},
    };
    attachArraysAndLogicalDrives();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loadFleet(withLogicalDrives(R"({"number": 0, "drives": [0, 1]})"));
        // This first run creates the controller that the array is hung below. The second run,
        // after the array is added, is the one under test.
        reenumerate();
        Core::DevicePtr controller = firstController();
        PhysicalDriveMap data;
        for (uint16_t drive : c.drives)
            data.SetBit(drive, true);
        // The raw pointer is kept only to set the pending flag. Ownership passes to the DevicePtr
        // made when the array is added to the controller.
        auto *made = new Schema::Array(9, LogicalDriveMap(), data, PhysicalDriveMap(), PhysicalDriveMap(),
                                       PhysicalDriveMap(), PhysicalDriveMap(), {});
        made->SetPending(c.pending);
        controller->AddChildDevice(Core::DevicePtr(made));
        reenumerate();
        EXPECT_EQ(arrays(), c.expected);
    }
}

TEST(DiscoverArray, IsOfferedOnLocalControllersOnly)
{
    attachArraysAndLogicalDrives();
    loadFleet(withLogicalDrives(""));
    reenumerate();
    Core::DevicePtr controller = firstController();
    EXPECT_TRUE(controller->GetOperation(OPERATION_DISCOVER_ARRAYS)->GetFilter()->Evaluate(controller).IsAvailable());
    // Turns the same controller into a remote one, so that the location alone accounts for the
    // changed answer.
    Core::AttributePublisher::Publish(*controller, Core::Attribute(ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_REMOTE));
    const Core::FilterReturn remote =
        controller->GetOperation(OPERATION_DISCOVER_ARRAYS)->GetFilter()->Evaluate(controller);
    EXPECT_FALSE(remote.IsAvailable());
    EXPECT_STREQ(remote.GetAttribute(ATTR_NAME_UNAVAILABLE_REASON).c_str(),
                 ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
}

// One text per logical drive: unique id, whether the system uses it, and access name, with
// "(absent)" for an attribute the drive lacks.
std::vector<std::string> logicalDrives()
{
    std::vector<std::string> found;
    for (const Core::DevicePtr &drive : devicesOfType(ATTR_VALUE_TYPE_LOGICAL_DRIVE))
        found.push_back(std::string(drive->GetUniqueId().c_str()) + " " +
                        attributeOrAbsent(drive, ATTR_NAME_DRIVE_IN_USE_BY_OS) + " " +
                        attributeOrAbsent(drive, ATTR_NAME_DRIVE_ACCESS_NAME));
    return found;
}

TEST(DiscoverLogicalDrive, MakesTheLibrarysDrivesOfEachArray)
{
    attachArraysAndLogicalDrives();
    loadFleet(withLogicalDrives(R"({"number": 0, "label": "System", "inUse": true, "drives": [0, 1]},
        {"number": 1, "label": "Data", "drives": [2, 3]}, {"number": 2, "drives": [0, 1]})"));
    reenumerate();
    // The order follows the arrays, not the drive numbers: array 0 holds logical drives 0 and 2,
    // array 1 holds 1. The label of the fleet comes back as the access name, and a drive without a
    // label has none.
    EXPECT_EQ(logicalDrives(),
              (std::vector<std::string>{"AC:SIMCTL001,LD:0 ATTR_VALUE_DRIVE_IN_USE_BY_OS_TRUE System",
                                        "AC:SIMCTL001,LD:2 ATTR_VALUE_DRIVE_IN_USE_BY_OS_FALSE (absent)",
                                        "AC:SIMCTL001,LD:1 ATTR_VALUE_DRIVE_IN_USE_BY_OS_FALSE Data"}));
}

// Changes the record kept in the array and discovers again from the array alone. The changed name
// must appear and the library must not be asked to enumerate.
TEST(DiscoverLogicalDrive, UsesTheStoredRecordsWhenTheArrayItselfIsVisited)
{
    attachArraysAndLogicalDrives();
    loadFleet(withLogicalDrives(R"({"number": 0, "label": "System", "drives": [0, 1]})"));
    reenumerate();
    Core::DevicePtr array = *devicesOfType(ATTR_VALUE_TYPE_ARRAY).begin();
    // Taken by reference, since the change below has to reach the array's own records and not a
    // copy.
    auto &records = static_cast<Schema::Array &>(*array).GetLogicalDriveRecords();
    ASSERT_EQ(records.size(), 1u);
    records.begin()->accessName = "Stored";
    OstrelSim::clearRequestLog();
    array->Perform(array->GetOperation(OPERATION_DISCOVER_LOGICAL_DRIVES));
    EXPECT_EQ(logicalDrives(),
              (std::vector<std::string>{"AC:SIMCTL001,LD:0 ATTR_VALUE_DRIVE_IN_USE_BY_OS_FALSE Stored"}));
    for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog())
        EXPECT_NE(entry.function, OstrelSim::Function::EnumObject);
}

std::vector<std::string> extents()
{
    std::vector<std::string> found;
    for (const Core::DevicePtr &extent : devicesOfType(ATTR_VALUE_TYPE_DISK_EXTENT))
        found.push_back(std::string(extent->GetUniqueId().c_str()) + " " +
                        attribute(extent, ATTR_NAME_DISK_EXTENT_OFFSET) + " " +
                        attribute(extent, ATTR_NAME_DISK_EXTENT_SIZE) + " " +
                        attributeOrAbsent(extent, ATTR_NAME_DISK_EXTENT_MOUNT_POINT));
    return found;
}

// The fleet gives offsets and sizes in bytes, and the attributes count blocks of 512. Offset 512
// becomes 1, size 700 is rounded down to 1, and 1048576 becomes 2048.
TEST(DiscoverDiskExtent, MakesTheExtentsOfALogicalDriveInBlocks)
{
    attachArraysAndLogicalDrives();
    loadFleet(withLogicalDrives(R"({"number": 0, "drives": [0, 1], "extents": [
        {"number": 1, "offset": 512, "size": 700, "mountPoint": "D:\\"}, {"number": 2, "offset": 1048576,
         "size": 1048576}]})"));
    reenumerate();
    EXPECT_EQ(extents(), (std::vector<std::string>{"AC:SIMCTL001,LD:0,DE:1 1 1 D:\\",
                                                   "AC:SIMCTL001,LD:0,DE:2 2048 2048 (absent)"}));
}

TEST(DiscoverDiskExtent, AnEnumerationThatNeverEndsStopsAfterItsBound)
{
    attachArraysAndLogicalDrives();
    loadFleet(withLogicalDrives(R"({"number": 0, "drives": [0, 1]})"));
    reenumerate();
    // Set only after the enumeration, so the logical drive exists by the time each extent
    // enumeration starts to answer with this status.
    OstrelSim::Fault fault;
    fault.match.function = OstrelSim::Function::EnumObject;
    fault.match.code = 0x8008;
    fault.libraryStatus = 0x80000004;
    fault.times = OstrelSim::kAlways;
    OstrelSim::injectFault(fault);
    OstrelSim::clearRequestLog();
    Core::DevicePtr drive = *devicesOfType(ATTR_VALUE_TYPE_LOGICAL_DRIVE).begin();
    const Core::OperationReturn result = drive->Perform(drive->GetOperation(OPERATION_DISCOVER_DISK_EXTENTS));
    EXPECT_TRUE(result.IsSuccess());
    std::size_t enumerations = 0;
    for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog())
        enumerations += entry.function == OstrelSim::Function::EnumObject && entry.code == 0x8008;
    // An exact count shows that the bound is reached and that no index is asked for twice.
    // Reaching it still counts as success.
    EXPECT_EQ(enumerations, Operations::DiscoverDiskExtent::kMostIndexes);
}

} // namespace
