/*
 * Checks what a simulated controller does with logical drive configurations written to it. Tests
 * load a fleet, sense a drive's configuration with 0x50, edit the record and write it back with
 * 0x51 to set, create or delete, or with 0x54 to change. They then sense again, to see either the
 * new layout or an untouched old one. The recurring rules are that ranges on shared physical
 * drives may not overlap, that blocks per drive are whole stripes worked out by the controller,
 * and that a refusal leaves no trace. A few tests cover extended drive maps, saved state and
 * reordering.
 */
#include "OstrelTestSupport.h"

#include "commands/payloads/IdentifyController.h"
#include "commands/payloads/IdentifyLogicalDrive.h"
#include "commands/payloads/LogicalDriveConfig.h"
#include "commands/payloads/LogicalDriveStatus.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>

namespace {

using namespace OstrelTest;

// Two RAID 5 drives one after the other on drives 0-2 (each 8,160 blocks: one cylinder of 255 x
// 32, 4,080 blocks per drive in stripes of 16) and a mirror on drives 3-4; drive 5 is unassigned.
std::string fleet(const std::string &controllerExtras = "")
{
    // The extras are pasted in straight after the name, so a non-empty text must end with its own
    // comma, as in the transformation test.
    return R"({"controllers": [{"name": "ctl", )" + controllerExtras + R"(
  "logicalDrives": [
    {"number": 0, "blocks": 8160, "faultTolerance": 3, "drives": [0, 1, 2],
     "layout": {"stripeSize": 16, "dataOffset": 0, "blocksPerDrive": 4080, "heads": 255, "sectors": 32, "cylinders": 1}},
    {"number": 1, "blocks": 8160, "faultTolerance": 3, "drives": [0, 1, 2],
     "layout": {"stripeSize": 16, "dataOffset": 4080, "blocksPerDrive": 4080, "heads": 255, "sectors": 32, "cylinders": 1}},
    {"number": 2, "blocks": 8160, "faultTolerance": 2, "drives": [3, 4],
     "layout": {"stripeSize": 16, "dataOffset": 0, "blocksPerDrive": 8160, "heads": 255, "sectors": 32, "cylinders": 1}}],
  "physicalDrives": [{"number": 0}, {"number": 1}, {"number": 2}, {"number": 3}, {"number": 4}, {"number": 5}]
}]})";
}

void *controller()
{
    // Looked up on each call instead of being kept, so the handle belongs to the fleet loaded
    // last.
    return arrayControllers().at(0);
}

std::vector<uint8_t> configuration(uint16_t drive, uint32_t length = 512)
{
    // 512 bytes hold the record with its basic drive maps. Callers that need the extended map of a
    // large controller ask for 1088.
    return sense(controller(), 0x50, length, 0, drive).data;
}

_LOGICAL_DRIVE_CONFIG configurationRecord(uint16_t drive)
{
    return recordOf<_LOGICAL_DRIVE_CONFIG>(configuration(drive));
}

// Sends a configuration with set (0x51) or change (0x54) and gives the call's outcome.
BmicCall write(uint8_t opcode, uint16_t drive, const std::vector<uint8_t> &bytes)
{
    BmicCall call(opcode, static_cast<uint32_t>(bytes.size()));
    call.data = bytes;
    call.record.index = drive;
    // A controller's refusal does not show here: the library reports success for having delivered
    // the command, and the verdict is in scsiStatus of the returned call. Callers have to check
    // that themselves.
    EXPECT_EQ(call.send(controller(), OSTREL_DIRECTION_OUT), OSTREL_STATUS_SUCCESS);
    return call;
}

BmicCall write(uint8_t opcode, uint16_t drive, const _LOGICAL_DRIVE_CONFIG &record)
{
    // Sends exactly the record and nothing after it, so this overload cannot carry an extended
    // drive map.
    const auto *at = reinterpret_cast<const uint8_t *>(&record);
    return write(opcode, drive, std::vector<uint8_t>(at, at + sizeof record));
}

// The SCSI form of a refusal: status 2 is a check condition, sense key 5 an illegal request, and
// code 0x26 an invalid field in the parameter list. The mask drops the flag bits that share the
// byte with the sense key.
void expectRefusedAsBadParameter(const BmicCall &call)
{
    EXPECT_EQ(+call.record.scsiStatus, 2);
    EXPECT_EQ(call.sense[2] & 0x0F, 0x05);
    EXPECT_EQ(+call.sense[12], 0x26);
    EXPECT_EQ(+call.record.commandStatus, 1);
}

// A one-cylinder drive (255 x 32 blocks) at the offset on the drives of the map (drives 0-7).
_LOGICAL_DRIVE_CONFIG newDrive(uint8_t map, uint16_t faultTolerance, uint32_t offset)
{
    _LOGICAL_DRIVE_CONFIG record{};
    // The drives go into both the 32-bit map and the first byte of the big map, bit n for drive n.
    // 0x07 is drives 0 to 2, which also makes the assigned count 3. A map of 0 gives a count of 0,
    // which a set takes as a deletion unless the caller fills in the count.
    record.dwDriveAssignmentMap = map;
    record.pbBigDriveAssignmentMap[0] = map;
    record.wAssignedDrives = static_cast<uint16_t>(__builtin_popcount(map));
    record.wFaultToleranceMode = faultTolerance;
    record.bDataDistributionMode = 2;
    record.wBlockSize = 512;
    record.wDistribution = 16;
    record.dwDataOffset = offset;
    // 255 x 32 x 1 is 8,160 blocks. Blocks per drive stay 0 in the record; the controller works
    // them out.
    record.logicalDriveParamTable.bMaxHeads = 255;
    record.logicalDriveParamTable.bSectorsPerTrack = 32;
    record.logicalDriveParamTable.wMaxCylinders = 1;
    return record;
}

using Edit = std::function<void(_LOGICAL_DRIVE_CONFIG &)>;

// Moves a drive and sizes it in cylinders of 8,160 blocks, given the usual heads and sectors. The
// values are captured by copy, because the edit runs long after this function has returned.
Edit offsetAndCylinders(uint32_t offset, uint16_t cylinders)
{
    return [=](_LOGICAL_DRIVE_CONFIG &r) {
        r.dwDataOffset = offset;
        r.logicalDriveParamTable.wMaxCylinders = cylinders;
    };
}

// A drive the fleet gives no blocks per drive reports the whole stripes the controller lays out,
// so it reads the same before and after it is written back unchanged.
TEST(LogicalDriveWrites, ADefaultFootprintIsWholeStripesAndARewriteKeepsIt)
{
    struct Case {
        const char *name;
        uint64_t blocks;
        const char *drives;
        int faultTolerance;
        uint32_t blocksPerDrive;
    };
    // Blocks per drive are the stripes needed on one data drive, rounded up, times 16. 10,000
    // blocks over two data drives make 10,000 / 32 = 312.5, so 313 stripes and 5,008 blocks. RAID
    // 1+0 on four drives also has two data drives and ends at the same figure.
    const Case cases[] = {
        {"RAID 5 of 10,240 blocks on three data drives: 214 stripes", 10240, "[0, 1, 2, 3]", 3, 3424},
        {"RAID 5 of 10,000 blocks on two data drives: 313 stripes", 10000, "[0, 1, 2]", 3, 5008},
        {"RAID 5 of 8,160 blocks on two data drives: stripes divide evenly", 8160, "[0, 1, 2]", 3, 4080},
        {"RAID 1+0 of 10,000 blocks: the last stripe takes the remainder", 10000, "[0, 1, 2, 3]", 2, 5008},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The layout leaves out blocks per drive, so the controller has to supply them. Its
        // geometry is 64 x 32 x 5 = 10,240 blocks, which fits only the first case. Had the rewrite
        // taken the size from it, 10,000 blocks on two data drives would turn from 5,008 into
        // 5,120 per drive.
        loadFleet(R"({"controllers": [{"name": "ctl", "logicalDrives": [{"number": 0, "blocks": )" +
                  std::to_string(c.blocks) + R"(, "faultTolerance": )" + std::to_string(c.faultTolerance) +
                  R"(, "drives": )" + c.drives +
                  R"(, "layout": {"stripeSize": 16, "heads": 64, "sectors": 32, "cylinders": 5, "bigDrive": true}}],
  "physicalDrives": [{"number": 0}, {"number": 1}, {"number": 2}, {"number": 3}]}]})");
        const _LOGICAL_DRIVE_CONFIG before = configurationRecord(0);
        EXPECT_EQ(+before.dwBlocksPerDrive, c.blocksPerDrive);

        EXPECT_EQ(+write(0x54, 0, before).record.scsiStatus, 0);
        EXPECT_EQ(+configurationRecord(0).dwBlocksPerDrive, c.blocksPerDrive);
    }
}

TEST(LogicalDriveWrites, AChangeLandsUnlessItsRangeLiesOverAnotherDriveOnTheSameDrives)
{
    // Refused cases give 0 for the two figures at the end, which are then not looked at.
    struct Case {
        const char *name;
        uint16_t drive;
        Edit edit;
        bool accepted;
        uint32_t offset;         // read back when accepted
        uint32_t blocksPerDrive; // read back when accepted
    };
    // Drive 1 occupies blocks 4,080 to 8,159 of physical drives 0 to 2. Starting at 4,079 hits the
    // last block of drive 0, while 4,080 touches it without overlap. Two cylinders are 16,320
    // blocks: 8,160 per drive in RAID 5 on three drives, but the full 16,320 in a mirror.
    const Case cases[] = {
        {"moved up into free space", 1, offsetAndCylinders(8160, 1), true, 8160, 4080},
        {"grown, starting exactly at the end of the drive before", 1, offsetAndCylinders(4080, 2), true, 4080, 8160},
        {"moved one block into the drive before", 1, offsetAndCylinders(4079, 1), false, 0, 0},
        {"grown over the drive after", 0, offsetAndCylinders(0, 2), false, 0, 0},
        {"grown on drives no other drive uses", 2, offsetAndCylinders(0, 2), true, 0, 16320},
        {"laid onto a drive of another, over its range", 2,
         [](_LOGICAL_DRIVE_CONFIG &r) {
             // Drives 2 and 3. The mirror's range begins at block 0, which logical drive 0 already
             // holds on drive 2.
             r.dwDriveAssignmentMap = 0x0C;
             r.pbBigDriveAssignmentMap[0] = 0x0C;
         },
         false, 0, 0},
        {"no data drives", 2,
         [](_LOGICAL_DRIVE_CONFIG &r) {
             // The assigned count keeps its old value, so the refusal comes from the empty map.
             // Deleting takes a set, not a change.
             r.dwDriveAssignmentMap = 0;
             r.pbBigDriveAssignmentMap[0] = 0;
         },
         false, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Loaded again for each case, so an accepted change cannot move the ranges the next case
        // counts on.
        loadFleet(fleet());
        const std::vector<uint8_t> before = configuration(c.drive);
        auto record = recordOf<_LOGICAL_DRIVE_CONFIG>(before);
        c.edit(record);
        BmicCall call = write(0x54, c.drive, record);
        if (!c.accepted) {
            expectRefusedAsBadParameter(call);
            // The whole buffer is compared, so a refused write may not leave even one field
            // behind.
            EXPECT_EQ(configuration(c.drive), before);
            continue;
        }
        EXPECT_EQ(+call.record.scsiStatus, 0);
        auto after = configurationRecord(c.drive);
        EXPECT_EQ(+after.dwDataOffset, c.offset);
        EXPECT_EQ(+after.dwBlocksPerDrive, c.blocksPerDrive);
        EXPECT_EQ(+after.dwDriveAssignmentMap, +record.dwDriveAssignmentMap);
        auto identify = recordOf<_IDENTIFY_LOGICAL_DRIVE>(sense(controller(), 0x10, 512, 0, c.drive).data);
        // The identify data has to follow the new size too, not just the configuration.
        EXPECT_EQ(+identify.dwBlocksOnVolume, 8160u * record.logicalDriveParamTable.wMaxCylinders);
    }
}

TEST(LogicalDriveWrites, TheConfigurationSenseAnswersWhatWasWrittenWithTheControllersOwnFigures)
{
    loadFleet(fleet());
    // Starts from a valid record of another drive, so fields not set below, the geometry among
    // them, carry over from drive 1.
    auto record = configurationRecord(1);
    record.wFaultToleranceMode = 3; // RAID 50 in two groups on six drives, as a new drive 3
    record.bDataDistributionMode = 7;
    record.bNumberOfParityGroups = 2;
    // Six drives, 0 to 5, while the assigned count still says drive 1's three. The 6 read back
    // below therefore comes from the map, and the 2 drives consumed are one for each parity group.
    record.dwDriveAssignmentMap = 0x3F;
    record.pbBigDriveAssignmentMap[0] = 0x3F;
    record.wDistribution = 32;
    // Past the 8,160 blocks already in use on these drives, so the range is free on all six.
    record.dwDataOffset = 20000;
    record.bParityShiftFactor = 64;
    record.bConfigModMajorVer = 7;
    record.bDriveTypeMixFlag = 0;
    // With the 64-bit count at 0 the size comes from the geometry: 255 x 32 x 1 = 8,160 blocks.
    record.qwBigBlocksInLogicalDrive = 0;
    ASSERT_EQ(+write(0x51, 3, record).record.scsiStatus, 0);

    auto after = configurationRecord(3);
    EXPECT_EQ(+after.wFaultToleranceMode, 3);
    EXPECT_EQ(+after.bDataDistributionMode, 7);
    EXPECT_EQ(+after.bNumberOfParityGroups, 2);
    EXPECT_EQ(+after.wAssignedDrives, 6);
    EXPECT_EQ(+after.wDrivesConsumedForFaultTolerance, 2);
    EXPECT_EQ(+after.wDistribution, 32);
    EXPECT_EQ(+after.dwDataOffset, 20000u);
    EXPECT_EQ(+after.bParityShiftFactor, 64);
    EXPECT_EQ(+after.bConfigModMajorVer, 7);
    // 8,160 blocks in stripes of 32 over four data drives: 255 stripes do not divide evenly, so
    // 64 whole rows.
    EXPECT_EQ(+after.dwBlocksPerDrive, 2048u);
}

TEST(LogicalDriveWrites, SetWithoutAssignedDrivesDeletesTheDriveAndFreesItsRange)
{
    loadFleet(fleet());
    auto record = configurationRecord(1);
    // An assigned count of 0 in a set asks for the deletion; the maps are cleared to agree with
    // it.
    record.wAssignedDrives = 0;
    record.dwDriveAssignmentMap = 0;
    record.pbBigDriveAssignmentMap[0] = 0;
    ASSERT_EQ(+write(0x51, 1, record).record.scsiStatus, 0);

    EXPECT_EQ(enumerate(controller(), OSTREL_CLASS_LOGICAL_DRIVE).size(), 2u);
    auto identify = recordOf<_IDENTIFY_CONTROLLER>(sense(controller(), 0x11, 512).data);
    EXPECT_EQ(+identify.bConfiguredLogicalDrives, 2);
    // Its number answers the empty configuration, as a number without a drive does on a controller,
    // and takes no change.
    BmicCall gone = sense(controller(), 0x50, 512, 0, 1);
    EXPECT_EQ(+gone.record.scsiStatus, 0);
    EXPECT_EQ(+recordOf<_LOGICAL_DRIVE_CONFIG>(gone.data).wAssignedDrives, 0);
    EXPECT_EQ(+recordOf<_LOGICAL_DRIVE_CONFIG>(gone.data).pbBigDriveAssignmentMap[0], 0);
    // The record itself is a valid one, taken from drive 0, so the refusal is due to the number
    // having no drive.
    EXPECT_EQ(+write(0x54, 1, configurationRecord(0)).record.scsiStatus, 2);
    // What the deleted drive held may now be taken by the drive before it.
    auto grown = configurationRecord(0);
    // 16,320 blocks over two data drives are 8,160 per drive, so drive 0 now ends where the
    // deleted drive ended, at 4,080 + 4,080.
    offsetAndCylinders(0, 2)(grown);
    EXPECT_EQ(+write(0x54, 0, grown).record.scsiStatus, 0);
}

TEST(LogicalDriveWrites, AChangeTakesTheGivenStatusSensesWhileTheOriginalLayoutStays)
{
    // The expansion is to take two status senses. Only senses of the status count it down: the two
    // of the configuration below leave it at the full 8,160 blocks.
    loadFleet(fleet(R"("transformationSenses": 2,)"));
    auto record = configurationRecord(1);
    offsetAndCylinders(8160, 1)(record);
    ASSERT_EQ(+write(0x54, 1, record).record.scsiStatus, 0);
    EXPECT_EQ(+configurationRecord(1).dwDataOffset, 8160u); // the sense answers the change at once
    // This flag bit is expected while the move is still under way.
    EXPECT_EQ(configurationRecord(1).bConfigurationFlags & 0x02, 0x02);

    struct Step {
        uint8_t status;
        uint64_t blocksLeft;
        bool original;
    };
    // The first sense reports everything left, the second half of it, the third nothing and a
    // status of 0. The original layout can be sensed only after the first step.
    const Step steps[] = {{10, 8160, true}, {10, 4080, false}, {0, 0, false}};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.blocksLeft);
        // This sense moves the expansion on by one step, so it must come once per round and before
        // the check of the original layout.
        auto status =
            recordOf<_LOGICAL_DRIVE_STATUS>(sense(controller(), 0x12, sizeof(_LOGICAL_DRIVE_STATUS), 0, 1).data);
        EXPECT_EQ(+status.bUnitStatus, step.status);
        EXPECT_EQ(+status.qwBigBlocksLeftToRecover, step.blocksLeft);
        // 0x55 senses the layout from before the change; once that is gone it answers with a check
        // condition.
        EXPECT_EQ(sense(controller(), 0x55, 512, 0, 1).record.scsiStatus, step.original ? 0 : 2);
    }
}

TEST(LogicalDriveWrites, ALargeControllerTakesTheExtendedMapAndTheWideOffset)
{
    loadFleet(R"({"controllers": [{"name": "large", "maxLogicalDrives": 64, "maxPhysicalDrives": 256,
      "raid": {"largePhysicalDrives": true},
      "logicalDrives": [{"number": 0, "blocks": 8160, "faultTolerance": 2, "drives": [3, 200],
        "layout": {"stripeSize": 16, "heads": 255, "sectors": 32, "cylinders": 1}}],
      "physicalDrives": [{"number": 3}, {"number": 200}, {"number": 201}, {"number": 202}]}]})");
    std::vector<uint8_t> bytes = configuration(0, 1088);
    auto record = recordOf<_LOGICAL_DRIVE_CONFIG>(bytes);
    // The controller says where its extended map starts. It has to lie beyond the first 512 bytes,
    // or the edits here would land in the record itself.
    const std::size_t map = record.wOffsetToExtendedDriveAssignmentMap;
    ASSERT_GE(map, 512u);
    bytes[map] = 0;                      // drive 3 leaves,
    // Drive n is bit n % 8 of byte n / 8. 201 and 202 are bits 1 and 2 of byte 25, which is 0x06;
    // drive 200 holds bit 0 already.
    bytes[map + 201 / 8] |= 0x06;        // 201 and 202 join 200: RAID 5 on three drives
    const uint64_t offset = 0x100000000; // past 32 bits
    // The basic maps reach only the low drives, so drive 3 has to be cleared here as well as in
    // the extended map.
    record.dwDriveAssignmentMap = 0;
    record.pbBigDriveAssignmentMap[0] = 0;
    record.wFaultToleranceMode = 3;
    // With all bits set, the 32-bit offset gives way to the 64-bit one, as 0x100000000 does not
    // fit in it.
    record.dwDataOffset = 0xFFFFFFFF;
    record.qwExtendedOffsetToData = offset;
    // The record was copied out before the map was edited, so it goes back over the front only and
    // the map edits behind it survive.
    std::memcpy(bytes.data(), &record, sizeof record);
    ASSERT_EQ(+write(0x54, 0, bytes).record.scsiStatus, 0);

    std::vector<uint8_t> after = configuration(0, 1088);
    auto read = recordOf<_LOGICAL_DRIVE_CONFIG>(after);
    // The record still said two drives when it was written; three is the count from the extended
    // map.
    EXPECT_EQ(+read.wAssignedDrives, 3);
    EXPECT_EQ(+read.dwDataOffset, 0xFFFFFFFFu);
    EXPECT_EQ(+read.qwExtendedOffsetToData, offset);
    EXPECT_EQ(+read.dwBlocksPerDrive, 4080u);
    EXPECT_EQ(+read.pbBigDriveAssignmentMap[0], 0);
    // Byte 25 of the map covers drives 200 to 207, so 0x07 is 200, 201 and 202.
    EXPECT_EQ(std::vector<uint8_t>(after.begin() + read.wOffsetToExtendedDriveAssignmentMap + 25,
                                   after.begin() + read.wOffsetToExtendedDriveAssignmentMap + 26),
              std::vector<uint8_t>{0x07});
}

TEST(LogicalDriveWrites, TheSavedStateKeepsWrittenConfigurationsAndDeletions)
{
    loadFleet(fleet());
    auto moved = configurationRecord(1);
    // From block 8,160 and two cylinders long: 16,320 blocks over two data drives are the 8,160
    // per drive read back at the end.
    offsetAndCylinders(8160, 2)(moved);
    ASSERT_EQ(+write(0x54, 1, moved).record.scsiStatus, 0);
    auto deleted = configurationRecord(2);
    deleted.wAssignedDrives = 0;
    deleted.dwDriveAssignmentMap = 0;
    deleted.pbBigDriveAssignmentMap[0] = 0;
    ASSERT_EQ(+write(0x51, 2, deleted).record.scsiStatus, 0);
    ASSERT_EQ(+write(0x51, 5, newDrive(0x20, 0, 0)).record.scsiStatus, 0); // not kept
    FleetFile saved("");
    OstrelSim::LoadResult written = OstrelSim::saveFleetState(saved.path());
    ASSERT_TRUE(written.ok) << written.message;

    // A fresh fleet puts the old layout back, so whatever differs afterwards can only come from
    // the saved file, which is applied on top of it.
    loadFleet(fleet());
    OstrelSim::LoadResult loaded = OstrelSim::loadFleetState(saved.path());
    ASSERT_TRUE(loaded.ok) << loaded.message;
    auto read = configurationRecord(1);
    EXPECT_EQ(+read.dwDataOffset, 8160u);
    EXPECT_EQ(+read.dwBlocksPerDrive, 8160u);
    // Three drives in the fleet less the deleted one. The drive made on number 5 would have been a
    // third.
    EXPECT_EQ(enumerate(controller(), OSTREL_CLASS_LOGICAL_DRIVE).size(), 2u);
}

std::set<void *> handlesOf(const std::vector<void *> &handles)
{
    // Sets ignore the order of enumeration and iterate sorted, which the includes check in the
    // next test requires.
    return {handles.begin(), handles.end()};
}

TEST(LogicalDriveWrites, ASetOnAFreeNumberMakesADriveThatIsEnumeratedAtOnceWithANewHandle)
{
    loadFleet(fleet());
    const std::set<void *> before = handlesOf(enumerate(controller(), OSTREL_CLASS_LOGICAL_DRIVE));
    EXPECT_EQ(+configurationRecord(5).wAssignedDrives, 0); // a number never configured
    // RAID 5 on drives 0-2 after the two drives there.
    ASSERT_EQ(+write(0x51, 5, newDrive(0x07, 3, 8160)).record.scsiStatus, 0);

    const std::set<void *> after = handlesOf(enumerate(controller(), OSTREL_CLASS_LOGICAL_DRIVE));
    ASSERT_EQ(after.size(), before.size() + 1);
    // Making a drive must not renew the handles of the others: each earlier handle is still there,
    // and the one extra is the new drive's.
    EXPECT_TRUE(std::ranges::includes(after, before));
    // The new drive has to turn up under the local class as well: the fleet's three and this one.
    EXPECT_EQ(handlesOf(enumerate(controller(), OSTREL_CLASS_LOCAL_LOGICAL_DRIVE)).size(), 4u);
    EXPECT_EQ(+recordOf<_IDENTIFY_CONTROLLER>(sense(controller(), 0x11, 512).data).bConfiguredLogicalDrives, 4);
    auto identify = recordOf<_IDENTIFY_LOGICAL_DRIVE>(sense(controller(), 0x10, 512, 0, 5).data);
    EXPECT_EQ(+identify.dwBlocksOnVolume, 8160u);
    EXPECT_EQ(+identify.bFaultToleranceMode, 3);
    BmicCall status = sense(controller(), 0x12, sizeof(_LOGICAL_DRIVE_STATUS), 0, 5);
    EXPECT_EQ(+status.record.scsiStatus, 0);
    EXPECT_EQ(+recordOf<_LOGICAL_DRIVE_STATUS>(status.data).bUnitStatus, 0);
    auto read = configurationRecord(5);
    EXPECT_EQ(+read.wAssignedDrives, 3);
    EXPECT_EQ(+read.dwDataOffset, 8160u);
    EXPECT_EQ(+read.dwBlocksPerDrive, 4080u); // whole stripes over two data drives
    // The drive answers its own block commands: a volume signature can be stamped on it.
    std::vector<uint8_t> block(512, 0);
    block[440] = 0x12;
    // 0x30 writes the block and 0x20 reads it back, both addressed by the new drive's number.
    ASSERT_EQ(+write(0x30, 5, block).record.scsiStatus, 0);
    EXPECT_EQ(sense(controller(), 0x20, 512, 0, 5).data[440], 0x12);
}

TEST(LogicalDriveWrites, ALargeControllerMakesANewDriveFromItsExtendedMap)
{
    loadFleet(R"({"controllers": [{"name": "large", "maxLogicalDrives": 64, "maxPhysicalDrives": 256,
      "logicalDrives": [],
      "physicalDrives": [{"number": 3}, {"number": 200}, {"number": 201}]}]})");
    std::vector<uint8_t> bytes = configuration(40, 1088);
    auto record = recordOf<_LOGICAL_DRIVE_CONFIG>(bytes);
    ASSERT_EQ(+record.wAssignedDrives, 0);
    const std::size_t map = record.wOffsetToExtendedDriveAssignmentMap;
    ASSERT_GE(map, 512u);
    // Drives 200 and 201 are bits 0 and 1 of byte 25.
    bytes[map + 200 / 8] |= 0x03; // a mirror on 200 and 201
    auto drive = newDrive(0, 2, 0);
    // The map given to newDrive is 0, so its count is 0 as well, and a set would take that as a
    // deletion.
    drive.wAssignedDrives = 2;
    // The copy stops just before the offset of the extended map. newDrive leaves that field 0, and
    // copying it would lose the place the controller gave for the map.
    std::memcpy(bytes.data(), &drive, offsetof(_LOGICAL_DRIVE_CONFIG, wOffsetToExtendedDriveAssignmentMap));
    ASSERT_EQ(+write(0x51, 40, bytes).record.scsiStatus, 0);

    auto read = configurationRecord(40);
    EXPECT_EQ(+read.wAssignedDrives, 2);
    EXPECT_EQ(+read.dwBlocksPerDrive, 8160u);
    EXPECT_EQ(enumerate(controller(), OSTREL_CLASS_LOGICAL_DRIVE).size(), 1u);
}

TEST(LogicalDriveWrites, AWriteThatBreaksTheControllersRulesIsRefusedAndChangesNothing)
{
    struct Case {
        const char *name;
        std::string fleet;
        uint8_t opcode;
        uint16_t drive;
        // A function and not a record, because several records are sensed from the controller,
        // which has the right fleet only once the case has loaded it.
        std::function<_LOGICAL_DRIVE_CONFIG()> record;
        bool accepted;
    };
    // Drives of 100,000 blocks, 32 of them reserved on drive 0.
    std::string sized = fleet();
    // The text searched for includes the closing brace, so it matches the bare physical drive
    // entries and not the logical drives, whose number is followed by a comma. If the fleet text
    // changes and nothing matches, replace throws.
    for (const char *number : {"1", "2", "3", "4", "5"}) {
        const std::string plain = std::string(R"({"number": )") + number + "}";
        sized.replace(sized.find(plain), plain.size(),
                      std::string(R"({"number": )") + number + R"(, "blocks": 100000})");
    }
    // 100,032 blocks less 32 reserved leave the same usable end of 100,000 as on the other drives.
    // RAID 5 at 95,920 with 4,080 per drive ends exactly there, and 95,921 is one past it. The
    // mirror moved to 91,841 needs 8,160 and ends at 100,001.
    sized.replace(sized.find(R"({"number": 0})"), 13,
                  R"({"number": 0, "blocks": 100032, "identify": {"reservedBlocks": 32}})");
    std::string failedMirror = fleet();
    // Only the mirror has this fault tolerance, so the status lands on logical drive 2. A set may
    // give it other drives when it has failed but not while it works; a working mirror moves
    // through a change instead.
    failedMirror.replace(failedMirror.find(R"("faultTolerance": 2,)"), 20, R"("faultTolerance": 2, "status": 1,)");
    auto changed = [](uint16_t drive, const Edit &edit) {
        // The drive is sensed when the returned function runs, after the fleet is loaded, not when
        // the table is built.
        return [drive, edit] {
            auto record = configurationRecord(drive);
            edit(record);
            return record;
        };
    };
    // Bit n is drive n: 0x28 is drives 3 and 5, 0x48 is drives 3 and 6, and there is no drive 6.
    // The assigned count stays as sensed, two in both cases.
    auto onDrives = [](uint8_t map) {
        return [map](_LOGICAL_DRIVE_CONFIG &r) {
            r.dwDriveAssignmentMap = map;
            r.pbBigDriveAssignmentMap[0] = map;
        };
    };
    auto level = [](uint16_t faultTolerance) {
        return [faultTolerance](_LOGICAL_DRIVE_CONFIG &r) { r.wFaultToleranceMode = faultTolerance; };
    };
    const Case cases[] = {
        {"a new drive in free space", fleet(), 0x51, 5, [] { return newDrive(0x07, 3, 8160); }, true},
        {"a new drive naming an absent drive", fleet(), 0x51, 5, [] { return newDrive(0x47, 3, 8160); }, false},
        {"a new drive naming an absent spare", fleet(), 0x51, 5,
         [] {
             auto record = newDrive(0x07, 3, 8160);
             // Drive 7, which the fleet does not have. The data drives are fine, so only the spare
             // can be the ground for refusal.
             record.dwSpareAssignmentMap = 0x80;
             record.pbBigSpareAssignmentMap[0] = 0x80;
             return record;
         },
         false},
        {"a mirror on three drives", fleet(), 0x51, 5, [] { return newDrive(0x07, 2, 8160); }, false},
        {"RAID 6 on three drives", fleet(), 0x51, 5, [] { return newDrive(0x07, 5, 8160); }, false},
        {"RAID 50 on six drives in four groups", fleet(), 0x51, 5,
         [] {
             auto record = newDrive(0x3F, 3, 8160);
             record.bDataDistributionMode = 7;
             // Six drives cannot be split evenly into four groups.
             record.bNumberOfParityGroups = 4;
             return record;
         },
         false},
        {"an unknown fault tolerance", fleet(), 0x51, 5, [] { return newDrive(0x07, 9, 8160); }, false},
        {"a new drive over the second one", fleet(), 0x51, 5, [] { return newDrive(0x07, 3, 8159); }, false},
        {"a new drive ending at the usable end", sized, 0x51, 5, [] { return newDrive(0x07, 3, 95920); }, true},
        {"a new drive one block past it", sized, 0x51, 5, [] { return newDrive(0x07, 3, 95921); }, false},
        {"a set giving a working mirror other drives", fleet(), 0x51, 2, changed(2, onDrives(0x28)), false},
        {"a set keeping its drives and changing the spares", fleet(), 0x51, 2,
         changed(2,
                 [](_LOGICAL_DRIVE_CONFIG &r) {
                     // Drive 5, which is unassigned. The data drives stay the same, which is why a
                     // set is taken here even though the mirror works.
                     r.dwSpareAssignmentMap = 0x20;
                     r.pbBigSpareAssignmentMap[0] = 0x20;
                 }),
         true},
        {"a set giving a failed mirror a replaced drive", failedMirror, 0x51, 2, changed(2, onDrives(0x28)), true},
        {"a change to RAID 5 on two drives", fleet(), 0x54, 2, changed(2, level(3)), false},
        {"a change onto an absent drive", fleet(), 0x54, 2, changed(2, onDrives(0x48)), false},
        {"a change past a drive's usable end", sized, 0x54, 2, changed(2, offsetAndCylinders(91841, 1)), false},
        {"a change that moves a mirror onto a free drive", fleet(), 0x54, 2, changed(2, onDrives(0x28)), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loadFleet(c.fleet);
        // For number 5, which has no drive yet, this is the empty configuration, and a refused set
        // must leave it that way.
        const std::vector<uint8_t> before = configuration(c.drive);
        const std::size_t drives = enumerate(controller(), OSTREL_CLASS_LOGICAL_DRIVE).size();
        BmicCall call = write(c.opcode, c.drive, c.record());
        if (c.accepted) {
            EXPECT_EQ(+call.record.scsiStatus, 0);
            // An accepted write has to show in the configuration, so a case that accepts must
            // alter something.
            EXPECT_NE(configuration(c.drive), before);
            continue;
        }
        expectRefusedAsBadParameter(call);
        EXPECT_EQ(configuration(c.drive), before);
        // Catches a refused set that nevertheless left a new drive in the enumeration.
        EXPECT_EQ(enumerate(controller(), OSTREL_CLASS_LOGICAL_DRIVE).size(), drives);
    }
}

// The library keeps a drive's number in one byte: a reorder that would give a drive a number above
// 255 is refused, and the drive keeps its number; 255 itself is taken.
TEST(LogicalDriveWrites, AReorderToANumberAbove255IsRefusedAndChangesNothing)
{
    struct Case {
        const char *name;
        uint16_t to;
        bool refused;
    };
    const Case cases[] = {{"to 256", 256, true}, {"to 255", 255, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The controller allows 512 logical drives, so 256 is within its own limit and the refusal
        // comes from the one-byte number.
        loadFleet(R"({"controllers": [{"name": "large", "maxLogicalDrives": 512,
          "logicalDrives": [{"number": 0, "drives": [0]}], "physicalDrives": [{"number": 0}]}]})");
        // The extended list at byte 44, of one entry: the number drive 0 is to take.
        std::vector<uint8_t> list(46, 0);
        list[32] = 44;
        list[34] = 1;
        // Low byte first: 255 is 0xFF, 0x00 and 256 is 0x00, 0x01. Cut to one byte, 256 would
        // become 0, the number the drive already has.
        list[44] = static_cast<uint8_t>(c.to & 0xFF);
        list[45] = static_cast<uint8_t>(c.to >> 8);

        const BmicCall call = write(0x56, 0, list);

        EXPECT_EQ(+call.record.scsiStatus, c.refused ? 2 : 0);
        // The drive must be found under exactly one number: 0 after a refusal, 255 after the move.
        // The other number answers an empty configuration.
        EXPECT_EQ(+configurationRecord(0).wAssignedDrives, c.refused ? 1 : 0);
        EXPECT_EQ(+configurationRecord(255).wAssignedDrives, c.refused ? 0 : 1);
    }
}

} // namespace
