#include "OstrelTestSupport.h"

#include "commands/payloads/IdentifyLogicalDrive.h"
#include "commands/payloads/LogicalDriveConfig.h"

#include <bit>

namespace {

using namespace OstrelTest;

constexpr uint8_t kJoinSplit = 0x5E;

// A two-way mirror on drives 0-3 (pairs 0-2 and 1-3), a three-way mirror on drives 4-9 (sets
// 4-6 and 7-9), a RAID 0 drive on drive 10, and numbers 3 and 4 free: described, but detached.
std::string fleet(const std::string &mirrorExtras = "")
{
    return R"({"controllers": [{"name": "ctl",
  "logicalDrives": [
    {"number": 0, "blocks": 8160, "faultTolerance": 2, "drives": [0, 1, 2, 3], )" +
           mirrorExtras + R"(
     "layout": {"signature": 4369, "stripeSize": 16, "dataOffset": 64, "heads": 255, "sectors": 32, "cylinders": 1,
                "biosFlags": 1}},
    {"number": 1, "blocks": 8160, "faultTolerance": 6, "drives": [4, 5, 6, 7, 8, 9],
     "layout": {"signature": 8738, "stripeSize": 16, "heads": 255, "sectors": 32, "cylinders": 1}},
    {"number": 2, "blocks": 8160, "faultTolerance": 0, "drives": [10],
     "layout": {"stripeSize": 16, "heads": 255, "sectors": 32, "cylinders": 1}},
    {"number": 3, "label": "Backup", "attached": false},
    {"number": 4, "attached": false}],
  "physicalDrives": [{"number": 0}, {"number": 1}, {"number": 2}, {"number": 3}, {"number": 4}, {"number": 5},
                     {"number": 6}, {"number": 7}, {"number": 8}, {"number": 9}, {"number": 10}]
}]})";
}

void *controller()
{
    return arrayControllers().at(0);
}

_LOGICAL_DRIVE_CONFIG configuration(uint16_t drive)
{
    return recordOf<_LOGICAL_DRIVE_CONFIG>(sense(controller(), 0x50, 512, 0, drive).data);
}

std::vector<uint16_t> enumeratedNumbers()
{
    std::vector<uint16_t> numbers;
    for (void *drive : enumerate(controller(), OSTREL_CLASS_LOCAL_LOGICAL_DRIVE))
        numbers.push_back(readInfo<OSTREL_LOGICAL_DRIVE_NUMBER_INFO>(drive, OSTREL_INFO_LOGICAL_DRIVE_NUMBER).number);
    return numbers;
}

void setDrives(_LOGICAL_DRIVE_CONFIG &record, uint32_t map)
{
    record.dwDriveAssignmentMap = map;
    std::memset(record.pbBigDriveAssignmentMap, 0, sizeof record.pbBigDriveAssignmentMap);
    for (int i = 0; i < 4; ++i)
        record.pbBigDriveAssignmentMap[i] = static_cast<uint8_t>(map >> 8 * i);
}

// What a split or join sends: the sensed configuration with the breakup fields set.
_LOGICAL_DRIVE_CONFIG request(uint16_t drive, uint8_t flags, uint32_t map, uint16_t tolerance, uint16_t other,
                              uint32_t otherSignature = 0)
{
    _LOGICAL_DRIVE_CONFIG record = configuration(drive);
    setDrives(record, map);
    record.dwSpareAssignmentMap = 0;
    std::memset(record.pbBigSpareAssignmentMap, 0, sizeof record.pbBigSpareAssignmentMap);
    record.wAssignedDrives = static_cast<uint16_t>(std::popcount(map));
    record.wFaultToleranceMode = tolerance;
    record.bBreakUpFlags = flags;
    record.wOtherVolumeDriveNumber = other;
    record.dwOtherVolumeSignature = otherSignature;
    return record;
}

BmicCall send(uint16_t drive, const _LOGICAL_DRIVE_CONFIG &record)
{
    BmicCall call(kJoinSplit, sizeof record);
    const auto *at = reinterpret_cast<const uint8_t *>(&record);
    call.data.assign(at, at + sizeof record);
    call.record.index = drive;
    EXPECT_EQ(call.send(controller(), OSTREL_DIRECTION_OUT), OSTREL_STATUS_SUCCESS);
    return call;
}

TEST(MirrorSplitWrites, ASplitLeavesTheChosenDrivesAndGivesTheRestToTheNewNumberAtTheSamePlace)
{
    struct Case {
        const char *name;
        uint16_t drive;
        uint32_t chosen;
        uint16_t tolerance; // sent
        uint16_t other;
        uint8_t biosFlags; // sent
        uint32_t rest;
        uint16_t restTolerance;
        uint8_t restBiosFlags;
    };
    const Case cases[] = {
        {"one drive of each pair, the backup hidden", 0, 0x3, 0, 3, 0x3, 0xC, 0, 0x3},
        {"the other drive of each pair, the backup shown", 0, 0xC, 0, 4, 0x1, 0x3, 0, 0x1},
        {"two drives of each set leave one", 1, 0x1B0, 2, 3, 0x2, 0x240, 0, 0x2},
        {"one drive of each set leaves a mirror", 1, 0x090, 0, 4, 0x0, 0x360, 2, 0x0},
        // A controller gives the backup any number it has free, described by the fleet or not.
        {"a free number the fleet does not describe", 0, 0x3, 0, 5, 0x1, 0xC, 0, 0x1},
        {"the controller's last number", 0, 0x3, 0, 31, 0x1, 0xC, 0, 0x1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loadFleet(fleet());
        const _LOGICAL_DRIVE_CONFIG before = configuration(c.drive);
        _LOGICAL_DRIVE_CONFIG record = request(c.drive, 1, c.chosen, c.tolerance, c.other, 0xABCD1234);
        record.bBIOSDisableFlag = c.biosFlags;
        EXPECT_EQ(+send(c.drive, record).record.scsiStatus, 0);

        const _LOGICAL_DRIVE_CONFIG kept = configuration(c.drive);
        EXPECT_EQ(+kept.dwDriveAssignmentMap, c.chosen);
        EXPECT_EQ(+kept.wFaultToleranceMode, c.tolerance);
        EXPECT_EQ(+kept.dwSignature, +before.dwSignature);
        EXPECT_EQ(+kept.dwOtherVolumeSignature, 0xABCD1234u);
        EXPECT_EQ(+kept.bBIOSDisableFlag, +before.bBIOSDisableFlag);
        EXPECT_EQ(+kept.bBreakUpFlags, 0);

        const _LOGICAL_DRIVE_CONFIG half = configuration(c.other);
        EXPECT_EQ(+half.dwDriveAssignmentMap, c.rest);
        EXPECT_EQ(+half.wFaultToleranceMode, c.restTolerance);
        EXPECT_EQ(+half.dwSignature, 0xABCD1234u);
        EXPECT_EQ(+half.dwOtherVolumeSignature, +before.dwSignature);
        EXPECT_EQ(+half.bBIOSDisableFlag, c.restBiosFlags);
        EXPECT_EQ(+half.dwDataOffset, +before.dwDataOffset);
        EXPECT_EQ(+half.dwBlocksPerDrive, +kept.dwBlocksPerDrive);
        auto identify = recordOf<_IDENTIFY_LOGICAL_DRIVE>(sense(controller(), 0x10, 512, 0, c.other).data);
        EXPECT_EQ(+identify.dwBlocksOnVolume, 8160u);
        const std::vector<uint16_t> numbers = enumeratedNumbers();
        EXPECT_NE(std::ranges::find(numbers, c.other), numbers.end());
    }
}

TEST(MirrorSplitWrites, ARefusedRequestChangesNothing)
{
    struct Case {
        const char *name;
        std::string mirrorExtras;
        uint16_t drive;
        uint8_t flags;
        uint32_t map;
        uint16_t other;
        std::size_t length = sizeof(_LOGICAL_DRIVE_CONFIG);
    };
    const Case cases[] = {
        {"a split of a drive that is no mirror", "", 2, 1, 0x400, 3},
        {"a chosen drive outside the mirror", "", 0, 1, 0x13, 3},
        {"a whole pair chosen", "", 0, 1, 0x5, 3},
        {"a whole pair left over", "", 0, 1, 0x1, 3},
        {"a whole set chosen", "", 1, 1, 0x0F0, 3},
        {"the sets split unevenly", "", 1, 1, 0x0B0, 3},
        {"the new number in use", "", 0, 1, 0x3, 2},
        {"the new number the drive's own", "", 0, 1, 0x3, 0},
        {"the new number past the controller's", "", 0, 1, 0x3, 32},
        {"pairs that do not name each other back", R"("pairedDrives": [2, 3, 0, 0],)", 0, 1, 0x3, 3},
        {"neither split nor join", "", 0, 0, 0x3, 3},
        {"a join with a partner that is not there", "", 0, 2, 0xF, 3},
        {"a join with itself", "", 0, 2, 0xF, 0},
        {"a join onto other drives than both drives'", "", 2, 2, 0x401, 0},
        {"a short record", "", 0, 1, 0x3, 3, 256},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loadFleet(fleet(c.mirrorExtras));
        const _LOGICAL_DRIVE_CONFIG before = configuration(c.drive);
        _LOGICAL_DRIVE_CONFIG record = request(c.drive, c.flags, c.map, 0, c.other, 0x5555);
        BmicCall call(kJoinSplit, static_cast<uint32_t>(c.length));
        const auto *at = reinterpret_cast<const uint8_t *>(&record);
        call.data.assign(at, at + c.length);
        call.record.index = c.drive;
        EXPECT_EQ(call.send(controller(), OSTREL_DIRECTION_OUT), OSTREL_STATUS_SUCCESS);
        EXPECT_EQ(+call.record.scsiStatus, 2);
        EXPECT_EQ(call.sense[2] & 0x0F, 0x05);
        EXPECT_EQ(+call.sense[12], 0x26);
        const _LOGICAL_DRIVE_CONFIG after = configuration(c.drive);
        EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
        EXPECT_EQ(enumeratedNumbers(), (std::vector<uint16_t>{0, 1, 2}));
    }
}

// The controller takes no join that makes a level its drive count does not carry, as it takes no
// such 0x51 or 0x54: it would refuse every later rewrite of the joined drive.
TEST(MirrorSplitWrites, AJoinWhoseDriveCountDoesNotFitItsLevelIsRefused)
{
    struct Case {
        const char *name;
        uint16_t tolerance;
    };
    const Case cases[] = {
        {"a two-way mirror on five drives", 2},
        {"a three-way mirror on five drives", 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loadFleet(fleet());
        const _LOGICAL_DRIVE_CONFIG before = configuration(0);
        BmicCall call = send(0, request(0, 2, 0x40F, c.tolerance, 2));
        EXPECT_EQ(+call.record.scsiStatus, 2);
        EXPECT_EQ(+call.sense[12], 0x26);
        const _LOGICAL_DRIVE_CONFIG after = configuration(0);
        EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
        EXPECT_EQ(enumeratedNumbers(), (std::vector<uint16_t>{0, 1, 2}));
    }
}

TEST(MirrorSplitWrites, AJoinSpansBothHalvesAndFreesTheOtherNumberForAnotherSplit)
{
    loadFleet(fleet());
    EXPECT_EQ(+send(0, request(0, 1, 0x3, 0, 3, 0x7777)).record.scsiStatus, 0);

    _LOGICAL_DRIVE_CONFIG join = request(0, 2, 0xF, 2, 3);
    EXPECT_EQ(+send(0, join).record.scsiStatus, 0);
    const _LOGICAL_DRIVE_CONFIG joined = configuration(0);
    EXPECT_EQ(+joined.dwDriveAssignmentMap, 0xFu);
    EXPECT_EQ(+joined.wFaultToleranceMode, 2);
    EXPECT_EQ(+joined.dwOtherVolumeSignature, 0u);
    EXPECT_EQ(+joined.dwSignature, 4369u);
    EXPECT_EQ(enumeratedNumbers(), (std::vector<uint16_t>{0, 1, 2}));

    EXPECT_EQ(+send(0, request(0, 1, 0xC, 0, 3, 0x8888)).record.scsiStatus, 0);
    EXPECT_EQ(+configuration(3).dwDriveAssignmentMap, 0x3u);
    EXPECT_EQ(+configuration(3).dwSignature, 0x8888u);
}

TEST(MirrorSplitWrites, TheFleetCanSetAMirrorsPairsAgainstItsDrives)
{
    loadFleet(fleet(R"("pairedDrives": [1, 0, 3, 2],)"));
    const std::vector<uint8_t> pairs = sense(controller(), 0x5D, 1024, 0, 0).data;
    const uint16_t expected[] = {1, 0, 3, 2};
    for (int drive = 0; drive < 4; ++drive)
        EXPECT_EQ(littleEndian(pairs, 2 * drive, 2), expected[drive]) << drive;
    // The split follows the pairs the controller reports.
    EXPECT_EQ(+send(0, request(0, 1, 0x5, 0, 3, 1)).record.scsiStatus, 0);
    EXPECT_EQ(+configuration(3).dwDriveAssignmentMap, 0xAu);
}

} // namespace
