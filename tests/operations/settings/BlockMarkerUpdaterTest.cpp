/*
 * Runs the block marker updater against a simulated logical drive and checks, from the simulator's
 * request log, which blocks it reads and writes and in what order. Each case builds its drive
 * through discoveredDrive, which ends by clearing the log, so that only the updater's own requests
 * are compared. Blocks that hold HBlk are expected to hold DBlk afterwards, while a neighbour that
 * is merely read along with them stays unwritten. The log has to be compared before blockOn reads
 * a block back, because that read is a request too.
 */
#include "tests/operations/settings/SettingsScene.h"
#include "tests/support/DiscoveryScene.h"

#include "operations/common/BlockMarkerUpdater.h"

#include "operations/common/LogicalDriveVocabulary.h"

#include "commands/LogicalDriveCommand.h"
#include "commands/ReadCommandTraits.h"
#include "core/Vocabulary.h"
#include "schema/LogicalDrive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace SettingsScene;

constexpr uint8_t kRead = 0x20;
constexpr uint8_t kWrite = 0x30;

// Logical drive 0 of ctl0 with the described blocks, discovered, its useable blocks as given.
Schema::LogicalDrive *discoveredDrive(const std::string &media, const char *useableBlocks)
{
    DiscoveryScene::attachArraysAndLogicalDrives();
    DiscoveryScene::loadFleet(DiscoveryScene::simctl001With(
        R"(, "logicalDrives": [{"number": 0, "blocks": 16065000, "drives": [0, 1], "faultTolerance": 2,
              "media": [)" +
        media + "]}]"));
    DiscoveryScene::reenumerate();
    const Core::DeviceList drives = DiscoveryScene::devicesOfType(ATTR_VALUE_TYPE_LOGICAL_DRIVE);
    if (drives.empty())
        return nullptr;
    (*drives.begin())->SetAttribute(Core::Attribute(ATTR_NAME_USEABLE_BLOCKS, useableBlocks));
    // Whatever discovery asked of the drives is dropped here, so the exact read lists start at the
    // updater's first request.
    OstrelSim::clearRequestLog();
    // The caller gets a plain pointer: the list that held a reference ends here, so the discovered
    // tree has to keep the drive alive. A device of another class gives null, on which the tests
    // stop.
    return dynamic_cast<Schema::LogicalDrive *>((*drives.begin()).get());
}

// The blocks that the requests of the opcode reached, in order.
std::vector<uint32_t> blocksOf(uint8_t opcode)
{
    std::vector<uint32_t> blocks;
    for (const OstrelSim::LogEntry &entry : callsOf(OstrelSim::Function::ControlObject))
        if (entry.opcode == opcode)
            blocks.push_back(entry.parameter);
    return blocks;
}

std::vector<uint8_t> blockOn(Schema::LogicalDrive &drive, uint32_t block)
{
    // A single block is asked for, so 512 bytes of the payload are the whole answer.
    SenseLogicalDriveCommand<ReadLogicalDriveTrait> read(drive.GetDriveNumber(), block, 1);
    BMICDevice &bmic = drive;
    EXPECT_TRUE(read.execute(bmic));
    return std::vector<uint8_t>(read.payload()->ARRAY, read.payload()->ARRAY + 512);
}

std::vector<uint8_t> markedBlock(const char *marker)
{
    std::vector<uint8_t> block(512, 0xA5);
    std::copy(marker, marker + 4, block.begin());
    return block;
}

std::vector<uint8_t> deletedBlock()
{
    std::vector<uint8_t> block = markedBlock("DBlk");
    // A rewritten block differs from a marked one in its first five bytes only: D, B, l, k and 0,
    // then the 0xA5 filling from byte 5 on.
    block[4] = 0;
    return block;
}

TEST(BlockMarkerUpdaterTest, RewritesOnlyTheBlocksThatStillCarryTheMarker)
{
    struct Case {
        const char *name;
        std::string media;
        const char *useableBlocks;
        std::vector<uint32_t> reads;
        std::vector<uint32_t> writes;
    };
    // The read lists hold a search and then a second read before the write. With the marker in
    // 12939 the search reads 1, 2 and 12939 and stops, the second pass reads 12939 and 12940, and
    // only 12939 is written. With 100 useable blocks no candidate is read although the drive has
    // 16065000 blocks: the attribute decides, not the drive's size.
    const Case cases[] = {
        {"block 2 only", R"({"block": 2, "holds": "HBlk"})", "16065000", {1, 2, 2}, {2}},
        {"blocks 1 and 2",
         R"({"block": 1, "holds": "HBlk"}, {"block": 2, "holds": "HBlk"})",
         "16065000",
         {1, 2, 1, 2},
         {1, 2}},
        {"the first candidate",
         R"({"block": 12939, "holds": "HBlk"})",
         "16065000",
         {1, 2, 12939, 12939, 12940},
         {12939}},
        {"the block after it",
         R"({"block": 12940, "holds": "HBlk"})",
         "16065000",
         {1, 2, 12939, 12940, 12939, 12940},
         {12940}},
        {"other markers are no block markers",
         R"({"block": 0, "holds": "55AA"}, {"block": 1, "holds": "EFI PART"})",
         "100",
         {1, 2},
         {}},
        {"a drive too small for a candidate", R"({"block": 12939, "holds": "HBlk"})", "100", {1, 2}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Schema::LogicalDrive *drive = discoveredDrive(c.media, c.useableBlocks);
        ASSERT_NE(drive, nullptr);
        Operations::BlockMarkerUpdater(drive).Run();
        EXPECT_EQ(blocksOf(kRead), c.reads);
        EXPECT_EQ(blocksOf(kWrite), c.writes);
        for (uint32_t block : c.writes)
            EXPECT_EQ(blockOn(*drive, block), deletedBlock()) << "block " << block;
    }
}

TEST(BlockMarkerUpdaterTest, SearchesBothGeometriesAndSendsEachReadOnce)
{
    Schema::LogicalDrive *drive = discoveredDrive("", "16065000");
    ASSERT_NE(drive, nullptr);
    // A read that a retryable sense refuses counts as a block without the marker, at once.
    OstrelSim::injectFault({.match = {.device = "ctl0", .code = kRead, .parameter = 1},
                            .scsiStatus = 2,
                            .sense = {2, 4, 0},
                            .times = OstrelSim::kAlways});
    EXPECT_FALSE(Operations::BlockMarkerUpdater(drive).HasMarkers());
    const std::vector<uint32_t> reads = blocksOf(kRead);
    // A total of 26 also shows that the refused read of block 1 was not sent a second time.
    ASSERT_EQ(reads.size(), 2u + 2 * 6 + 2 * 6) << "blocks 1 and 2, six candidate pairs per geometry";
    // 12939 comes from the 16065000 blocks: divided by 64 they give 251015, divided by 39 and
    // rounded up 6437, doubled 12874, plus 64 and 1. The second geometry starts from 251008, which
    // rounds up to the same 6437.
    EXPECT_EQ(std::vector<uint32_t>(reads.begin(), reads.begin() + 4), (std::vector<uint32_t>{1, 2, 12939, 12940}));
    // 16,065,000 blocks are 16,064,512 in whole 64 x 32 cylinders: the first candidate there.
    EXPECT_EQ(reads[14], 128 / 2 + 2 * ((16064512u / 64 + 38) / 39) + 1);
    EXPECT_TRUE(blocksOf(kWrite).empty());
    for (const OstrelSim::LogEntry &entry : callsOf(OstrelSim::Function::ControlObject))
        EXPECT_EQ(entry.tag, 1u) << "an array controller's drive";
}

} // namespace
