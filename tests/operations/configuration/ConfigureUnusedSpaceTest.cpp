/*
 * Runs the operation that fills an array's free space with logical drives and checks the drives it
 * makes, the level it picks and its answer when a read fails midway. Each run starts from a fleet
 * built by arrayOnDrivesOf(), which clears the request log last, so the log then holds what the
 * run itself sent. createdDrives() and identifyAfterSet() work from that log, and it must be read
 * before the next fleet is built. The simulator and the operation registrations are shared by the
 * tests.
 */
#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/operations/configuration/LogicalDriveFleet.h"
#include "tests/support/DiscoveryScene.h"
#include "tests/support/FaultSweep.h"

#include "operations/configuration/FilterCreateLogicalDrive.h"
#include "operations/configuration/WriteConfigureUnusedSpace.h"
#include "operations/configuration/WriteCreateLogicalDrive.h"

#include "commands/payloads/LogicalDriveConfig.h"
#include "core/DeviceOperationCreator.h"
#include "core/OperationRegistration.h"
#include "core/Vocabulary.h"
#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/common/Vocabulary.h"
#include "operations/configuration/AutoConfigurationVocabulary.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/configuration/Vocabulary.h"
#include "operations/discovery/ReadArrayInfo.h"
#include "operations/discovery/ReadLogicalDriveInfo.h"
#include "operations/discovery/SchemaHooks.h"
#include "platform/ostrel/include/ostrel.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;
using namespace ConfigurationScene;
using namespace LogicalDriveFleet;

// One controller whose array holds a one-cylinder RAID 0 drive on three drives of the given
// blocks; its arrays and logical drives are read on every reenumeration and offer creating.
Core::DevicePtr arrayOnDrivesOf(uint64_t blocks)
{
    // The hooks, creators and attachments must be in place before reenumerate() below, which is
    // where the arrays and drives get read and creation gets offered.
    Operations::InstallSchemaHooks();
    attachArraysAndLogicalDrives();
    Core::registerOperationCreator(ATTR_VALUE_TYPE_ARRAY, new DeviceOperationCreator<Operations::ReadArrayInfo>());
    Core::registerOperationCreator(ATTR_VALUE_TYPE_LOGICAL_DRIVE,
                                   new DeviceOperationCreator<Operations::ReadLogicalDriveInfo>());
    Core::registerOperationCreator(ATTR_VALUE_TYPE_ARRAY,
                                   new DeviceOperationCreator<Operations::WriteCreateLogicalDrive>());
    Core::attachOperation(ATTR_VALUE_TYPE_ARRAY, OPERATION_READ_ARRAY_INFO);
    Core::attachOperation(ATTR_VALUE_TYPE_LOGICAL_DRIVE, OPERATION_READ_LOGICAL_DRIVE_INFO);
    Core::attachOperation(ATTR_VALUE_TYPE_ARRAY, OPERATION_WRITE_CREATE_LOGICAL_DRIVE);
    std::string drives;
    // Builds the JSON list of drives 0 to 2; for 1000000 blocks the first entry is {"number": 0,
    // "blocks": 1000000}.
    for (int n = 0; n < 3; ++n)
        drives += (n == 0 ? "" : ", ") + std::string(R"({"number": )") + std::to_string(n) + R"(, "blocks": )" +
                  std::to_string(blocks) + "}";
    // The existing drive takes number 0, so the drives a run creates are expected from number 1
    // on.
    loadFleet(simctl001With(R"(, "logicalDrives": [)" + logicalDrive(0, "[0, 1, 2]", 0, 0) +
                            R"(], "physicalDrives": [)" + drives + "]"));
    reenumerate();
    // Drops the requests of the setup, so that sets and identifies are counted from the start of
    // the run.
    OstrelSim::clearRequestLog();
    const Core::DeviceList arrays = devicesOfType(ATTR_VALUE_TYPE_ARRAY);
    // Null when discovery showed no array; callers assert on it before using the device.
    return arrays.empty() ? Core::DevicePtr() : *arrays.begin();
}

// The written configurations of set configuration (0x51), in order: number and size.
std::vector<std::pair<int, uint64_t>> createdDrives()
{
    std::vector<std::pair<int, uint64_t>> created;
    for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog()) {
        if (entry.device != "ctl0" || entry.function != OstrelSim::Function::ControlObject ||
            entry.code != OSTREL_CONTROL_BMIC || entry.opcode != kSetConfiguration)
            continue;
        // The index of the request is the logical drive's number. The size is not taken from the
        // request, so 0 holds its place until the loop below.
        created.emplace_back(entry.bmicIndex, 0);
    }
    // The sizes as the controller took them, read back.
    for (auto &[number, size] : created) {
        const Core::DevicePtr drive = logicalDriveDevice(number);
        // A drive that was sent but is not in the tree keeps its place in the list with size 0, so
        // the count of creations stays right.
        size = drive.get() != nullptr ? std::stoull(attribute(drive, ATTR_NAME_USEABLE_BLOCKS)) : 0;
    }
    return created;
}

TEST(ConfigureUnusedSpace, FreeSpaceOverTheLargestDriveFillsWithSeveralDrives)
{
    // Three drives of 3,000,000,000 blocks: RAID 0 over them holds about 9,000,000,000 blocks,
    // while a drive without large-drive support takes at most 0xFFFFFFFF.
    const Core::DevicePtr array = arrayOnDrivesOf(3000000000ull);
    ASSERT_NE(array.get(), nullptr);
    // Creation must be offered before the run, or the check at the end that it is no longer
    // offered would prove nothing. On failure the message gives the free blocks, both statuses and
    // the filter's reason.
    ASSERT_TRUE(array->HasOperation(OPERATION_WRITE_CREATE_LOGICAL_DRIVE))
        << text(*array, ATTR_NAME_FREE_BLOCKS) << " " << text(*array, ATTR_NAME_STATUS) << " "
        << text(*firstController(), ATTR_NAME_STATUS) << " "
        << reasonOf(Operations::FilterCreateLogicalDrive(false).Apply(array));
    const Core::OperationReturn result =
        perform(array, new Operations::WriteConfigureUnusedSpace(), {{ATTR_NAME_RAID, ATTR_VALUE_RAID_0}});
    EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    const std::vector<std::pair<int, uint64_t>> created = createdDrives();
    // An assertion and not an expectation, since the indexes below need all three entries.
    ASSERT_EQ(created.size(), 3u);
    for (int number = 1; number <= 3; ++number) {
        SCOPED_TRACE(number);
        EXPECT_EQ(created[number - 1].first, number);
        EXPECT_EQ(logicalDriveAttribute(number, ATTR_NAME_RAID), ATTR_VALUE_RAID_0);
    }
    // The first two take the most a drive may hold, the last what is left.
    EXPECT_EQ(created[0].second, 0xFFFFFFFFull);
    EXPECT_EQ(created[1].second, 0xFFFFFFFFull);
    EXPECT_LT(created[2].second, 0xFFFFFFFFull);
    // Two full drives take 2 x 4,294,967,295 = 8,589,934,590 of the 9,000,000,000 blocks and leave
    // 410,065,410. The bound of 400,000,000 allows for the space that drive 0 and rounding take
    // from that.
    EXPECT_GT(created[2].second, 400000000ull);
    // The array is looked up again, as the device held from before the run need not be the one now
    // in the tree.
    const Core::DevicePtr filled = *devicesOfType(ATTR_VALUE_TYPE_ARRAY).begin();
    EXPECT_FALSE(filled->HasOperation(OPERATION_WRITE_CREATE_LOGICAL_DRIVE));
}

// A level that is not offered is replaced by the default and the run still succeeds; it is not
// refused. Three drives offer RAID 0 and RAID 5 here, so RAID 6 serves as the level not offered.
TEST(ConfigureUnusedSpace, TheLevelAskedForOrTheDefaultIsUsed)
{
    struct Case {
        const char *name;
        const char *asked; // or none
        const char *level;
    };
    const Case cases[] = {
        {"none asked", nullptr, ATTR_VALUE_RAID_5},
        {"one offered", ATTR_VALUE_RAID_0, ATTR_VALUE_RAID_0},
        {"one not offered", ATTR_VALUE_RAID_6, ATTR_VALUE_RAID_5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new fleet, because the run before it used up the free space.
        const Core::DevicePtr array = arrayOnDrivesOf(1000000);
        ASSERT_NE(array.get(), nullptr);
        EXPECT_EQ(offeredArguments(Operations::WriteConfigureUnusedSpace().GetCapability(array)),
                  std::vector<std::string>{"ATTR_NAME_RAID: ATTR_VALUE_RAID_0 ATTR_VALUE_RAID_5 (default)"});
        std::vector<std::pair<const char *, std::string>> arguments;
        // With no level asked for, the argument is left out altogether, not sent empty.
        if (c.asked != nullptr)
            arguments.emplace_back(ATTR_NAME_RAID, c.asked);
        const Core::OperationReturn result = perform(array, new Operations::WriteConfigureUnusedSpace(), arguments);
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        // RAID 0 over these drives holds at most 3,000,000 blocks, far below the limit of a single
        // drive, so one drive fills the space.
        ASSERT_EQ(createdDrives().size(), 1u);
        EXPECT_EQ(logicalDriveAttribute(1, ATTR_NAME_RAID), c.level);
    }
}

} // namespace

namespace {

// The position, among ctl0's identify requests of a run without faults, of the first one after the
// nth set configuration; none when there is none.
std::optional<uint32_t> identifyAfterSet(std::size_t nth)
{
    // In a log of identify, set, identify, set, identify, the first set gives 1 and the second
    // gives 2: the result is the number of identifies before the match, counted from zero.
    uint32_t identifies = 0;
    std::size_t sets = 0;
    for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog()) {
        if (entry.device != "ctl0" || entry.function != OstrelSim::Function::ControlObject ||
            entry.code != OSTREL_CONTROL_BMIC)
            continue;
        if (entry.opcode == kSetConfiguration)
            ++sets;
        else if (entry.opcode == 0x11 && sets == nth)
            return identifies;
        // Counted after the test above, so the matching identify is not included in its own
        // position.
        if (entry.opcode == 0x11)
            ++identifies;
    }
    return std::nullopt;
}

// The numbers of the drives set configuration made, as an answer names them.
std::string madeNumbers()
{
    std::string named;
    // In the order the sets were sent, joined as the answer joins them: "1, 2" after two
    // creations.
    for (const auto &[number, size] : createdDrives())
        named += (named.empty() ? "" : ", ") + std::to_string(number);
    return named;
}

// A read the controller refuses after a create made a drive stops the run there, and the answer,
// which names the read, also names every drive made before it, so that a caller does not make them
// a second time.
TEST(ConfigureUnusedSpace, ARunStoppedByARefusedReadNamesTheDrivesItMade)
{
    // A first run without faults supplies the log from which the positions of the identifies are
    // taken.
    ASSERT_NE(arrayOnDrivesOf(3000000000ull).get(), nullptr);
    perform(*devicesOfType(ATTR_VALUE_TYPE_ARRAY).begin(), new Operations::WriteConfigureUnusedSpace(),
            {{ATTR_NAME_RAID, ATTR_VALUE_RAID_0}});
    std::vector<uint32_t> positions;
    // The full run makes three drives, so a stop after the first or second set leaves it partly
    // done, with one or more drives to name.
    for (std::size_t sets : {1u, 2u}) {
        const std::optional<uint32_t> position = identifyAfterSet(sets);
        ASSERT_TRUE(position) << "no identify after set " << sets;
        positions.push_back(*position);
    }
    const sweep::FaultKind kinds[] = {sweep::FaultKind::LibraryError, sweep::FaultKind::CheckCondition,
                                      sweep::FaultKind::CommandStatus};
    for (uint32_t position : positions) {
        for (sweep::FaultKind kind : kinds) {
            SCOPED_TRACE("identify " + std::to_string(position) + ", " + sweep::kindName(kind));
            const Core::DevicePtr array = arrayOnDrivesOf(3000000000ull);
            // Injected after the setup, because the positions were counted in a log that starts at
            // that same point. They hold as long as this run sends the same requests as the first
            // up to the fault.
            sweep::injectAt({"ctl0", OSTREL_CONTROL_BMIC, 0x11}, position, kind);

            const Core::OperationReturn result =
                perform(array, new Operations::WriteConfigureUnusedSpace(), {{ATTR_NAME_RAID, ATTR_VALUE_RAID_0}});

            // Lifted before the checks, so that no lookup below can meet the fault.
            OstrelSim::clearFaults();
            EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILURE);
            // Just the start is compared, as the rest of the text tells how the read failed and
            // differs with the kind of fault.
            EXPECT_EQ(text(result, ATTR_NAME_REFUSED_READ).rfind("BMIC 0x11", 0), 0u)
                << text(result, ATTR_NAME_REFUSED_READ);
            // Without a drive made, the comparison below would be against an empty list and would
            // not test the naming.
            ASSERT_FALSE(createdDrives().empty());
            EXPECT_EQ(text(result, ATTR_NAME_DRIVE_NUMBER), madeNumbers());
        }
    }
}

} // namespace
