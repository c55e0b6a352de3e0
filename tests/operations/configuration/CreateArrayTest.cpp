/*
 * Checks which drives the create array write offers, which requests it refuses, and what a planned
 * array leaves in the tree. Each test first calls discover() to build a simulated controller,
 * because the fixture's helpers work on the controller_ it provides. Some tests then overwrite a
 * drive's attributes before asking for the offer or performing the write. Results are read back
 * from the tree as lists of drive numbers, in several tests again after a reenumeration, to show
 * what survives a new reading.
 */
#include "tests/operations/configuration/ArrayCreationScene.h"
#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/operations/configuration/LogicalDriveFleet.h"
#include "tests/support/DiscoveryScene.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/common/DriveVocabulary.h"
#include "operations/common/Vocabulary.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/configuration/ControllerRaidClass.h"
#include "operations/configuration/Vocabulary.h"
#include "operations/configuration/WriteCreateArray.h"

#include "core/Vocabulary.h"
#include "platform/ostrel/include/ostrel_sim.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace DiscoveryScene;
using namespace ConfigurationScene;
using ArrayCreationScene::Drive;
using ArrayCreationScene::driveId;
using ArrayCreationScene::drivesOfType;

const std::string kSata = ATTR_VALUE_INTERFACE_SATA;
const std::string kSas = ATTR_VALUE_INTERFACE_SAS;

class CreateArray : public ArrayCreationScene::Test {
protected:
    // Asks a newly made operation each time, so the text reflects the tree as it stands at the
    // call. In the expectations below the star follows the first interface listed.
    std::string offered()
    {
        return ArrayCreationScene::described(Operations::WriteCreateArray().GetCapability(controller_));
    }

    // Passes one unique id argument per entry, repeats included, so that handling duplicates is
    // left to the operation. An empty list sends no argument at all, which is how the "no drive"
    // case is made.
    Core::OperationReturn create(const std::vector<std::string> &ids)
    {
        std::vector<std::pair<const char *, std::string>> arguments;
        for (const std::string &id : ids)
            arguments.emplace_back(ATTR_NAME_UNIQUE_ID, id);
        return perform(controller_, new Operations::WriteCreateArray(), arguments);
    }
};

// Drive 4 holds logical drive 0, so is a data drive.
const std::string kDriveFourInUse = LogicalDriveFleet::logicalDrive(0, "[4]", 0, 0);

TEST_F(CreateArray, OffersTheUnassignedDrivesOfEachInterfaceInTheFixedOrderOfInterfaces)
{
    // The fourth field, when true, makes the drive an SSD. Drive 4 is in use and so must be
    // missing from the offer, while drives 1 and 5 differ in size and still belong to one list.
    discover({{0, "SAS", 1000000},
              {1, "SATA", 1000000},
              {2, "SAS", 1000000, true},
              {3, "SATA", 1000000, true},
              {4, "SAS", 1000000},
              {5, "SATA", 2000000}},
             kDriveFourInUse, R"(, "raid": {"drivesPerArray": 16})");

    // Drive 0 is a SAS drive, yet SATA leads: the order does not follow the drive numbers.
    EXPECT_EQ(offered(), "ATTR_NAME_INTERFACE: ATTR_VALUE_INTERFACE_SATA* [ATTR_NAME_UNIQUE_ID: pd1 pd5] "
                         "ATTR_VALUE_INTERFACE_SATA_SSD [ATTR_NAME_UNIQUE_ID: pd3] "
                         "ATTR_VALUE_INTERFACE_SAS [ATTR_NAME_UNIQUE_ID: pd0] "
                         "ATTR_VALUE_INTERFACE_SAS_SSD [ATTR_NAME_UNIQUE_ID: pd2]");
    // The interface only structures the choice; each interface's drives are a list of 1 to the
    // controller's drives per array.
    const Core::CapabilityPtr capability = Operations::WriteCreateArray().GetCapability(controller_);
    const Core::CapabilityPtr interfaces =
        Operations::capabilityChildWith(capability, ATTR_NAME_ATTRIBUTE_NAME, ATTR_NAME_INTERFACE);
    // Has to stop the test on null, as the lines below dereference the pointer.
    ASSERT_NE(interfaces.get(), nullptr);
    EXPECT_EQ(text(*interfaces, ATTR_NAME_ACTION), ATTR_VALUE_ACTION_NONE);
    EXPECT_EQ(text(*interfaces, ATTR_NAME_CARDINALITY), ATTR_VALUE_CARDINALITY_SINGLE);
    for (auto interface = interfaces->BeginChildren(); interface != interfaces->EndChildren(); ++interface) {
        const Core::CapabilityPtr drives =
            Operations::capabilityChildWith(*interface, ATTR_NAME_ATTRIBUTE_NAME, ATTR_NAME_UNIQUE_ID);
        ASSERT_NE(drives.get(), nullptr);
        EXPECT_EQ(text(*drives, ATTR_NAME_CARDINALITY), ATTR_VALUE_CARDINALITY_MULTIPLE);
        EXPECT_EQ(text(*drives, ATTR_NAME_CARDINALITY_MULTIPLE_MINIMUM), "1");
        // The maximum is the drivesPerArray of 16 set above, not the number of drives on offer,
        // which is at most two for an interface here.
        EXPECT_EQ(text(*drives, ATTR_NAME_CARDINALITY_MULTIPLE_MAXIMUM), "16");
    }
}

// Drive 1's state or interface is set as a read would leave it; drive 0 stays an ordinary SAS drive.
TEST_F(CreateArray, LeavesOutDrivesThatCannotJoinAnArray)
{
    // A null interface keeps the one that discovery gave the drive. The flag is a setting of the
    // controller, so it is applied through discover() and not on the drive.
    struct Case {
        const char *name;
        const char *status;
        const char *interface;
        bool predictiveSpareRebuild;
        std::string offered;
    };
    const std::string onlyDriveZero = "ATTR_NAME_INTERFACE: ATTR_VALUE_INTERFACE_SAS* [ATTR_NAME_UNIQUE_ID: pd0]";
    const std::string both = "ATTR_NAME_INTERFACE: ATTR_VALUE_INTERFACE_SAS* [ATTR_NAME_UNIQUE_ID: pd0 pd1]";
    // The two predictive failure rows give drive 1 the same status and differ only in the
    // controller's setting: the drive is offered without the predictive spare rebuild and left out
    // with it. An interface outside the known list drops the drive rather than adding a heading
    // for it.
    const Case cases[] = {
        {"in order", ATTR_VALUE_STATUS_OK, nullptr, false, both},
        {"not supported", ATTR_VALUE_STATUS_NOT_SUPPORTED, nullptr, false, onlyDriveZero},
        {"queued for erase", ATTR_VALUE_STATUS_QUEUED_FOR_ERASE, nullptr, false, onlyDriveZero},
        {"erasing", ATTR_VALUE_STATUS_ERASE_IN_PROGRESS, nullptr, false, onlyDriveZero},
        {"erased", ATTR_VALUE_STATUS_ERASE_COMPLETED, nullptr, false, onlyDriveZero},
        {"erase failed", ATTR_VALUE_STATUS_ERASE_FAILED, nullptr, false, onlyDriveZero},
        {"erase stopped", ATTR_VALUE_STATUS_ERASE_ABORTED, nullptr, false, onlyDriveZero},
        {"a size that is not valid", ATTR_VALUE_STATUS_SIZE_NOT_VALID, nullptr, false, onlyDriveZero},
        {"predictive failure", ATTR_VALUE_STATUS_PREDICTIVE_FAILURE, nullptr, false, both},
        {"predictive failure kept for the rebuild", ATTR_VALUE_STATUS_PREDICTIVE_FAILURE, nullptr, true, onlyDriveZero},
        {"an interface of no listed kind", ATTR_VALUE_STATUS_OK, "ATTR_VALUE_INTERFACE_FIBRE", false, onlyDriveZero},
        {"a parallel drive comes first", ATTR_VALUE_STATUS_OK, ATTR_VALUE_INTERFACE_PARALLEL, false,
         "ATTR_NAME_INTERFACE: ATTR_VALUE_INTERFACE_PARALLEL* [ATTR_NAME_UNIQUE_ID: pd1] "
         "ATTR_VALUE_INTERFACE_SAS [ATTR_NAME_UNIQUE_ID: pd0]"},
        {"a logical SAS drive comes last", ATTR_VALUE_STATUS_OK, ATTR_VALUE_INTERFACE_SAS_LOGICAL, false,
         "ATTR_NAME_INTERFACE: ATTR_VALUE_INTERFACE_SAS* [ATTR_NAME_UNIQUE_ID: pd0] "
         "ATTR_VALUE_INTERFACE_SAS_LOGICAL [ATTR_NAME_UNIQUE_ID: pd1]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Discovers anew for each case, so a status or interface set by one row does not reach the
        // next.
        discover(ArrayCreationScene::equalDrives(2), "",
                 c.predictiveSpareRebuild
                     ? R"(, "raid": {"predictiveSpareRebuild": true, "predictiveSpareRebuildEnabled": true})"
                     : "");
        // The override comes after discovery, and the offer is read without a reenumeration in
        // between, so that no new reading of the drive comes between them.
        const Core::DevicePtr drive = deviceWith(ATTR_VALUE_TYPE_PHYSICAL_DRIVE, ATTR_NAME_DEVICE_NUMBER, "1");
        set(drive, ATTR_NAME_STATUS, c.status);
        if (c.interface != nullptr)
            set(drive, ATTR_NAME_INTERFACE, c.interface);
        EXPECT_EQ(offered(), c.offered);
    }
}

TEST_F(CreateArray, OffersNothingWhenNoDriveIsLeft)
{
    discover({{4, "SAS", 1000000}}, kDriveFourInUse);
    EXPECT_EQ(offered(), "");
    // The empty offer carries no explanation; the filter is what tells the caller why the
    // operation is unavailable.
    EXPECT_EQ(reasonOf(Operations::WriteCreateArray().GetFilter()->Apply(controller_)),
              ATTR_VALUE_UNAVAILABLE_REASON_UNASSIGNED_DRIVES_FOR_CREATION_NOT_AVAILABLE);
}

// The array is only planned: nothing reaches the controller, yet the next reenumeration keeps it
// with its drives, which are no longer offered.
TEST_F(CreateArray, PlansTheArrayUnderTheControllerAndKeepsItThroughAReenumeration)
{
    // Drives 4 and 5 each carry a logical drive of their own, giving two arrays and leaving drives
    // 0 to 3 free. The new array is therefore expected to get number 2.
    discover(ArrayCreationScene::equalDrives(6),
             LogicalDriveFleet::logicalDrive(0, "[4]", 0, 0) + ", " + LogicalDriveFleet::logicalDrive(1, "[5]", 0, 0));
    ASSERT_EQ(ArrayCreationScene::arrayDrives(), (std::vector<std::string>{"4", "5"}));
    EXPECT_EQ(reasonOf(Operations::WriteCreateArray().GetFilter()->Apply(controller_)), "available");

    // The same drive named twice counts once.
    const Core::OperationReturn result = create({driveId(2), driveId(0), driveId(2)});

    EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    EXPECT_EQ(text(result, ATTR_NAME_ARRAY_NUMBER), "2");
    EXPECT_TRUE(bmicOpcodesTo("ctl0").empty());
    EXPECT_EQ(ArrayCreationScene::arrayDrives(), (std::vector<std::string>{"4", "5", "0 2"}));
    EXPECT_EQ(drivesOfType(ATTR_VALUE_DRIVE_TYPE_DATA), "0 2 4 5");
    // The plan exists only in the tree, so the controller cannot report it back. The same checks
    // are repeated to show that the reenumeration carries the array and the drive types over.
    reenumerate();
    EXPECT_EQ(ArrayCreationScene::arrayDrives(), (std::vector<std::string>{"4", "5", "0 2"}));
    EXPECT_EQ(drivesOfType(ATTR_VALUE_DRIVE_TYPE_DATA), "0 2 4 5");
    // Of the six drives, 4 and 5 were in use from the start and 0 and 2 are now planned, which
    // leaves 1 and 3.
    EXPECT_EQ(offered(), "ATTR_NAME_INTERFACE: ATTR_VALUE_INTERFACE_SAS* [ATTR_NAME_UNIQUE_ID: pd1 pd3]");
}

// A refused request changes nothing in the tree: no drive is marked and no array is planned.
TEST_F(CreateArray, RefusesAnyDeviceButOfferedDrivesOfOneInterface)
{
    // In ids, "pd" and a number stands for that drive's unique id and "controller" for the
    // controller's own; other text is passed as it is.
    struct Case {
        const char *name;
        std::vector<std::string> ids;
        const char *status;
        const char *argument;
        const char *reason;
    };
    // A bad argument is answered with the argument's name and no reason, while exceeding the limit
    // is answered with a reason and no argument name. The row with two interfaces also names three
    // drives against a limit of two, yet expects the invalid argument: the interface mismatch
    // takes precedence over the count.
    const Case cases[] = {
        {"no drive", {}, ATTR_VALUE_STATUS_ARGUMENT_MISSING, ATTR_NAME_UNIQUE_ID, "(absent)"},
        {"an id of no device", {"no such drive"}, ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_UNIQUE_ID, "(absent)"},
        {"a data drive of another array",
         {"pd0", "pd4"},
         ATTR_VALUE_STATUS_ARGUMENT_INVALID,
         ATTR_NAME_UNIQUE_ID,
         "(absent)"},
        {"drives of two interfaces",
         {"pd0", "pd1", "pd2"},
         ATTR_VALUE_STATUS_ARGUMENT_INVALID,
         ATTR_NAME_UNIQUE_ID,
         "(absent)"},
        {"the controller itself", {"controller"}, ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_UNIQUE_ID, "(absent)"},
        {"a drive being erased", {"pd3"}, ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_UNIQUE_ID, "(absent)"},
        {"more drives than an array takes",
         {"pd0", "pd5", "pd6"},
         ATTR_VALUE_STATUS_FAILURE,
         "(absent)",
         ATTR_VALUE_OPERATION_FAILURE_REASON_EXCEEDED_MAXIMUM_PHYSICAL_DRIVES_PER_ARRAY},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // With two drives per array, the three SAS drives 0, 5 and 6 are one too many. Drive 3 is
        // marked as erasing just below, and drive 4 is taken by logical drive 0.
        discover({{0, "SAS", 1000000},
                  {1, "SATA", 1000000},
                  {2, "SATA", 1000000},
                  {3, "SAS", 1000000},
                  {4, "SAS", 1000000},
                  {5, "SAS", 1000000},
                  {6, "SAS", 1000000}},
                 kDriveFourInUse, R"(, "raid": {"drivesPerArray": 2})");
        set(deviceWith(ATTR_VALUE_TYPE_PHYSICAL_DRIVE, ATTR_NAME_DEVICE_NUMBER, "3"), ATTR_NAME_STATUS,
            ATTR_VALUE_STATUS_ERASE_IN_PROGRESS);
        std::vector<std::string> ids;
        // The prefix test turns "pd3" into the id of drive 3, whereas "no such drive" matches
        // neither form and reaches the operation unchanged.
        for (const std::string &id : c.ids)
            ids.push_back(id == "controller"       ? attribute(controller_, ATTR_NAME_UNIQUE_ID)
                          : id.rfind("pd", 0) == 0 ? driveId(std::stoi(id.substr(2)))
                                                   : id);

        const Core::OperationReturn result = create(ids);

        EXPECT_EQ(text(result, ATTR_NAME_STATUS), c.status);
        EXPECT_EQ(text(result, ATTR_NAME_ARGUMENT_NAME), c.argument);
        EXPECT_EQ(text(result, ATTR_NAME_OPERATION_FAILURE_REASON), c.reason);
        // Drive 4 was a data drive before the request and must still be the only one. This also
        // catches a refusal that comes after some of the named drives were already marked.
        EXPECT_EQ(drivesOfType(ATTR_VALUE_DRIVE_TYPE_DATA), "4");
        EXPECT_EQ(ArrayCreationScene::arrayDrives(), std::vector<std::string>{"4"});
    }
}

// A controller of 256 physical drives answers a logical drive's configuration longer than its
// record: one refused probe of it, met by the first discovery, leaves nothing behind; the next
// discovery and a create array over the logical drive's data drives answer as in a process that
// never met the refusal.
TEST_F(CreateArray, ARefusedProbeOfALogicalDriveConfigurationChangesNoLaterCall)
{
    struct Seen {
        std::vector<std::string> arrays;
        std::string dataDrives;
        std::string status;
        std::vector<std::string> arraysAfter;
        // The tuple refers to the members instead of copying them, so the Seen object must outlive
        // it. It lets one comparison cover all four results.
        auto fields() const { return std::tie(arrays, dataDrives, status, arraysAfter); }
    };
    const auto run = [this](bool refused) {
        // Armed before discover(), because the refusal applies to the load that follows.
        if (refused)
            refuseFirstAfterNextLoad("ctl0", LogicalDriveFleet::kSenseConfiguration);
        discover(ArrayCreationScene::equalDrives(4), LogicalDriveFleet::logicalDrive(0, "[0, 1]", 0, 0),
                 R"(, "maxPhysicalDrives": 256)");
        // In the refused run this is the first healthy reading, so what is collected below shows
        // whether the failure left anything behind.
        reenumerate();
        Seen seen;
        seen.arrays = ArrayCreationScene::arrayDrives();
        seen.dataDrives = drivesOfType(ATTR_VALUE_DRIVE_TYPE_DATA);
        // Drives 0 and 1 already belong to logical drive 0. The status is only compared between
        // the two runs and not held to a fixed value.
        seen.status = text(create({driveId(0), driveId(1)}), ATTR_NAME_STATUS);
        reenumerate();
        seen.arraysAfter = ArrayCreationScene::arrayDrives();
        return seen;
    };
    // The refused run goes first; after a healthy one, state left in the process could hide an
    // effect of the refusal.
    const Seen afterRefusal = run(true);
    const Seen fresh = run(false);
    EXPECT_EQ(afterRefusal.fields(), fresh.fields());
    // Two runs that are wrong in the same way would still be equal, so the result is also held to
    // a fixed answer: the single array on drives 0 and 1.
    EXPECT_EQ(fresh.arraysAfter, std::vector<std::string>{"0 1"}) << "no second array over the drives";
}

// On a controller of 512 drives a drive numbered past 255 takes its own bit, not that of the drive
// its number would wrap to.
TEST_F(CreateArray, PlacesDriveNumbersPast255AtFullWidth)
{
    // Drive 44 is present because 300 cut down to eight bits is 300 - 256 = 44. A narrowed number
    // would pick that drive instead.
    discover({{44, "SAS", 1000000}, {300, "SAS", 1000000}}, "", R"(, "maxPhysicalDrives": 512)");

    const Core::OperationReturn result = create({driveId(300)});

    EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    EXPECT_EQ(ArrayCreationScene::arrayDrives(), std::vector<std::string>{"300"});
    // Drive 44 staying unassigned shows that the wrapped number was not marked in place of 300 or
    // along with it.
    EXPECT_EQ(drivesOfType(ATTR_VALUE_DRIVE_TYPE_UNASSIGNED), "44");
}

} // namespace
