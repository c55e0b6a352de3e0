#include "tests/operations/configuration/ArrayCreationScene.h"
#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/operations/configuration/LogicalDriveFleet.h"
#include "tests/support/DiscoveryScene.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/common/Vocabulary.h"
#include "operations/configuration/AutoConfigurationVocabulary.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/configuration/FilterConfigureUnassignedPhysicalDrive.h"
#include "operations/configuration/MinimumDriveCount.h"
#include "operations/configuration/UnassignedDrivePass.h"
#include "operations/configuration/Vocabulary.h"
#include "operations/configuration/WriteAutoConfigureStorage.h"
#include "operations/configuration/WriteConfigureUnassignedPhysicalDrive.h"
#include "operations/discovery/DiscoverSEP.h"

#include "core/DeviceOperationCreator.h"
#include "core/OperationRegistration.h"
#include "core/Vocabulary.h"
#include "platform/ostrel/include/ostrel_sim.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;
using namespace ConfigurationScene;
using ArrayCreationScene::arrayDrives;
using ArrayCreationScene::Drive;
using ArrayCreationScene::drivesOfType;
using ArrayCreationScene::equalDrives;

class ConfigureUnassignedDrives : public ArrayCreationScene::Test {
protected:
    // Equal drives 0 to count - 1, and with the spare, array 0 of drive 8 whose spare is drive 9.
    void discoverEqualDrives(int count, bool existingSpare)
    {
        std::vector<Drive> drives = equalDrives(count);
        std::string logicalDrives;
        if (existingSpare) {
            drives.push_back({8, "SAS", 1000000});
            drives.push_back({9, "SAS", 1000000});
            logicalDrives = LogicalDriveFleet::logicalDrive(0, "[8]", 0, 0, 1, R"(, "spares": [9])");
        }
        discover(drives, logicalDrives);
    }

    // Six equal drives and an enclosure processor behind ctl0, each found as the module's discovery
    // finds it: the processor list is a SCSI read of the controller, so a failure of it refuses no
    // BMIC read.
    void discoverDrivesAndProcessor()
    {
        discover(equalDrives(6), "", R"(, "seps": [{"number": 200, "productId": "Qev26"}])");
        Core::registerOperationCreator(ATTR_VALUE_TYPE_ARRAY_CONTROLLER,
                                       new DeviceOperationCreator<Operations::DiscoverSEP>());
        Core::attachOperation(ATTR_VALUE_TYPE_ARRAY_CONTROLLER, OPERATION_DISCOVER_SEPS);
        reenumerate();
    }

    Core::OperationReturn configure(const char *raid, const char *assignSpare = nullptr)
    {
        std::vector<std::pair<const char *, std::string>> arguments;
        if (raid != nullptr)
            arguments.emplace_back(ATTR_NAME_RAID, raid);
        if (assignSpare != nullptr)
            arguments.emplace_back(ATTR_NAME_ASSIGN_SPARE, assignSpare);
        return perform(controller_, new Operations::WriteConfigureUnassignedPhysicalDrive(), arguments);
    }
};

std::vector<std::string> configurationsSet()
{
    std::vector<std::string> sent;
    for (const std::string &entry : LogicalDriveFleet::logicalDriveCommands())
        if (entry.rfind(std::to_string(LogicalDriveFleet::kSetConfiguration) + ":", 0) == 0)
            sent.push_back(entry);
    return sent;
}

const std::string kSpareChoice =
    " [ATTR_NAME_ASSIGN_SPARE: ATTR_VALUE_ASSIGN_SPARE_TRUE* ATTR_VALUE_ASSIGN_SPARE_FALSE]";

// The largest run of equal neighbours after both sorts decides the levels: with the exchange sort
// the drives met as SAS 1, SAS 3, SAS 3, SATA 1, SAS 2 (in millions of blocks) end as SAS 1, SAS
// 3, SAS 2, SAS 3, SATA 1, whose runs are all single drives.
TEST_F(ConfigureUnassignedDrives, OffersTheLevelsTheLargestGroupOfEqualDrivesCanForm)
{
    struct Case {
        const char *name;
        std::vector<Drive> drives;
        const char *raid;
        std::string offered;
    };
    const Case cases[] = {
        {"equal neighbours exchanged",
         {{0, "SAS", 1000000}, {1, "SAS", 3000000}, {2, "SAS", 3000000}, {3, "SATA", 1000000}, {4, "SAS", 2000000}},
         "{}",
         "ATTR_NAME_RAID: ATTR_VALUE_RAID_0*"},
        {"two drives", equalDrives(2), "{}", "ATTR_NAME_RAID: ATTR_VALUE_RAID_0 ATTR_VALUE_RAID_1*"},
        {"three drives without RAID 5", equalDrives(3), R"({"raid5": false})",
         "ATTR_NAME_RAID: ATTR_VALUE_RAID_0 ATTR_VALUE_RAID_1*" + kSpareChoice},
        {"four drives", equalDrives(4), "{}",
         "ATTR_NAME_RAID: ATTR_VALUE_RAID_0 ATTR_VALUE_RAID_1" + kSpareChoice +
             " ATTR_VALUE_RAID_10 ATTR_VALUE_RAID_5*" + kSpareChoice},
        {"four drives without RAID 5", equalDrives(4), R"({"raid5": false})",
         "ATTR_NAME_RAID: ATTR_VALUE_RAID_0 ATTR_VALUE_RAID_1" + kSpareChoice + " ATTR_VALUE_RAID_10*"},
        {"five drives with dual parity", equalDrives(5), R"({"raid6": true})",
         "ATTR_NAME_RAID: ATTR_VALUE_RAID_0 ATTR_VALUE_RAID_1" + kSpareChoice + " ATTR_VALUE_RAID_10" + kSpareChoice +
             " ATTR_VALUE_RAID_5" + kSpareChoice + " ATTR_VALUE_RAID_6*" + kSpareChoice},
        {"no unassigned drive", {}, "{}", "ATTR_NAME_RAID:"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        discover(c.drives, "", R"(, "raid": )" + std::string(c.raid));
        EXPECT_EQ(ArrayCreationScene::described(
                      Operations::WriteConfigureUnassignedPhysicalDrive().GetCapability(controller_)),
                  c.offered);
    }
}

TEST_F(ConfigureUnassignedDrives, IsOfferedWhereAnArrayCanBeCreatedAndNeverOnARemoteDevice)
{
    discover(equalDrives(2));
    Operations::FilterConfigureUnassignedPhysicalDrive filter;
    EXPECT_EQ(reasonOf(filter.Apply(controller_)), "available");
    set(controller_, ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_REMOTE);
    EXPECT_EQ(reasonOf(filter.Apply(controller_)), ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
    set(controller_, ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_LOCAL);
    EXPECT_EQ(reasonOf(filter.Apply(controller_)), "available");

    discover({{4, "SAS", 1000000}}, LogicalDriveFleet::logicalDrive(0, "[4]", 0, 0));
    EXPECT_EQ(reasonOf(filter.Apply(controller_)),
              ATTR_VALUE_UNAVAILABLE_REASON_UNASSIGNED_DRIVES_FOR_CREATION_NOT_AVAILABLE);
}

TEST_F(ConfigureUnassignedDrives, KnowsTheFewestDrivesOfEachLevel)
{
    struct Case {
        const char *raid;
        int drives;
    };
    const Case cases[] = {
        {ATTR_VALUE_RAID_0, 1},
        {ATTR_VALUE_RAID_1, 2},
        {ATTR_VALUE_RAID_10, 4},
        {ATTR_VALUE_RAID_1E, 3},
        {ATTR_VALUE_RAID_5, 3},
        {ATTR_VALUE_RAID_50, 6},
        {ATTR_VALUE_RAID_51, 6},
        {ATTR_VALUE_RAID_6, 4},
        {ATTR_VALUE_RAID_60, 8},
        {ATTR_VALUE_RAID_61, 8},
        {ATTR_VALUE_RAID_4, 1},
        {"", 1},
        {"Any", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.raid);
        EXPECT_EQ(Operations::MinimumDriveCount(c.raid), c.drives);
    }
}

// The split of a group of equal unassigned drives 0 to n - 1 into data drives and spares.
TEST_F(ConfigureUnassignedDrives, SplitsAGroupIntoDataAndSparesAndTrimsItToTheLevel)
{
    struct Case {
        const char *name;
        int drives;
        const char *raid;
        const char *assignSpare;
        bool existingSpare;
        std::string data;
        std::string spares;
    };
    const char *yes = ATTR_VALUE_ASSIGN_SPARE_TRUE;
    const char *no = ATTR_VALUE_ASSIGN_SPARE_FALSE;
    const Case cases[] = {
        {"twenty for RAID 5: the first is the spare, fifteen of the rest", 20, ATTR_VALUE_RAID_5, yes, false,
         "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15", "0"},
        {"four for RAID 5 with a spare present", 4, ATTR_VALUE_RAID_5, yes, true, "0 1 2 3", "9"},
        {"four for RAID 5", 4, ATTR_VALUE_RAID_5, yes, false, "1 2 3", "0"},
        {"three for RAID 5: none to spare", 3, ATTR_VALUE_RAID_5, yes, false, "0 1 2", ""},
        {"two never get a spare", 2, ATTR_VALUE_RAID_1, yes, true, "0 1", ""},
        {"RAID 0 never gets a spare", 4, ATTR_VALUE_RAID_0, yes, true, "0 1 2 3", ""},
        {"spares not asked for", 4, ATTR_VALUE_RAID_5, no, true, "0 1 2 3", ""},
        {"an unknown answer asks for none", 4, ATTR_VALUE_RAID_5, "yes", true, "0 1 2 3", ""},
        {"six for RAID 1", 6, ATTR_VALUE_RAID_1, no, false, "0 1", ""},
        {"five for RAID 10", 5, ATTR_VALUE_RAID_10, no, false, "0 1 2 3", ""},
        {"four for RAID 1E", 4, ATTR_VALUE_RAID_1E, no, false, "0 1 2", ""},
        {"five for RAID 1E", 5, ATTR_VALUE_RAID_1E, no, false, "0 1 2 3 4", ""},
        {"no level", 5, "", yes, false, "1 2 3 4", "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        discoverEqualDrives(c.drives, c.existingSpare);
        Operations::DriveGroup group;
        for (int number = 0; number < c.drives; ++number)
            group.push_back(
                deviceWith(ATTR_VALUE_TYPE_PHYSICAL_DRIVE, ATTR_NAME_DEVICE_NUMBER, std::to_string(number)));
        Operations::DriveGroup data;
        Operations::DriveGroup spares;
        Operations::SplitDataAndSpareDrives(controller_, group, c.raid, c.assignSpare, data, spares);
        const auto numbers = [](const Operations::DriveGroup &list) {
            std::string text;
            for (const Core::DevicePtr &drive : list)
                text += (text.empty() ? "" : " ") + attribute(drive, ATTR_NAME_DEVICE_NUMBER);
            return text;
        };
        EXPECT_EQ(numbers(data), c.data);
        EXPECT_EQ(numbers(spares), c.spares);
    }
}

// Each pass forms one array and the controller is reenumerated before the next; nothing is sent,
// since the arrays stay planned until a logical drive is created on them. The sort by size
// exchanges equal drives, so a group of equal drives comes in falling drive numbers and the
// lowest numbers are the ones left over.
TEST_F(ConfigureUnassignedDrives, FormsOneArrayPerPassUntilNoDriveIsLeft)
{
    struct Case {
        const char *name;
        std::vector<Drive> drives;
        const char *raid;
        std::vector<std::string> arrays;
        const char *lastArray;
    };
    const Case cases[] = {
        {"six for RAID 1", equalDrives(6), ATTR_VALUE_RAID_1, {"4 5", "2 3", "0 1"}, "2"},
        {"five for RAID 10: the fifth alone", equalDrives(5), ATTR_VALUE_RAID_10, {"1 2 3 4", "0"}, "1"},
        {"three for RAID 1: the third alone", equalDrives(3), ATTR_VALUE_RAID_1, {"1 2", "0"}, "1"},
        {"no level: all equal drives at once", equalDrives(4), nullptr, {"0 1 2 3"}, "0"},
        {"largest first, SATA before SAS",
         {{0, "SAS", 1000000}, {1, "SAS", 2000000}, {2, "SATA", 1000000}, {3, "SAS", 2000000}, {4, "SAS", 1000000}},
         ATTR_VALUE_RAID_1,
         {"2", "1 3", "0 4"},
         "2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        discover(c.drives);

        const Core::OperationReturn result = configure(c.raid);

        EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        EXPECT_EQ(text(result, ATTR_NAME_ARRAY_NUMBER), c.lastArray);
        EXPECT_EQ(arrayDrives(), c.arrays);
        EXPECT_EQ(drivesOfType(ATTR_VALUE_DRIVE_TYPE_UNASSIGNED), "");
        EXPECT_TRUE(configurationsSet().empty());
    }
}

// A drive that no interface of array creation takes keeps array creation offered; the run ends
// once a pass finds nothing it can use, with the arrays made so far.
TEST_F(ConfigureUnassignedDrives, EndsWhenOnlyADriveOfNoListedInterfaceIsLeft)
{
    discover({{0, "SAS", 1000000}, {1, "SAS", 1000000}, {2, "9", 1000000}});
    ASSERT_EQ(attribute(deviceWith(ATTR_VALUE_TYPE_PHYSICAL_DRIVE, ATTR_NAME_DEVICE_NUMBER, "2"), ATTR_NAME_INTERFACE),
              ATTR_VALUE_INTERFACE_UNKNOWN);

    const Core::OperationReturn result = configure(ATTR_VALUE_RAID_1);

    EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    EXPECT_EQ(text(result, ATTR_NAME_ARRAY_NUMBER), "0");
    EXPECT_EQ(arrayDrives(), std::vector<std::string>{"0 1"});
    EXPECT_EQ(drivesOfType(ATTR_VALUE_DRIVE_TYPE_UNASSIGNED), "2");
    EXPECT_TRUE(controller_->HasOperation(OPERATION_WRITE_CREATE_ARRAY));

    // With only that drive, no pass runs at all.
    discover({{2, "9", 1000000}});
    const Core::OperationReturn nothing = configure(ATTR_VALUE_RAID_1);
    EXPECT_EQ(text(nothing, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    EXPECT_TRUE(arrayDrives().empty());
}

} // namespace

namespace {

// A pass that asks for a spare shares a matching spare the controller has, or else gives up the
// first drive of its group (after the sort, the highest-numbered) when the level can spare one.
TEST_F(ConfigureUnassignedDrives, GivesTheNewArraysTheirSpares)
{
    struct Case {
        const char *name;
        int drives;
        bool existingSpare;
        const char *raid;
        std::vector<std::string> arrays;
        std::vector<std::string> spares;
        std::string spareDrives;
    };
    const Case cases[] = {
        {"twenty for RAID 5: one spare shared by both arrays",
         20,
         false,
         ATTR_VALUE_RAID_5,
         {"4 5 6 7 8 9 10 11 12 13 14 15 16 17 18", "0 1 2 3"},
         {"19", "19"},
         "19"},
        {"four for RAID 5", 4, false, ATTR_VALUE_RAID_5, {"0 1 2"}, {"3"}, "3"},
        {"three for RAID 5: none to spare", 3, false, ATTR_VALUE_RAID_5, {"0 1 2"}, {""}, ""},
        {"four for RAID 5 with a spare present", 4, true, ATTR_VALUE_RAID_5, {"8", "0 1 2 3"}, {"9", "9"}, "9"},
        {"a group of two shares no spare", 2, true, ATTR_VALUE_RAID_1, {"8", "0 1"}, {"9", ""}, "9"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        discoverEqualDrives(c.drives, c.existingSpare);

        const Core::OperationReturn result = configure(c.raid, ATTR_VALUE_ASSIGN_SPARE_TRUE);

        EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        EXPECT_EQ(arrayDrives(), c.arrays);
        EXPECT_EQ(ArrayCreationScene::arraySpares(), c.spares);
        EXPECT_EQ(drivesOfType(ATTR_VALUE_DRIVE_TYPE_SPARE), c.spareDrives);
        EXPECT_EQ(drivesOfType(ATTR_VALUE_DRIVE_TYPE_UNASSIGNED), "");
    }
}

} // namespace

namespace {

// The controller is read again after each pass. A read that fails there leaves the tree showing the
// controller unreachable or without its devices, though nothing was written: the run fails, naming
// the read where the controller refused one, and the tree is read again, so that the controller, its
// six drives and its processor are seen again.
TEST_F(ConfigureUnassignedDrives, AFailedReadAfterAPassFailsTheRunAndTheTreeIsReadAgain)
{
    struct Case {
        const char *name;
        Core::DeviceOperation *(*make)();
        OstrelSim::Fault fault;
        const char *refused;
    };
    const auto unassigned = []() -> Core::DeviceOperation * {
        return new Operations::WriteConfigureUnassignedPhysicalDrive();
    };
    const auto automatic = []() -> Core::DeviceOperation * { return new Operations::WriteAutoConfigureStorage(); };
    const auto refusedRead = [](uint8_t opcode) {
        OstrelSim::Fault fault;
        fault.match = {OstrelSim::Function::ControlObject, "ctl0", 0x8001, opcode};
        fault.commandStatus = 4;
        return fault;
    };
    OstrelSim::Fault processorList;
    processorList.match.device = "ctl0";
    processorList.match.code = 0xC3;
    processorList.libraryStatus = 0x80000004;
    const Case cases[] = {
        {"configure unassigned drives, identify controller", unassigned, refusedRead(0x11),
         "BMIC 0x11 index 0: command status 4"},
        {"configure unassigned drives, sense physical drive", unassigned, refusedRead(0x15),
         "BMIC 0x15 index 0: command status 4"},
        {"auto-configure, identify controller", automatic, refusedRead(0x11), "BMIC 0x11 index 0: command status 4"},
        {"configure unassigned drives, the processor list", unassigned, processorList, "(absent)"},
        {"auto-configure, the processor list", automatic, processorList, "(absent)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        discoverDrivesAndProcessor();
        ASSERT_EQ(devicesOfType(ATTR_VALUE_TYPE_SEP).size(), 1u);
        OstrelSim::injectFault(c.fault);

        const Core::OperationReturn result = perform(controller_, c.make(), {{ATTR_NAME_RAID, ATTR_VALUE_RAID_1}});

        EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILURE);
        EXPECT_EQ(text(result, ATTR_NAME_REFUSED_READ), c.refused);
        OstrelSim::clearFaults();
        EXPECT_EQ(attribute(ArrayCreationScene::controller(), ATTR_NAME_STATUS), ATTR_VALUE_STATUS_OK);
        EXPECT_EQ(devicesOfType(ATTR_VALUE_TYPE_PHYSICAL_DRIVE).size(), 6u);
        EXPECT_EQ(devicesOfType(ATTR_VALUE_TYPE_SEP).size(), 1u);
    }
}

} // namespace
