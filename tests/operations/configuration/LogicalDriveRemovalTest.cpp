/*
 * Tests the removal of an array's logical drives and the routines that spoil or stamp signatures
 * on them. A test discovers a fleet of small RAID 0 drives, runs the routine, and checks the
 * logged requests or the blocks read back. Where the log is checked, it is cleared just before the
 * routine so that setup traffic does not count. readBlock and writeBlock send real requests as
 * well, so in those tests they belong before the clearing or after the log checks.
 */
#include "tests/operations/configuration/LogicalDriveFleet.h"
#include "tests/support/DiscoveryScene.h"

#include "operations/configuration/LogicalDriveRemoval.h"

#include "commands/LogicalDriveCommand.h"
#include "commands/ReadCommandTraits.h"
#include "core/Vocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "platform/ostrel/include/ostrel.h"
#include "schema/LogicalDrive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;
using namespace LogicalDriveFleet;
using Schema::LogicalDriveRemoval;

constexpr uint8_t kRead = 0x20;
constexpr uint8_t kWrite = 0x30;

// A RAID 0 drive of 2,048 blocks on each of drives 0 and 1, at the offset, with extra keys.
std::string raid0Drive(int number, uint64_t offset, const std::string &extra = "")
{
    // 4,096 blocks striped over two drives take 2,048 on each, so drives at offsets 0 and 2,048
    // lie end to end. The extra keys must begin with a comma.
    return R"({"number": )" + std::to_string(number) + R"(, "blocks": 4096, "faultTolerance": 0, "drives": [0, 1])" +
           extra + R"(, "layout": {"stripeSize": 16, "dataOffset": )" + std::to_string(offset) + "}}";
}

Schema::LogicalDrive *driveNumbered(int number)
{
    // Null when there is no such drive. The raw pointer does not keep the device alive, so it is
    // good only while the tree holds the device.
    return dynamic_cast<Schema::LogicalDrive *>(logicalDriveDevice(number).get());
}

// The drive numbers of the requests of the opcode that reached ctl0, in order.
std::vector<int> drivesOf(uint8_t opcode)
{
    // Requests that were answered with an error are listed too; the test of a failing
    // configuration change relies on that.
    std::vector<int> drives;
    for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog())
        if (entry.device == "ctl0" && entry.function == OstrelSim::Function::ControlObject && entry.opcode == opcode)
            drives.push_back(entry.bmicIndex);
    return drives;
}

// The blocks that the requests of the opcode reached, in order.
std::vector<uint32_t> blocksOf(uint8_t opcode)
{
    std::vector<uint32_t> blocks;
    for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog())
        if (entry.device == "ctl0" && entry.function == OstrelSim::Function::ControlObject && entry.opcode == opcode)
            blocks.push_back(entry.parameter);
    return blocks;
}

std::vector<uint8_t> readBlock(Schema::LogicalDrive &drive, uint32_t block)
{
    SenseLogicalDriveCommand<ReadLogicalDriveTrait> read(drive.GetDriveNumber(), block, 1);
    BMICDevice &bmic = drive;
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has one to
    // return.
    EXPECT_TRUE(read.execute(bmic));
    return std::vector<uint8_t>(read.payload()->ARRAY, read.payload()->ARRAY + 512);
}

void writeBlock(Schema::LogicalDrive &drive, uint32_t block, const std::vector<uint8_t> &bytes)
{
    Common::copy_ptr<_READ_WRITE_BUFFER> data;
    std::memcpy(data->ARRAY, bytes.data(), 512);
    SetLogicalDriveCommand<WriteLogicalDriveTrait> write(drive.GetDriveNumber(), data, block, 1);
    BMICDevice &bmic = drive;
    ASSERT_TRUE(write.execute(bmic));
}

// A partition-table header that names its backup at the block.
std::vector<uint8_t> gptHeader(uint64_t backup)
{
    // The 0xA5 filling makes a byte that a routine changes by mistake stand out. Bytes 0 to 7 hold
    // the signature and bytes 32 to 39 the address of the backup header, as in a GUID partition
    // table.
    std::vector<uint8_t> block(512, 0xA5);
    std::memcpy(block.data(), "EFI PART", 8);
    std::memcpy(block.data() + 32, &backup, sizeof backup);
    return block;
}

std::vector<uint8_t> spoiledGptHeader(uint64_t backup)
{
    std::vector<uint8_t> block = gptHeader(backup);
    // Nine bytes are copied, the text and its terminating zero, so byte 8 is expected to turn from
    // 0xA5 to 0 along with the signature.
    std::memcpy(block.data(), "DEADDEAD", 9);
    return block;
}

TEST(RemoveLogicalDrives, RemovesTheHighestDataOffsetFirstAndTellsTheLibrary)
{
    struct Case {
        const char *name;
        std::vector<uint64_t> offsets; // of drives 0, 1, ...
        std::vector<int> order;
    };
    // In the first case 4,096 belongs to drive 1, 2,048 to drive 0 and 0 to drive 2, hence the
    // order 1, 0, 2. In the second, 0x80000000 is 2^31, which would be negative in a signed 32-bit
    // comparison and put drive 1 last.
    const Case cases[] = {
        {"offsets 2048, 4096 and 0", {2048, 4096, 0}, {1, 0, 2}},
        {"an offset past 32 bits is the highest", {4096, 0x80000000ull, 0}, {1, 0, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string drives;
        for (std::size_t n = 0; n < c.offsets.size(); ++n)
            drives += (n == 0 ? "" : ", ") + raid0Drive(static_cast<int>(n), c.offsets[n]);
        const Core::DevicePtr array = discoveredArray(fleetOf(drives, 2));
        ASSERT_NE(array.get(), nullptr);
        OstrelSim::clearRequestLog();

        const Core::OperationReturn result = Schema::RemoveLogicalDrives(array);

        EXPECT_TRUE(result.IsSuccess());
        EXPECT_EQ(drivesOf(kSetConfiguration), c.order);
        // Each removed drive has to bring one notice to the library, so three drives make three,
        // each with two bytes of data.
        int notices = 0;
        for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog())
            if (entry.function == OstrelSim::Function::SetObjectInfo &&
                entry.code == OSTREL_SET_LOGICAL_DRIVES_CHANGED) {
                ++notices;
                EXPECT_EQ(entry.length, 2u);
            }
        EXPECT_EQ(notices, static_cast<int>(c.offsets.size()));
        reenumerate();
        EXPECT_TRUE(devicesOfType(ATTR_VALUE_TYPE_LOGICAL_DRIVE).empty());
    }
}

TEST(RemoveLogicalDrives, LeavesTheBlocksOfAFailedDriveAlone)
{
    const std::string media = R"(, "media": [{"block": 0, "holds": "55AA"}])";
    const Core::DevicePtr array =
        discoveredArray(fleetOf(raid0Drive(0, 0, media + R"(, "status": 1)") + ", " + raid0Drive(1, 2048, media), 2));
    ASSERT_NE(array.get(), nullptr);
    ASSERT_EQ(logicalDriveAttribute(0, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILED);
    OstrelSim::clearRequestLog();

    EXPECT_TRUE(Schema::RemoveLogicalDrives(array).IsSuccess());

    // Both drives hold the same boot record signature, so the lone write to drive 1 shows that
    // drive 0 was passed over for its failed state. Its configuration is removed all the same,
    // second because its offset is lower.
    for (int drive : drivesOf(kRead))
        EXPECT_EQ(drive, 1) << "a read of the failed drive";
    EXPECT_EQ(drivesOf(kWrite), std::vector<int>{1});
    EXPECT_EQ(drivesOf(kSetConfiguration), (std::vector<int>{1, 0}));
}

TEST(RemoveLogicalDrives, AFailedConfigurationChangeStopsTheRemoval)
{
    const Core::DevicePtr array = discoveredArray(fleetOf(raid0Drive(0, 0) + ", " + raid0Drive(1, 2048), 2));
    ASSERT_NE(array.get(), nullptr);
    // The fault stays in force, so a retry would fail as well. Drive 1 has the higher offset and
    // goes first; the single entry for it below shows one attempt and no move on to drive 0.
    OstrelSim::injectFault({.match = {.device = "ctl0", .code = kSetConfiguration},
                            .scsiStatus = 2,
                            .sense = {5, 0x24, 0},
                            .times = OstrelSim::kAlways});
    OstrelSim::clearRequestLog();

    EXPECT_FALSE(Schema::RemoveLogicalDrives(array).IsSuccess());

    EXPECT_EQ(drivesOf(kSetConfiguration), std::vector<int>{1});
    EXPECT_EQ(drivesOf(kSenseConfiguration), std::vector<int>{1}) << "drive 0 is not touched";
}

TEST(LogicalDriveRemoval, SpoilsOnlyTheSignaturesThatAreThere)
{
    struct Case {
        const char *name;
        std::string media;
        std::vector<std::pair<uint32_t, std::vector<uint8_t>>> prepared;
        void (*routine)(Schema::LogicalDrive &);
        std::vector<uint32_t> reads;
        std::vector<uint32_t> writes;
        const char *useableBlocks = nullptr;
    };
    // A drive of 4,096 blocks ends at block 4095, where a backup header is looked for when block 1
    // has no primary. A primary header names the place itself, here 100. Cut to 32 bits,
    // 0x100000005 would be 5, and the last block of 4294971392 blocks, 2^32 + 4095, would be 4095.
    // Both of those blocks hold a header, so a cut address would show up as an extra read and
    // write.
    const Case cases[] = {
        {"a boot record", R"({"block": 0, "holds": "55AA"})", {}, LogicalDriveRemoval::InvalidateBootRecord, {0}, {0}},
        {"no boot record", "", {}, LogicalDriveRemoval::InvalidateBootRecord, {0}, {}},
        {"the primary header names its backup",
         "",
         {{1, gptHeader(100)}, {100, gptHeader(100)}},
         LogicalDriveRemoval::InvalidateGptHeaders,
         {1, 100},
         {1, 100}},
        {"no primary header: the last block",
         R"({"block": 4095, "holds": "EFI PART"})",
         {},
         LogicalDriveRemoval::InvalidateGptHeaders,
         {1, 4095},
         {4095}},
        {"no header at all", "", {}, LogicalDriveRemoval::InvalidateGptHeaders, {1, 4095}, {}},
        // Past 32 bits a truncated address would name a block of data.
        {"a backup header named past 32 bits",
         "",
         {{1, gptHeader(0x100000005ull)}, {5, gptHeader(5)}},
         LogicalDriveRemoval::InvalidateGptHeaders,
         {1},
         {1}},
        {"a last block past 32 bits",
         R"({"block": 4095, "holds": "EFI PART"})",
         {},
         LogicalDriveRemoval::InvalidateGptHeaders,
         {1},
         {},
         "4294971392"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string media = c.media.empty() ? "" : R"(, "media": [)" + c.media + "]";
        ASSERT_NE(discoveredArray(fleetOf(raid0Drive(0, 0, media), 2)).get(), nullptr);
        Schema::LogicalDrive *drive = driveNumbered(0);
        ASSERT_NE(drive, nullptr);
        for (const auto &[block, bytes] : c.prepared)
            writeBlock(*drive, block, bytes);
        if (c.useableBlocks != nullptr)
            drive->SetAttribute(Core::Attribute(ATTR_NAME_USEABLE_BLOCKS, c.useableBlocks));
        OstrelSim::clearRequestLog();

        c.routine(*drive);

        EXPECT_EQ(blocksOf(kRead), c.reads);
        EXPECT_EQ(blocksOf(kWrite), c.writes);
        for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog())
            if (entry.opcode == kRead)
                EXPECT_EQ(entry.tag, 1u);
    }
}

TEST(LogicalDriveRemoval, SpoiledSignaturesChangeOnlyTheirOwnBytes)
{
    ASSERT_NE(discoveredArray(fleetOf(raid0Drive(0, 0, R"(, "media": [{"block": 0, "holds": "55AA"}])"), 2)).get(),
              nullptr);
    Schema::LogicalDrive *drive = driveNumbered(0);
    ASSERT_NE(drive, nullptr);
    writeBlock(*drive, 1, gptHeader(0x800));
    writeBlock(*drive, 0x800, gptHeader(0x800));

    LogicalDriveRemoval::InvalidateBootRecord(*drive);
    LogicalDriveRemoval::InvalidateGptHeaders(*drive);

    // The last two bytes of the boot record, 55 AA, become DE AD, and the rest must still be the
    // filling.
    std::vector<uint8_t> bootRecord(512, 0xA5);
    bootRecord[510] = 0xDE;
    bootRecord[511] = 0xAD;
    EXPECT_EQ(readBlock(*drive, 0), bootRecord);
    EXPECT_EQ(readBlock(*drive, 1), spoiledGptHeader(0x800));
    EXPECT_EQ(readBlock(*drive, 0x800), spoiledGptHeader(0x800));
}

TEST(LogicalDriveRemoval, EnsureVolumeSignatureStampsOnlyAZeroSignature)
{
    struct Case {
        const char *name;
        std::vector<uint8_t> record;
        bool storageSystem;
        std::vector<uint8_t> expected;
        uint32_t tag;
    };
    std::vector<uint8_t> blank(512, 0);
    std::vector<uint8_t> stamped = blank;
    stamped[440] = 0x12;
    stamped[441] = 0x34;
    stamped[442] = 0x56;
    stamped[443] = 0x78;
    std::vector<uint8_t> taken = blank;
    // The last of the four bytes alone is set, so a check of just the first ones would take the
    // signature for zero and overwrite it.
    taken[443] = 1;
    const Case cases[] = {
        {"a zero signature gets the configuration's, most significant byte first", blank, false, stamped, 1},
        {"a storage system's drive takes tag 0", blank, true, stamped, 0},
        {"one non-zero byte keeps the signature", taken, false, taken, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(discoveredArray(fleetOf(raid0Drive(0, 0), 2)).get(), nullptr);
        Schema::LogicalDrive *drive = driveNumbered(0);
        ASSERT_NE(drive, nullptr);
        writeBlock(*drive, 0, c.record);
        Common::copy_ptr<_LOGICAL_DRIVE_CONFIG> configuration;
        configuration->dwSignature = 0x12345678;
        OstrelSim::clearRequestLog();

        LogicalDriveRemoval::EnsureVolumeSignature(*drive, 0, c.storageSystem, configuration);

        for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog())
            if (entry.opcode == kRead || entry.opcode == kWrite)
                EXPECT_EQ(entry.tag, c.tag);
        // A record that is to stay as it was must not be written at all, not even with the same
        // bytes. The block is read back after the log checks so that this read does not enter
        // them.
        EXPECT_EQ(blocksOf(kWrite).size(), c.record == c.expected ? 0u : 1u);
        EXPECT_EQ(readBlock(*drive, 0), c.expected);
    }
}

} // namespace
