/*
 * Checks the creation of logical drives on an array with a gap in its drive numbers: which
 * numbers, sizes and offsets are written, what is refused, and what a failure reports. A case
 * usually builds a fresh fleet with an emptied request log, prepares a fault, a scripted reply or
 * an attribute, runs one create, and then compares the returned attributes with the set requests
 * in the log. Faults and scripts are placed after discovery, so that they meet the requests of the
 * create and not those of the enumeration. The last parts walk the description tree that offers
 * the arguments, and feed its largest size back into the operation.
 */
#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/operations/configuration/LogicalDriveFleet.h"
#include "tests/support/DiscoveryScene.h"
#include "tests/support/FaultSweep.h"

#include "operations/configuration/WriteCreateLogicalDrive.h"

#include "commands/payloads/CacheConfigStatus.h"
#include "commands/payloads/LogicalDriveConfig.h"
#include "core/Vocabulary.h"
#include "foundation/Clock.h"
#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/common/Vocabulary.h"
#include "operations/configuration/AutoConfigurationVocabulary.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/configuration/LogicalDriveCreationVocabulary.h"
#include "operations/discovery/switches/CapabilityMask.h"
#include "platform/ostrel/include/ostrel.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;
using namespace ConfigurationScene;
using namespace LogicalDriveFleet;

using Arguments = std::vector<std::pair<const char *, std::string>>;

// Opcode of the write whose record the accelerator test reads back from the log; the state it
// starts from is answered under 0xC1.
constexpr uint8_t kSetCacheConfiguration = 0xC0;

// Logical drives 0, 1 and 3 of one cylinder each, RAID 5 on drives 0-2, one after the other.
Core::DevicePtr gappedNumbers(const std::string &controllerKeys = "")
{
    // One cylinder is 255 x 32 = 8,160 blocks, which is 4,080 on each of the two data drives of a
    // three-drive RAID 5. The drives therefore start at 0, 4,080 and 8,160, and the next free
    // offset is 12,240. The free numbers are 2, then 4 and 5.
    const std::string drives = logicalDrive(0, "[0, 1, 2]", 3, 0) + ", " + logicalDrive(1, "[0, 1, 2]", 3, 4080) +
                               ", " + logicalDrive(3, "[0, 1, 2]", 3, 8160);
    const Core::DevicePtr array = discoveredArray(fleetOf(drives, 3, controllerKeys));
    // The requests of the discovery are dropped, so the log holds just what the test causes from
    // here on.
    OstrelSim::clearRequestLog();
    return array;
}

Arguments raid5(const std::string &blocks, const Arguments &more = {})
{
    // The three arguments that the tests here need for a plain RAID 5 drive; whatever a case adds
    // follows them. Sectors are left out, and the sizes the tests expect then follow from 32 per
    // track.
    Arguments arguments = {
        {ATTR_NAME_RAID, ATTR_VALUE_RAID_5}, {ATTR_NAME_STRIPE_SIZE, "16"}, {ATTR_NAME_USEABLE_BLOCKS, blocks}};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

Core::OperationReturn create(const Core::DevicePtr &array, const Arguments &arguments)
{
    // A new operation for each call, so no state of one create reaches the next.
    return perform(array, new Operations::WriteCreateLogicalDrive(), arguments);
}

// The logical-drive numbers that set configuration (0x51) reached, in order.
std::vector<int> setNumbers()
{
    // Requests are counted as sent, whether or not they succeeded: a refused set appears here too,
    // and one that is tried again appears twice.
    std::vector<int> numbers;
    for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog()) {
        if (entry.device == "ctl0" && entry.function == OstrelSim::Function::ControlObject &&
            entry.code == OSTREL_CONTROL_BMIC && entry.opcode == kSetConfiguration)
            numbers.push_back(entry.bmicIndex);
    }
    return numbers;
}

template <class Record>
Record lastRecord(uint8_t opcode)
{
    // The record starts as zeros and takes no more bytes than both sides have, so a short request
    // leaves its tail at zero and a long one is cut. Record has to be a type that may be filled
    // byte by byte.
    Record record{};
    const std::vector<uint8_t> data = lastDataOut("ctl0", opcode);
    std::memcpy(&record, data.data(), std::min(data.size(), sizeof record));
    return record;
}

TEST(CreateLogicalDrive, VolumesTakeTheLowestFreeNumbersAndShareTheSize)
{
    // What one create should do in the gapped array: the numbers it sets, in order, the number it
    // returns, which is the last of them, and the cylinders of each volume.
    struct Case {
        const char *name;
        Arguments arguments;
        std::vector<int> numbers;
        const char *lastNumber;
        unsigned cylinders; // of 255 x 32 blocks, in each written configuration
    };
    // Sizes are rounded down to whole cylinders of 8,160 blocks. 100,000 blocks give 12 cylinders;
    // shared by three volumes they are 33,333 each and give 4; with the per-volume modifier both
    // volumes get the full 100,000 and 12 cylinders again.
    const Case cases[] = {
        {"one drive in the gap", raid5("100000"), {2}, "2", 12},
        {"three volumes share the total", raid5("100000", {{ATTR_NAME_VOLUMES_TO_CREATE, "3"}}), {2, 4, 5}, "5", 4},
        {"two volumes of the total each",
         raid5("100000", {{ATTR_NAME_VOLUMES_TO_CREATE, "2"},
                          {ATTR_NAME_USEABLE_BLOCKS_MODIFIER, ATTR_VALUE_USEABLE_BLOCKS_MODIFIER_PER_VOLUME}}),
         {2, 4},
         "4",
         12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::DevicePtr array = gappedNumbers();
        const Core::OperationReturn result = create(array, c.arguments);
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        EXPECT_EQ(text(result, ATTR_NAME_DRIVE_NUMBER), c.lastNumber);
        EXPECT_EQ(setNumbers(), c.numbers);
        // Only the last record is looked at. Its offset still depends on all volumes before it:
        // three volumes of 4 cylinders put the third at 12,240 + 2 x 16,320 = 44,880.
        const auto written = lastRecord<_LOGICAL_DRIVE_CONFIG>(kSetConfiguration);
        EXPECT_EQ(+written.logicalDriveParamTable.wMaxCylinders, c.cylinders);
        // Each volume starts where the one before it ends on every drive.
        EXPECT_EQ(+written.dwDataOffset, 12240u + 4080u * c.cylinders * (c.numbers.size() - 1));
    }
}

TEST(CreateLogicalDrive, TheConfigurationCarriesTheLevelGeometryMapsAndOffset)
{
    // One RAID 5 drive on four drives of 10,000,000 blocks. Three of them count as data drives, so
    // the 20,000,000 blocks asked for below fit.
    const std::string drives = logicalDrive(0, "[0, 1, 2, 3]", 3, 0);
    const std::string keys =
        R"(, "physicalDrives": [{"number": 0, "blocks": 10000000}, {"number": 1, "blocks": 10000000},
        {"number": 2, "blocks": 10000000}, {"number": 3, "blocks": 10000000}])";
    const Core::DevicePtr array = discoveredArray(simctl001With(R"(, "logicalDrives": [)" + drives + "]" + keys));
    ASSERT_NE(array.get(), nullptr);
    OstrelSim::clearRequestLog();
    const Core::OperationReturn result = create(array, {{ATTR_NAME_RAID, ATTR_VALUE_RAID_5},
                                                        {ATTR_NAME_STRIPE_SIZE, "128"},
                                                        {ATTR_NAME_SECTORS, "63"},
                                                        {ATTR_NAME_USEABLE_BLOCKS, "20000000"}});
    ASSERT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    const auto written = lastRecord<_LOGICAL_DRIVE_CONFIG>(kSetConfiguration);
    // The fault tolerance mode 3 is the value that the fleet's own RAID 5 drives are given too.
    // The unary plus hands each macro a value instead of a reference to a field inside the record.
    EXPECT_EQ(+written.wFaultToleranceMode, 3);
    EXPECT_EQ(+written.wOS, 0xFE00);
    EXPECT_EQ(+written.wCPCPort, 2);
    EXPECT_EQ(+written.wBlockSize, 512);
    EXPECT_EQ(+written.wDistribution, 128);
    // All four drives are assigned, the one that parity costs included; the assignment map below
    // has the same four as bits 0 to 3.
    EXPECT_EQ(+written.wAssignedDrives, 4);
    EXPECT_EQ(+written.logicalDriveParamTable.bMaxHeads, 255);
    EXPECT_EQ(+written.logicalDriveParamTable.bSectorsPerTrack, 63);
    // 20,000,000 blocks divided by 255 x 63 = 16,065 is 1,244.9, and the part of a cylinder is
    // dropped.
    EXPECT_EQ(+written.logicalDriveParamTable.wMaxCylinders, 1244);
    const auto *table = reinterpret_cast<const uint8_t *>(&written.logicalDriveParamTable);
    // The bytes of the parameter table must add up to 0 modulo 256. The sum is cut to a byte at
    // each step, so a change to any single byte of the table would show.
    uint8_t sum = 0;
    for (std::size_t n = 0; n < sizeof written.logicalDriveParamTable; ++n)
        sum = static_cast<uint8_t>(sum + table[n]);
    EXPECT_EQ(sum, 0);
    EXPECT_EQ(+written.pbBigDriveAssignmentMap[0], 0x0F);
    EXPECT_EQ(+written.dwDataOffset, 2720u); // after drive 0's 8,160 blocks on three data drives
    EXPECT_EQ(+written.bConfigModMajorVer, 4);
    // Number 0 is taken in this fleet, so 1 is the lowest free one.
    EXPECT_EQ(setNumbers(), std::vector<int>{1});
}

TEST(CreateLogicalDrive, SizesAndCountsOutsideTheLimitsFailBeforeAnyWrite)
{
    // The expected outcome of one create. An argument status is explained by the name of the
    // argument, another failure by its reason, and a success has neither, which text() shows as
    // "(absent)".
    struct Case {
        const char *name;
        Arguments arguments;
        const char *status;
        const char *reason; // or the argument named
        bool written;
    };
    const char *const failure = ATTR_VALUE_STATUS_FAILURE;
    const char *const invalid = ATTR_VALUE_STATUS_ARGUMENT_INVALID;
    // The smallest drive is 4 cylinders at 32 sectors, 4 x 255 x 32 = 32,640 blocks, but 2
    // cylinders at 63 sectors, 2 x 255 x 63 = 32,130. In the wrapping case 4611686018427387904 is
    // 2^62, and two volumes of it make 2^63, one more than a signed 64-bit number holds. 256
    // sectors would turn into 0 if they were cut to a byte.
    const Case cases[] = {
        {"one block under 4 cylinders of 32 sectors", raid5("32639"), failure,
         ATTR_VALUE_OPERATION_FAILURE_REASON_SIZE_TOO_SMALL, false},
        {"4 cylinders of 32 sectors", raid5("32640"), ATTR_VALUE_STATUS_SUCCESS, "(absent)", true},
        {"2 cylinders of 63 sectors", raid5("32130", {{ATTR_NAME_SECTORS, "63"}}), ATTR_VALUE_STATUS_SUCCESS,
         "(absent)", true},
        {"no volume", raid5("100000", {{ATTR_NAME_VOLUMES_TO_CREATE, "0"}}), failure,
         ATTR_VALUE_OPERATION_FAILURE_REASON_VOLUME_COUNT_TOO_SMALL, false},
        {"more volumes than the controller has room for", raid5("100000", {{ATTR_NAME_VOLUMES_TO_CREATE, "3"}}),
         failure, ATTR_VALUE_OPERATION_FAILURE_REASON_VOLUME_COUNT_TOO_BIG, false},
        {"as many as it has room for", raid5("100000", {{ATTR_NAME_VOLUMES_TO_CREATE, "2"}}), ATTR_VALUE_STATUS_SUCCESS,
         "(absent)", true},
        {"more than the free space", raid5("4294967296"), failure, ATTR_VALUE_OPERATION_FAILURE_REASON_SIZE_TOO_BIG,
         false},
        {"a size whose product with the volumes wraps",
         raid5("4611686018427387904",
               {{ATTR_NAME_VOLUMES_TO_CREATE, "2"},
                {ATTR_NAME_USEABLE_BLOCKS_MODIFIER, ATTR_VALUE_USEABLE_BLOCKS_MODIFIER_PER_VOLUME}}),
         failure, ATTR_VALUE_OPERATION_FAILURE_REASON_SIZE_TOO_BIG, false},
        {"no stripe",
         {{ATTR_NAME_RAID, ATTR_VALUE_RAID_5}, {ATTR_NAME_USEABLE_BLOCKS, "100000"}},
         ATTR_VALUE_STATUS_ARGUMENT_MISSING,
         ATTR_NAME_STRIPE_SIZE,
         false},
        {"a stripe of 0",
         {{ATTR_NAME_RAID, ATTR_VALUE_RAID_5}, {ATTR_NAME_STRIPE_SIZE, "0"}, {ATTR_NAME_USEABLE_BLOCKS, "100000"}},
         invalid,
         ATTR_NAME_STRIPE_SIZE,
         false},
        {"no level",
         {{ATTR_NAME_STRIPE_SIZE, "16"}, {ATTR_NAME_USEABLE_BLOCKS, "100000"}},
         ATTR_VALUE_STATUS_ARGUMENT_MISSING,
         ATTR_NAME_RAID,
         false},
        {"a level outside the table",
         {{ATTR_NAME_RAID, ATTR_VALUE_RAID_1E}, {ATTR_NAME_STRIPE_SIZE, "16"}, {ATTR_NAME_USEABLE_BLOCKS, "100000"}},
         invalid,
         ATTR_NAME_RAID,
         false},
        {"a mirror on three drives",
         {{ATTR_NAME_RAID, ATTR_VALUE_RAID_1}, {ATTR_NAME_STRIPE_SIZE, "16"}, {ATTR_NAME_USEABLE_BLOCKS, "100000"}},
         invalid,
         ATTR_NAME_RAID,
         false},
        // Sector counts the geometry would divide by zero with, or not offered.
        {"no sectors", raid5("100000", {{ATTR_NAME_SECTORS, "0"}}), invalid, ATTR_NAME_SECTORS, false},
        {"256 sectors", raid5("100000", {{ATTR_NAME_SECTORS, "256"}}), invalid, ATTR_NAME_SECTORS, false},
        {"sectors as text", raid5("100000", {{ATTR_NAME_SECTORS, "many"}}), invalid, ATTR_NAME_SECTORS, false},
        {"sectors not offered", raid5("100000", {{ATTR_NAME_SECTORS, "16"}}), invalid, ATTR_NAME_SECTORS, false},
        {"RAID 50 without its groups",
         {{ATTR_NAME_RAID, ATTR_VALUE_RAID_50}, {ATTR_NAME_STRIPE_SIZE, "16"}, {ATTR_NAME_USEABLE_BLOCKS, "100000"}},
         invalid,
         ATTR_NAME_PARITY_GROUP_COUNT,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fleet for each case, since the cases that succeed write to the controller and
        // would change the free numbers and the free space of the next one.
        const Core::DevicePtr array = gappedNumbers();
        // Five drives at most, three of them there.
        setPrivateText(firstController(), ATTR_NAME_MAX_LOGICAL_VOLUMES, "5");
        const Core::OperationReturn result = create(array, c.arguments);
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), c.status);
        // The text of the status decides which attribute explains it; success takes the same
        // branch as a plain failure and finds no reason there.
        const bool argument = std::string(c.status).find("ARGUMENT") != std::string::npos;
        EXPECT_EQ(text(result, argument ? ATTR_NAME_ARGUMENT_NAME : ATTR_NAME_OPERATION_FAILURE_REASON), c.reason);
        EXPECT_EQ(!setNumbers().empty(), c.written);
        // A bad argument must be found before the controller is asked anything at all. The other
        // failures are only held to sending no set.
        if (argument)
            EXPECT_TRUE(bmicOpcodesTo("ctl0").empty());
    }
}

// Records the waits asked of it and returns at once.
class RecordingClock final : public Common::Clock {
public:
    // install() hands back the clock that was in use; it is kept and put back by the destructor,
    // so the replacement lasts as long as this object's scope.
    RecordingClock() : previous_(Common::Clock::install(this)) {}
    ~RecordingClock() override { Common::Clock::install(previous_); }
    // A copy would also put the previous clock back when it is destroyed, while the first object
    // is still meant to be installed.
    RecordingClock(const RecordingClock &) = delete;
    RecordingClock &operator=(const RecordingClock &) = delete;

    // Both times come from the real clocks, so a recorded wait does not move time forward.
    WallTime now() const override { return std::chrono::system_clock::now(); }
    SteadyTime steadyNow() const override { return std::chrono::steady_clock::now(); }
    void sleep(std::chrono::milliseconds duration) override { waits.push_back(duration); }
    // Whatever blocking time is asked for, the answer is zero, so that no wait is spent outside
    // sleep() either.
    std::chrono::milliseconds blockingTime(std::chrono::milliseconds) override { return {}; }

    std::vector<std::chrono::milliseconds> waits;

private:
    // Not owned: the previous clock has to outlive this object.
    Clock *previous_;
};

TEST(CreateLogicalDrive, ARefusedWriteFailsAndKeepsTheVolumesBeforeIt)
{
    // One fault on the second volume. The numbers list each set that was sent, including a refused
    // one and its repetition, and waits is how many pauses the create made.
    struct Case {
        const char *name;
        OstrelSim::Sense sense;
        std::vector<int> numbers;
        const char *status;
        const char *reason;
        std::size_t waits;
    };
    // Sense key 5 is an illegal request, which repeating would not cure: the create gives up at
    // once. Key 6 is a unit attention, which reports an event and not a fault of the request, so
    // the set of number 4 is sent again after one wait and gets through.
    const Case cases[] = {
        {"the second volume refused",
         {5, 0x26, 0},
         {2, 4},
         ATTR_VALUE_STATUS_FAILURE,
         ATTR_VALUE_OPERATION_FAILURE_REASON_UNKNOWN_ERROR,
         0},
        {"a unit attention on the second volume, tried once more",
         {6, 0x29, 0},
         {2, 4, 4},
         ATTR_VALUE_STATUS_SUCCESS,
         "(absent)",
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::DevicePtr array = gappedNumbers();
        // Installed after the discovery, so that only the waits of the create are recorded.
        RecordingClock clock;
        // SCSI status 2 is CHECK CONDITION, the status that comes with sense data. The match on
        // index 4 lets the set of number 2 pass.
        OstrelSim::injectFault(
            {.match = {.device = "ctl0", .code = kSetConfiguration, .index = 4}, .scsiStatus = 2, .sense = c.sense});
        const Core::OperationReturn result = create(array, raid5("100000", {{ATTR_NAME_VOLUMES_TO_CREATE, "2"}}));
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), c.status);
        EXPECT_EQ(text(result, ATTR_NAME_OPERATION_FAILURE_REASON), c.reason);
        EXPECT_EQ(setNumbers(), c.numbers);
        // The count is what matters here; the length of the wait is left open.
        EXPECT_EQ(clock.waits.size(), c.waits);
        // The first volume stays on the controller either way.
        reenumerate();
        EXPECT_NE(logicalDriveDevice(2).get(), nullptr);
    }
}

// A create that fails after the controller made its drive names the drive beside the failure, so
// that a caller does not make it again blind; one the controller refused names none.
TEST(CreateLogicalDrive, AFailedCreateNamesTheDriveTheControllerMade)
{
    struct Case {
        const char *name;
        OstrelSim::Fault fault;
        uint32_t occurrence; // of the opcode on drive 2: the first sense of it asks whether it is free
        const char *named;
    };
    // The two requests that can fail around the making of drive 2: the set itself, and the sense
    // that comes both before it and after it.
    const OstrelSim::Match setDrive2{.device = "ctl0", .code = kSetConfiguration, .index = 2};
    const OstrelSim::Match senseDrive2{.device = "ctl0", .code = kSenseConfiguration, .index = 2};
    // In the first three cases the drive exists although the create fails, either because the set
    // was carried out despite its status or because only the read-back went wrong. In the last one
    // the controller made nothing.
    const Case cases[] = {
        {"the set carried out, answered command status 4", {.match = setDrive2, .commandStatus = 4}, 0, "2"},
        {"the read-back refused by the library", {.match = senseDrive2, .libraryStatus = 0x80000004}, 1, "2"},
        {"the read-back answered CHECK CONDITION", {.match = senseDrive2, .scsiStatus = 2, .sense = {4, 0x44, 0}}, 1, "2"},
        {"the set refused", {.match = setDrive2, .scsiStatus = 2, .sense = {5, 0x26, 0}}, 0, "(absent)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::DevicePtr array = gappedNumbers();
        sweep::injectAtOccurrence(c.fault, c.occurrence);

        const Core::OperationReturn result = create(array, raid5("100000"));

        // Faults are removed before the enumeration below, which has to see the controller as it
        // is.
        OstrelSim::clearFaults();
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILURE);
        EXPECT_EQ(text(result, ATTR_NAME_DRIVE_NUMBER), c.named);
        reenumerate();
        // The drive is named exactly when the controller holds it. Nothing may stand at 4 either:
        // a failed create does not move on to the next free number.
        EXPECT_EQ(logicalDriveDevice(2).get() != nullptr, std::string(c.named) == "2");
        EXPECT_EQ(logicalDriveDevice(4).get(), nullptr);
    }
}

TEST(CreateLogicalDrive, AVolumeOffsetPastTheNarrowFieldStopsTheCreateBeforeItsWrite)
{
    const Core::DevicePtr array = gappedNumbers();
    // The second volume as the controller reads it back: it ends past what a 32-bit offset holds,
    // on a controller without the wide fields. Unchecked, the third would be written where the
    // second is. The create senses number 4 before its first write, to know it free, and reads it
    // back after its write: both get this reply.
    _LOGICAL_DRIVE_CONFIG second{};
    // 0xFFFFF000 + 0x2000 is 0x100001000, which 32 bits would keep as 0x1000. The count of
    // assigned drives stays 0 in this reply, so the sense before the first write still takes
    // number 4 as free.
    second.dwDataOffset = 0xFFFFF000u;
    second.dwBlocksPerDrive = 0x2000u;
    std::vector<uint8_t> reply(sizeof second);
    std::memcpy(reply.data(), &second, sizeof second);
    OstrelSim::scriptReply({.match = {.device = "ctl0", .code = kSenseConfiguration, .index = 4}, .data = reply, .times = 2});

    const Core::OperationReturn result = create(array, raid5("100000", {{ATTR_NAME_VOLUMES_TO_CREATE, "3"}}));
    // The reply is withdrawn before the checks, so it can't reach a later test.
    OstrelSim::clearScripts();

    EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILURE);
    EXPECT_EQ(text(result, ATTR_NAME_OPERATION_FAILURE_REASON),
              ATTR_VALUE_OPERATION_FAILURE_REASON_NOT_ALL_VOLUMES_CREATED);
    // Numbers 2 and 4 were written, and 5 was not: the offset is checked between the read-back of
    // one volume and the set of the next.
    EXPECT_EQ(setNumbers(), (std::vector<int>{2, 4}));
}

// Numbers are chosen from the drives the tree shows, but a number is used only once the controller
// has said it holds no drive there: a set over one would lay the new drive over it.
TEST(CreateLogicalDrive, ANumberTheControllerHoldsStopsTheCreateBeforeItsFirstWrite)
{
    const Core::DevicePtr array = gappedNumbers();
    _LOGICAL_DRIVE_CONFIG held{};
    // Assigned drives other than 0 are what makes a number count as held.
    held.wAssignedDrives = 3;
    std::vector<uint8_t> reply(sizeof held);
    std::memcpy(reply.data(), &held, sizeof held);
    // 5 is the last of the three numbers 2, 4 and 5. If each number were asked for only just
    // before its own set, 2 and 4 would already be written when this reply arrives.
    OstrelSim::scriptReply({.match = {.device = "ctl0", .code = kSenseConfiguration, .index = 5}, .data = reply});

    const Core::OperationReturn result = create(array, raid5("100000", {{ATTR_NAME_VOLUMES_TO_CREATE, "3"}}));
    OstrelSim::clearScripts();

    EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILURE);
    // No drive was made, so none is named.
    EXPECT_EQ(text(result, ATTR_NAME_DRIVE_NUMBER), "(absent)");
    EXPECT_EQ(setNumbers(), std::vector<int>{});
}

TEST(CreateLogicalDrive, TheAcceleratorOfANewDriveIsSwitchedAloneInTheCacheMap)
{
    // The cache state the controller reports, the setting asked for drive 2, and the flag and map
    // that must be written. A set bit in the map means that the accelerator is off for the drive
    // of that number.
    struct Case {
        const char *name;
        uint8_t disableFlag; // as the controller answers
        uint32_t disabledMap;
        const char *accelerator;
        uint8_t writtenFlag;
        uint32_t writtenMap;
    };
    // With the flag at 1 the reported map of 0 does not count, and each drive is taken as off.
    // Switching drive 2 on clears bit 2 alone and drops the flag. Beside drive 0, whose map is ~1,
    // this gives ~5, as bits 0 and 2 are clear; switching drive 2 off leaves ~1 as it was.
    const Case cases[] = {
        {"off with no other drive on", 1, 0, ATTR_VALUE_ARRAY_ACCELERATOR_DISABLED, 1, 0xFFFFFFFF},
        {"on with no other drive on", 1, 0, ATTR_VALUE_ARRAY_ACCELERATOR_ENABLED, 0, ~(1u << 2)},
        {"on beside drive 0", 0, ~1u, ATTR_VALUE_ARRAY_ACCELERATOR_ENABLED, 0, ~5u},
        {"off beside drive 0", 0, ~1u, ATTR_VALUE_ARRAY_ACCELERATOR_DISABLED, 0, ~1u},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::DevicePtr array = gappedNumbers();
        // Every field not named here is answered as zero.
        _CACHE_CONFIG_STATUS answer{};
        answer.bDisableFlag = c.disableFlag;
        answer.dwCacheDisabledMap = c.disabledMap;
        answer.dwTotalStructureLength = sizeof answer;
        answerBmic("ctl0", 0xC1, answer);
        const Core::OperationReturn result =
            create(array, raid5("40000", {{ATTR_NAME_ARRAY_ACCELERATOR, c.accelerator}}));
        ASSERT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        // The new drive takes number 2, the lowest free one, so bit 2 is the only one that the
        // request may decide.
        const auto cache = lastRecord<_CACHE_CONFIG_STATUS>(kSetCacheConfiguration);
        EXPECT_EQ(+cache.bDisableFlag, c.writtenFlag);
        EXPECT_EQ(+cache.dwCacheDisabledMap, c.writtenMap);
    }
}

// The first child class of the node for the argument, or null.
Core::CapabilityPtr argumentOf(const Core::CapabilityPtr &node, const char *name)
{
    // Only direct children are searched, not the levels below them. The node is used unchecked, so
    // callers make sure first that it is not null.
    for (Core::CapabilityList::iterator child = node->BeginChildren(); child != node->EndChildren(); ++child) {
        if ((*child)->HasAttributeValue(ATTR_NAME_ATTRIBUTE_NAME, name))
            return *child;
    }
    return Core::CapabilityPtr();
}

// The value of the class, or null.
Core::CapabilityPtr valueOf(const Core::CapabilityPtr &argument, const char *name, const std::string &value)
{
    // A null argument is passed through, which lets argumentOf() and valueOf() be nested without a
    // check in between.
    if (argument.get() == nullptr)
        return argument;
    for (Core::CapabilityList::iterator child = argument->BeginChildren(); child != argument->EndChildren(); ++child) {
        if ((*child)->GetAttribute(name) == value.c_str())
            return *child;
    }
    return Core::CapabilityPtr();
}

Core::CapabilityPtr describe(const Core::DevicePtr &array)
{
    return Operations::WriteCreateLogicalDrive().GetCapability(array);
}

TEST(CreateLogicalDrive, TheDescriptionOffersTheLevelsTheDrivesTakeWhenThereIsRoom)
{
    // The change made to the tree after discovery, and the arguments that the top level of the
    // description must then offer, in order.
    struct Case {
        const char *name;
        std::function<void(const Core::DevicePtr &)> prepare;
        std::vector<std::string> offered;
    };
    // This text hides the function of the same name within this test.
    const std::string reenumerate = "ATTR_NAME_AUTO_REENUMERATE: YES NO (default)";
    // RAID 1 is missing because three drives can't be mirrored in pairs.
    const std::string levels = "ATTR_NAME_RAID: ATTR_VALUE_RAID_0 ATTR_VALUE_RAID_5 (default)";
    // 20,000 free blocks are below the smallest drive of either sector count, so no level is
    // offered at all. The accelerator is offered only with a cache board, and not when the state
    // says that the battery was removed.
    const Case cases[] = {
        {"three drives", [](const Core::DevicePtr &) {}, {reenumerate, levels}},
        {"the Korr switch on",
         [](const Core::DevicePtr &) { CapabilityMask::Set(CapabilityMask::KORR, true); },
         {levels}},
        {"room for no drive",
         [](const Core::DevicePtr &array) { set(array, ATTR_NAME_FREE_BLOCKS, "20000"); },
         {reenumerate}},
        {"a cache board",
         [](const Core::DevicePtr &) {
             set(firstController(), ATTR_NAME_CACHE_BOARD_PRESENT, ATTR_VALUE_CACHE_BOARD_PRESENT_TRUE);
         },
         {reenumerate, levels,
          "ATTR_NAME_ARRAY_ACCELERATOR: ATTR_VALUE_ARRAY_ACCELERATOR_ENABLED (default) "
          "ATTR_VALUE_ARRAY_ACCELERATOR_DISABLED"}},
        {"a cache whose battery was removed",
         [](const Core::DevicePtr &) {
             set(firstController(), ATTR_NAME_CACHE_BOARD_PRESENT, ATTR_VALUE_CACHE_BOARD_PRESENT_TRUE);
             set(firstController(), ATTR_NAME_CACHE_STATE, ATTR_VALUE_CACHE_STATE_DISABLED_BATTERY_WAS_HOT_REMOVED);
         },
         {reenumerate, levels}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::DevicePtr array = gappedNumbers();
        c.prepare(array);
        EXPECT_EQ(offeredArguments(describe(array)), c.offered);
        // The switch is static and outlives the case, so it is turned off again for the cases and
        // tests that follow.
        CapabilityMask::Set(CapabilityMask::KORR, false);
    }
}

TEST(CreateLogicalDrive, APathEndsInTheLargestSizeAndTheVolumesTheControllerHasRoomFor)
{
    // At most five drives and three present leave room for two, the limit on the volumes that is
    // checked below.
    const Core::DevicePtr array = gappedNumbers();
    setPrivateText(firstController(), ATTR_NAME_MAX_LOGICAL_VOLUMES, "5");
    set(firstController(), ATTR_NAME_LOGICAL_DRIVE_COUNT, "3");
    // The description is a tree in which each chosen value leads to the next argument: level,
    // stripe, sectors, and then size and volumes. The test follows one path down and asserts each
    // node before it goes on.
    const Core::CapabilityPtr raid5 =
        valueOf(argumentOf(describe(array), ATTR_NAME_RAID), ATTR_NAME_RAID, ATTR_VALUE_RAID_5);
    ASSERT_NE(raid5.get(), nullptr);
    const Core::CapabilityPtr stripes = argumentOf(raid5, ATTR_NAME_STRIPE_SIZE);
    ASSERT_NE(stripes.get(), nullptr);
    // The default stripe is found by its mark and not by its size, so the test does not depend on
    // which one it is.
    const Core::CapabilityPtr stripe = valueOf(stripes, ATTR_NAME_DEFAULT_VALUE, ATTR_VALUE_DEFAULT_VALUE_TRUE);
    ASSERT_NE(stripe.get(), nullptr);
    const Core::CapabilityPtr sectors = argumentOf(stripe, ATTR_NAME_SECTORS);
    EXPECT_EQ(offeredArguments(stripe), std::vector<std::string>{"ATTR_NAME_SECTORS: 63 32 (default)"});
    struct Case {
        const char *sectors;
        const char *minimum;
    };
    // The minimum depends on the sectors: 2 cylinders of 255 x 63 blocks, or 4 of 255 x 32.
    const Case cases[] = {{"63", "32130"}, {"32", "32640"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sectors);
        const Core::CapabilityPtr value = valueOf(sectors, ATTR_NAME_SECTORS, c.sectors);
        ASSERT_NE(value.get(), nullptr);
        const Core::CapabilityPtr size = argumentOf(value, ATTR_NAME_USEABLE_BLOCKS);
        ASSERT_NE(size.get(), nullptr);
        EXPECT_EQ(text(*size, ATTR_NAME_MINIMUM_VALUE), c.minimum);
        // The free space of three drives of 1,000,000 blocks after 4,080 x 3 of them, on two data
        // drives, in whole cylinders.
        const uint64_t largest = std::stoull(text(*size, ATTR_NAME_MAXIMUM_VALUE));
        // The upper bound is 2 x 987,760 = 1,975,520 blocks. The lower one is loose, leaving room
        // for what rounding and the controller's own use take away.
        EXPECT_GT(largest, 1900000u);
        EXPECT_LE(largest, 2u * (1000000u - 12240u));
        const Core::CapabilityPtr volumes = argumentOf(value, ATTR_NAME_VOLUMES_TO_CREATE);
        ASSERT_NE(volumes.get(), nullptr);
        EXPECT_EQ(text(*volumes, ATTR_NAME_MAXIMUM_VALUE), "2");
        EXPECT_NE(argumentOf(value, ATTR_NAME_USEABLE_BLOCKS_MODIFIER).get(), nullptr);
    }
    // The largest size the description offers is one the operation takes.
    const Core::CapabilityPtr largest32 =
        argumentOf(valueOf(sectors, ATTR_NAME_SECTORS, "32"), ATTR_NAME_USEABLE_BLOCKS);
    const Core::OperationReturn result =
        create(array, {{ATTR_NAME_RAID, ATTR_VALUE_RAID_5},
                       {ATTR_NAME_STRIPE_SIZE, text(*stripe, ATTR_NAME_STRIPE_SIZE)},
                       {ATTR_NAME_SECTORS, "32"},
                       {ATTR_NAME_USEABLE_BLOCKS, text(*largest32, ATTR_NAME_MAXIMUM_VALUE)}});
    EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
}

} // namespace

namespace {

// The reads the create makes for itself before and after its set, each refused in the three ways:
// the answer names the read and the device it went to, as every refusal of a write's own read does,
// and nothing is written after it. Two volumes in the gap take numbers 2 and 4.
TEST(CreateLogicalDrive, AnOwnReadThatIsRefusedIsNamedWithItsDevice)
{
    // Which sense is refused, how its refusal must begin in the answer, and the sets that were
    // sent up to then.
    struct Case {
        const char *name;
        uint16_t index;
        uint32_t occurrence; // among the write's senses of the number
        const char *refused;
        std::vector<int> set;
    };
    // Both numbers are sensed before the first set, so a refusal for number 4 leaves number 2
    // unwritten as well. After a refused read-back number 2 has been set, but number 4 is not
    // tried.
    const Case cases[] = {
        {"the unused number's sense", 2, 0, "BMIC 0x50 index 2", {}},
        {"the further number's sense", 4, 0, "BMIC 0x50 index 4", {}},
        {"the read-back", 2, 1, "BMIC 0x50 index 2", {2}},
    };
    const sweep::FaultKind kinds[] = {sweep::FaultKind::LibraryError, sweep::FaultKind::CheckCondition,
                                      sweep::FaultKind::CommandStatus};
    for (const Case &c : cases) {
        for (sweep::FaultKind kind : kinds) {
            SCOPED_TRACE(std::string(c.name) + ", " + sweep::kindName(kind));
            const Core::DevicePtr array = gappedNumbers();
            // The fault is built for the opcode and then narrowed to one drive number; the
            // occurrence tells the sense before the set from the read-back after it.
            OstrelSim::Fault fault = sweep::faultOf({"ctl0", OSTREL_CONTROL_BMIC, kSenseConfiguration}, kind);
            fault.match.index = c.index;
            sweep::injectAtOccurrence(fault, c.occurrence);

            const Core::OperationReturn result = create(array, raid5("100000", {{ATTR_NAME_VOLUMES_TO_CREATE, "2"}}));

            OstrelSim::clearFaults();
            EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILURE);
            // rfind() from position 0 can match only at the very start, so this tests for a prefix
            // and lets more text follow; the whole text is printed on a mismatch.
            EXPECT_EQ(text(result, ATTR_NAME_REFUSED_READ).rfind(c.refused, 0), 0u)
                << text(result, ATTR_NAME_REFUSED_READ);
            // The request went to the controller through the array.
            EXPECT_EQ(text(result, ATTR_NAME_REFUSED_DEVICE).rfind(attribute(firstController(), ATTR_NAME_UNIQUE_ID), 0),
                      0u)
                << text(result, ATTR_NAME_REFUSED_DEVICE);
            EXPECT_EQ(setNumbers(), c.set);
        }
    }
}

} // namespace
