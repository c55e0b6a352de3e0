/*
 * Checks what the array information read derives from the physical drives and logical drives
 * behind an array. arrayOf builds a fleet, enumerates it and only then queues one reply per drive
 * and per logical drive, which the performed read uses up in that order. The published attributes
 * are then compared with numbers worked out by hand. The alignment capability is process-wide and
 * changes the results, so the fixture switches it off after each test.
 */
#include "tests/support/DiscoveryScene.h"

#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/discovery/ReadArrayInfo.h"
#include "operations/discovery/switches/CapabilityMask.h"

#include "commands/payloads/LogicalDriveConfig.h"
#include "commands/payloads/LogicalDriveStatus.h"
#include "commands/payloads/PhysicalDriveStatus.h"
#include "core/Vocabulary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;

constexpr uint8_t kIdentifyPhysicalDrive = 0x15;
constexpr uint8_t kSenseLogicalDriveStatus = 0x12;
constexpr uint8_t kSenseLogicalDriveConfiguration = 0x50;

// One scripted identify reply. The defaults describe a usable 512-byte drive with nothing
// reserved, so a case spells out only what it changes.
struct Drive {
    uint32_t blocks;
    uint32_t reserved = 0;
    uint16_t blockSize = 512;
    bool usable = true;
    // A power of two: 3 on a 512-byte drive means 512 * 8 = 4096 bytes per physical block. An
    // absurd value such as 31 has to fall back to a single sector of 512.
    uint8_t physicalExponent = 0;
    bool erasing = false;
};

// The offset and the length count blocks on each drive, not over the whole array.
struct Volume {
    uint32_t offset;
    uint32_t blocks;
    // Also a power of two, in blocks: 8 means 256 blocks or 131072 bytes, and an offset of 256
    // fits it. With 3 the unit is 8 blocks; an offset of 100 is no multiple of that, so the drive
    // counts as aligned to one sector of 512.
    uint8_t alignment = 0;
    uint16_t faultTolerance = 0;
};

using Expected = std::map<std::string, std::string>;

// The array of a controller whose logical drives 0.. each span the given data drives, with the
// drives' identify replies and the logical drives' configurations scripted in order.
Core::DevicePtr arrayOf(const std::string &dataDrives, const std::vector<Drive> &drives,
                        const std::vector<Volume> &volumes, bool scriptVolumes = true)
{
    attachArraysAndLogicalDrives();
    std::string logical;
    // Every logical drive gets the same data drives, which puts them all into one array.
    for (std::size_t n = 0; n < volumes.size(); ++n)
        logical += (n == 0 ? "" : ", ") + std::string(R"({"number": )") + std::to_string(n) + R"(, "drives": )" +
                   dataDrives + "}";
    loadFleet(simctl001With(R"(, "logicalDrives": [)" + logical + "]"));
    reenumerate();
    // The replies below are queued only after the enumeration, since each can be used once and
    // discovery would otherwise consume them.
    OstrelSim::clearRequestLog();
    for (const Drive &drive : drives) {
        _PHYSICAL_DRIVE_STATUS reply{};
        reply.dwTotalBlocks = drive.blocks;
        reply.dwReservedBlocks = drive.reserved;
        reply.wBlockSize = drive.blockSize;
        reply.bDeviceFlags = drive.usable ? 1 : 0;
        reply.bLogicalBlocksPerPhysicalBlock = drive.physicalExponent;
        reply.wExtraDeviceFlags = drive.erasing ? 0x10 : 0;
        // Each reply answers a single command, so the first drive asked gets the first record and
        // the second drive the second.
        answerBmic("ctl0", kIdentifyPhysicalDrive, reply, 1);
    }
    for (const Volume &volume : volumes) {
        // Leaves the logical drive commands unscripted, so that a test can put a failure there
        // itself.
        if (!scriptVolumes)
            break;
        _LOGICAL_DRIVE_STATUS status{};
        answerBmic("ctl0", kSenseLogicalDriveStatus, status, 1);
        _LOGICAL_DRIVE_CONFIG config{};
        config.dwDataOffset = volume.offset;
        config.dwBlocksPerDrive = volume.blocks;
        config.bLogicalDriveAlignment = volume.alignment;
        config.wFaultToleranceMode = volume.faultTolerance;
        answerBmic("ctl0", kSenseLogicalDriveConfiguration, config, 1);
    }
    const Core::DeviceList arrays = devicesOfType(ATTR_VALUE_TYPE_ARRAY);
    // A null pointer means that no array was discovered; callers assert on it before they use it.
    return arrays.empty() ? Core::DevicePtr() : *arrays.begin();
}

// Checks only the attributes a case names. One that must not be published is listed with the value
// "(absent)".
void expectAttributes(const Core::DevicePtr &array, const Expected &expected)
{
    for (const auto &[name, value] : expected) {
        SCOPED_TRACE(name);
        EXPECT_EQ(attributeOrAbsent(array, name.c_str()), value);
    }
}

class ReadArrayInfoTest : public ::testing::Test {
protected:
    // Runs even when a fatal assertion ends a test early, so the capability does not leak into the
    // next one.
    void TearDown() override { CapabilityMask::Set(CapabilityMask::LD_ALIGNMENT, false); }
};

TEST_F(ReadArrayInfoTest, PublishesTheSmallestDriveTheNextOffsetAndTheFreeBlocks)
{
    const std::string absent = "(absent)";
    // Expected values may cover just some of the attributes, namely those that the case is about.
    struct Case {
        const char *name;
        bool alignment;
        std::vector<Drive> drives;
        std::vector<Volume> volumes;
        Expected expected;
    };
    // Free blocks are the smallest drive's total less its reserved blocks and the next offset,
    // times the number of drives: (500 - 20 - 100) * 2 = 760, and (500 - 20 - 356) * 2 = 248 with
    // the gap. At an offset of 490 the difference is -10, which is published as 0. Logical drives
    // at 0 to 100 and from 256 leave a gap, unless the second one's alignment explains it. With
    // 4096-byte physical blocks the next offset of 100 rounds up to 104, a multiple of 8, and
    // leaves 5000 - 104 = 4896.
    const Case cases[] = {
        {"smallest drive decides",
         false,
         {{600, 30, 512}, {500, 20, 4096}},
         {{0, 100}},
         {{ATTR_NAME_TOTAL_BLOCKS_PER_PHYSICAL_DRIVE, "500"},
          {ATTR_NAME_RIS_BLOCKS_PER_PHYSICAL_DRIVE, "20"},
          {ATTR_NAME_PHYSICAL_DRIVE_BLOCK_SIZE, "4096"},
          {ATTR_NAME_NEXT_DATA_OFFSET, "100"},
          {ATTR_NAME_FREE_BLOCKS, "760"},
          {ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK},
          {ATTR_NAME_LAST_DELETEABLE_LOGICAL_DRIVE, "0"},
          {ATTR_NAME_ARRAY_HAS_GAPS, absent},
          {ATTR_NAME_ALIGNMENT_SIZE, absent}}},
        {"gap between drives",
         false,
         {{500, 20}, {500, 20}},
         {{0, 100}, {256, 100}},
         {{ATTR_NAME_ARRAY_HAS_GAPS, ATTR_VALUE_ARRAY_HAS_GAPS_TRUE},
          {ATTR_NAME_STATUS, ATTR_VALUE_STATUS_LOGICAL_DRIVES_NOT_CONTIGUOUS},
          {ATTR_NAME_LAST_DELETEABLE_LOGICAL_DRIVE, "1"},
          {ATTR_NAME_NEXT_DATA_OFFSET, "356"},
          {ATTR_NAME_FREE_BLOCKS, "248"}}},
        {"aligned space is no gap",
         true,
         {{500, 20}, {500, 20}},
         {{0, 100}, {256, 100, 8}},
         {{ATTR_NAME_ARRAY_HAS_GAPS, absent},
          {ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK},
          {ATTR_NAME_ALIGNMENT_SIZE, "512"},
          {ATTR_NAME_MAX_LOGICAL_DRIVE_ALIGNMENT_SIZE, "131072"},
          {ATTR_NAME_TOTAL_BLOCKS_FOR_ALIGNMENT, "0"},
          {ATTR_NAME_NEXT_DATA_OFFSET, "356"}}},
        {"first drive not at the start",
         false,
         {{500, 20}},
         {{100, 100}},
         {{ATTR_NAME_ARRAY_HAS_GAPS, ATTR_VALUE_ARRAY_HAS_GAPS_TRUE}}},
        {"unaligned offset counts a sector",
         true,
         {{500, 0}},
         {{0, 100}, {100, 100, 3}},
         {{ATTR_NAME_MAX_LOGICAL_DRIVE_ALIGNMENT_SIZE, "512"}, {ATTR_NAME_ARRAY_HAS_GAPS, absent}}},
        {"no logical drive space left: free floors at 0",
         false,
         {{500, 20}},
         {{0, 490}},
         {{ATTR_NAME_FREE_BLOCKS, "0"}, {ATTR_NAME_NEXT_DATA_OFFSET, "490"}}},
        {"bogus physical block size counts a sector",
         true,
         {{500, 0, 4096, true, 31}},
         {{0, 100}},
         {{ATTR_NAME_ALIGNMENT_SIZE, "512"}}},
        {"alignment of 4 KiB physical blocks rounds the next offset",
         true,
         {{5000, 0, 512, true, 3}},
         {{0, 100}},
         {{ATTR_NAME_ALIGNMENT_SIZE, "4096"},
          {ATTR_NAME_NEXT_DATA_OFFSET, "104"},
          {ATTR_NAME_ARRAY_HAS_UNALIGNED_LOGICAL_DRIVES, ATTR_VALUE_ARRAY_HAS_UNALIGNED_LOGICAL_DRIVES_TRUE},
          {ATTR_NAME_FREE_BLOCKS, "4896"}}},
        {"unusable drive fails the array",
         false,
         {{500, 20}, {500, 20, 512, false}},
         {{0, 100}},
         {{ATTR_NAME_STATUS, ATTR_VALUE_STATUS_FAILED},
          {ATTR_NAME_TOTAL_BLOCKS_PER_PHYSICAL_DRIVE, "0"},
          {ATTR_NAME_FREE_BLOCKS, "0"}}},
        {"erasing drive",
         false,
         {{500, 20, 512, true, 0, true}},
         {{0, 100, 0, 1}},
         {{ATTR_NAME_STATUS, ATTR_VALUE_STATUS_HAS_ERASING_DRIVE},
          {ATTR_NAME_HAS_FAULT_TOLERANT_DRIVE, ATTR_VALUE_HAS_FAULT_TOLERANT_DRIVE_TRUE}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the array is built, so that the enumeration and the read run under the same
        // setting.
        CapabilityMask::Set(CapabilityMask::LD_ALIGNMENT, c.alignment);
        // The list has to name as many drives as there are scripted replies; the cases use one or
        // two.
        const std::string drives = c.drives.size() == 1 ? "[0]" : "[0, 1]";
        const Core::DevicePtr array = arrayOf(drives, c.drives, c.volumes);
        ASSERT_NE(array.get(), nullptr);
        const Core::OperationReturn result = array->Perform(Core::DeviceOperationPtr(new Operations::ReadArrayInfo()));
        // The operation succeeds even where the array is reported as failed: the result tells how
        // the read went, and the array's own status tells what it found.
        EXPECT_EQ(result.GetAttribute(ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        expectAttributes(array, c.expected);
    }
}

TEST_F(ReadArrayInfoTest, AFailedLogicalDriveCommandFailsTheReadAndLeavesTheStatusOut)
{
    const Core::DevicePtr array = arrayOf("[0]", {{500, 20}}, {{0, 100}}, false);
    ASSERT_NE(array.get(), nullptr);
    // Scripted after arrayOf has enumerated, so the array can still be discovered and only the
    // read meets the failure.
    failBmic("ctl0", kSenseLogicalDriveStatus);
    const Core::OperationReturn result = array->Perform(Core::DeviceOperationPtr(new Operations::ReadArrayInfo()));
    EXPECT_EQ(result.GetAttribute(ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILURE);
    // What the physical drives gave is published in spite of the failure, hence the total of 500,
    // while values that need the logical drives stay away.
    expectAttributes(array, {{ATTR_NAME_STATUS, "(absent)"},
                             {ATTR_NAME_NEXT_DATA_OFFSET, "(absent)"},
                             {ATTR_NAME_TOTAL_BLOCKS_PER_PHYSICAL_DRIVE, "500"}});
}

// A controller of 256 physical drives answers a logical drive's status longer than its record,
// with the failed-drive map behind it: one refused probe of it leaves nothing behind; the array
// read after it shows the failed drive as in a process that never met the refusal.
TEST_F(ReadArrayInfoTest, ARefusedProbeOfALogicalDriveStatusChangesNoLaterRead)
{
    // Builds the same scene with or without the refusal and returns the array's status as text, so
    // the two runs can be compared directly.
    const auto arrayStatus = [](bool refused) {
        attachArraysAndLogicalDrives();
        // Has to be armed before the load, because it takes effect on the fleet that is loaded
        // next.
        if (refused)
            refuseFirstAfterNextLoad("ctl0", kSenseLogicalDriveStatus);
        loadFleet(simctl001With(R"(, "maxPhysicalDrives": 256, "physicalDrives": [{"number": 0}, {"number": 1}],
            "logicalDrives": [{"number": 0, "drives": [0, 1], "faultTolerance": 2, "failedDrives": [1]}])"));
        // The first discovery meets the refusal; the read that matters is the one after it.
        reenumerate();
        reenumerate();
        const Core::DeviceList arrays = devicesOfType(ATTR_VALUE_TYPE_ARRAY);
        if (arrays.empty())
            return std::string("(no array)");
        const Core::DevicePtr array = *arrays.begin();
        array->Perform(Core::DeviceOperationPtr(new Operations::ReadArrayInfo()));
        return attributeOrAbsent(array, ATTR_NAME_STATUS);
    };
    const std::string afterRefusal = arrayStatus(true);
    const std::string fresh = arrayStatus(false);
    EXPECT_EQ(afterRefusal, fresh);
    // The comparison above would also hold if both runs overlooked the failed drive, so the status
    // must differ from OK as well.
    EXPECT_NE(fresh, ATTR_VALUE_STATUS_OK) << "the failed drive shows";
}

} // namespace
