/*
 * Checks the record that creating and extending a logical drive write when the size lies near
 * 65,535 cylinders. Each test discovers a simulated controller, performs the write, decodes the
 * last configuration sent to ctl0 and compares it field by field. It then discovers again and
 * checks the size the drive reports. One table of sizes serves both the create and the extend
 * test, while a third test creates a small drive on a number that a large one has just left. The
 * request log is cleared during set-up, so a decoded record comes from the operation under test.
 */
#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/operations/configuration/LogicalDriveFleet.h"
#include "tests/support/DiscoveryScene.h"

#include "operations/configuration/WriteCreateLogicalDrive.h"
#include "operations/configuration/WriteDeleteLogicalDrive.h"
#include "operations/configuration/WriteExtendLogicalDrive.h"

#include "commands/payloads/LogicalDriveConfig.h"
#include "core/Vocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "platform/ostrel/include/ostrel_sim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;
using namespace ConfigurationScene;
using namespace LogicalDriveFleet;

// Mask for the flag in bLogicalDriveProperty that says the size is in the 64-bit field.
constexpr uint8_t kBigSize = 0x01;

// Logical drive 0, RAID 0 on physical drive 0 of 1,200,000,000 blocks, of the blocks given at
// 255 heads and the sectors given (its size in the 64-bit field where asked); discovered, with
// the controller ready for transformations.
void discoverDrive(uint64_t blocks, int sectors, bool bigSize = false)
{
    // The ull suffix keeps the product and the division in 64 bits. 8,160 blocks at 32 sectors
    // give 8160 / (255 * 32) = 1 cylinder, and a drive past the limit is held at 65,535.
    const uint64_t cylinders = std::min<uint64_t>(blocks / (255ull * sectors), 65535);
    discoveredArray(simctl001With(
        R"(, "logicalDrives": [{"number": 0, "blocks": )" + std::to_string(blocks) +
        R"(, "faultTolerance": 0, "drives": [0], "layout": {"stripeSize": 16, "dataOffset": 0, "heads": 255,)" +
        R"( "sectors": )" + std::to_string(sectors) + R"(, "cylinders": )" + std::to_string(cylinders) +
        (bigSize ? R"(, "bigDrive": true)" : "") +
        R"(}}], "physicalDrives": [{"number": 0, "blocks": 1200000000}, {"number": 1, "blocks": 1000000}])"));
    set(firstController(), ATTR_NAME_TRANSFORMATION_CACHE_SIZE, "8");
    set(firstController(), ATTR_NAME_CACHE_STATUS, ATTR_VALUE_CACHE_STATUS_OK);
    // Cleared last, so that lastWritten cannot pick up a request from the discovery above.
    OstrelSim::clearRequestLog();
}

// Decodes the last payload sent to ctl0 with this opcode. The copy is bounded by the smaller of
// payload and record: a short payload leaves the remaining fields zero, and extra bytes are
// ignored.
_LOGICAL_DRIVE_CONFIG lastWritten(uint8_t opcode)
{
    const std::vector<uint8_t> data = lastDataOut("ctl0", opcode);
    _LOGICAL_DRIVE_CONFIG written{};
    std::memcpy(&written, data.data(), std::min(data.size(), sizeof written));
    return written;
}

// One requested size and the record expected for it; the same row must hold for a create and for
// an extend.
struct Case {
    uint64_t size;
    int sectors;
    bool bigSize;
    // Blocks the drive reports afterwards. A narrow size is cut to whole cylinders: 534,765,599 at
    // 32 sectors is 65,534 full cylinders of 8,160, hence 534,757,440. A size in the 64-bit field
    // is kept to the block.
    uint64_t after;
};

// Around 65,535 cylinders: below it whole cylinders, at it the narrow geometry still, past it
// the 64-bit size with bit 0 of the property byte set.
const Case kCases[] = {
    {534765599, 32, false, 534757440},  {534765600, 32, false, 534765600},   {534765601, 32, true, 534765601},
    {534773760, 32, true, 534773760},   {1052819774, 63, false, 1052803710}, {1052819775, 63, false, 1052819775},
    {1052819776, 63, true, 1052819776}, {1052835840, 63, true, 1052835840},
};

// Checks that flag, 64-bit size and cylinder count agree with each other. The unary plus passes
// EXPECT_EQ a plain value instead of a reference to a field of the record.
void expectRecord(const _LOGICAL_DRIVE_CONFIG &written, const Case &c)
{
    EXPECT_EQ(written.bLogicalDriveProperty & kBigSize, c.bigSize ? kBigSize : 0);
    EXPECT_EQ(+written.qwBigBlocksInLogicalDrive, c.bigSize ? c.size : 0u);
    // Past the limit the count stays at 65,535: 534,773,760 / 8,160 would be 65,536. Below it the
    // count comes from the rounded size, not the requested one.
    EXPECT_EQ(+written.logicalDriveParamTable.wMaxCylinders, std::min<uint64_t>(c.after / (255u * c.sectors), 65535));
}

// The new drive becomes number 1 beside a drive 0 of a single cylinder, and its record goes out
// with kSetConfiguration.
TEST(CylinderLimitRecord, ACreateWritesASizePastTheLimitInThe64BitField)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(std::to_string(c.size) + " at " + std::to_string(c.sectors) + " sectors");
        discoverDrive(8160, 32);
        const Core::OperationReturn result =
            perform(logicalDriveDevice(0)->GetParent(), new Operations::WriteCreateLogicalDrive(),
                    {{ATTR_NAME_RAID, ATTR_VALUE_RAID_0},
                     {ATTR_NAME_STRIPE_SIZE, "16"},
                     {ATTR_NAME_SECTORS, std::to_string(c.sectors)},
                     {ATTR_NAME_USEABLE_BLOCKS, std::to_string(c.size)}});
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        expectRecord(lastWritten(kSetConfiguration), c);
        // The reported size is read from a new discovery, so it shows what the simulated
        // controller made of the record and not what the operation left in memory.
        reenumerate();
        readEverything();
        EXPECT_EQ(logicalDriveAttribute(1, ATTR_NAME_USEABLE_BLOCKS), std::to_string(c.after));
    }
}

// Unlike a create, an extend sends its record with kChangeConfiguration and starts from a
// configuration that already has a size.
TEST(CylinderLimitRecord, AnExtendWritesTheFlagWithThe64BitSizeAndClearsItWithANarrowOne)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(std::to_string(c.size) + " at " + std::to_string(c.sectors) + " sectors");
        // Two whole cylinders short of the limit, its size in the 64-bit field as a drive past the
        // limit would carry it: a narrow size must clear the flag.
        const uint64_t start = 65533ull * 255 * c.sectors;
        // The start is below every size in the table. At 32 sectors it is 65,533 * 8,160 =
        // 534,749,280, so even the smallest case, which ends at 534,757,440, still grows by one
        // cylinder.
        discoverDrive(start, c.sectors, true);
        const Core::OperationReturn result = perform(logicalDriveDevice(0), new Operations::WriteExtendLogicalDrive(),
                                                     {{ATTR_NAME_USEABLE_BLOCKS, std::to_string(c.size)}});
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        expectRecord(lastWritten(kChangeConfiguration), c);
        reenumerate();
        readEverything();
        EXPECT_EQ(logicalDriveAttribute(0, ATTR_NAME_USEABLE_BLOCKS), std::to_string(c.after));
    }
}

// A deleted drive's configuration still holds its 64-bit size and flag when its number is created
// again: a narrow size must not inherit them.
TEST(CylinderLimitRecord, ACreateOnTheNumberOfADeletedLargeDriveWritesItsOwnSize)
{
    // Drive 1 has 534,765,601 blocks, one more than 65,535 cylinders of 8,160 hold, so it needs
    // the 64-bit field.
    discoveredArray(simctl001With(
        R"(, "logicalDrives": [)" + logicalDrive(0, "[0]", 0, 0) +
        R"(, {"number": 1, "blocks": 534765601, "faultTolerance": 0, "drives": [0], "layout": {"stripeSize": 16,)"
        R"( "dataOffset": 8160, "heads": 255, "sectors": 32, "cylinders": 65535, "bigDrive": true}}],)"
        R"( "physicalDrives": [{"number": 0, "blocks": 1200000000}])"));
    ASSERT_EQ(text(perform(logicalDriveDevice(1), new Operations::WriteDeleteLogicalDrive()), ATTR_NAME_STATUS),
              ATTR_VALUE_STATUS_SUCCESS);
    reenumerate();
    readEverything();
    // Number 1 must be free before the create, otherwise the new drive would get another number
    // and the test would prove nothing about leftovers.
    ASSERT_EQ(logicalDriveAttribute(1, ATTR_NAME_USEABLE_BLOCKS), "(no drive)");

    // 32,640 blocks are exactly four cylinders of 8,160, so rounding cannot change the size and
    // the drive must report the same number.
    const Core::OperationReturn result =
        perform(logicalDriveDevice(0)->GetParent(), new Operations::WriteCreateLogicalDrive(),
                {{ATTR_NAME_RAID, ATTR_VALUE_RAID_0},
                 {ATTR_NAME_STRIPE_SIZE, "16"},
                 {ATTR_NAME_SECTORS, "32"},
                 {ATTR_NAME_USEABLE_BLOCKS, "32640"}});
    EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    const _LOGICAL_DRIVE_CONFIG written = lastWritten(kSetConfiguration);
    EXPECT_EQ(written.bLogicalDriveProperty & kBigSize, 0);
    EXPECT_EQ(+written.qwBigBlocksInLogicalDrive, 0u);
    reenumerate();
    readEverything();
    EXPECT_EQ(logicalDriveAttribute(1, ATTR_NAME_USEABLE_BLOCKS), "32640");
}

} // namespace
