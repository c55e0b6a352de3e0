/*
 * Checks how a mirrored array is split into a kept array and a backup array on a simulated
 * controller. The tests look at the offered choices, at the filter's reasons for withholding the
 * split, and at the commands, records and device tree that a split leaves behind. A scene is
 * discovered first, because expected ids and the array to act on are looked up in the current
 * tree. Tables of cases rebuild the scene per case and then apply a change to the tree or inject a
 * fault. Tests that run a split rediscover before they read attributes, since the new logical
 * drives show only in a freshly read tree.
 */
#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/operations/configuration/LogicalDriveFleet.h"
#include "tests/operations/configuration/SplitJoinScene.h"
#include "tests/support/CapabilityText.h"
#include "tests/support/DiscoveryScene.h"

#include "operations/configuration/FilterSplitMirrorSupported.h"
#include "operations/configuration/WriteDeleteLogicalDrive.h"
#include "operations/configuration/WriteSplitArray.h"

#include "commands/payloads/LogicalDriveConfig.h"
#include "core/Vocabulary.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/Vocabulary.h"
#include "operations/configuration/AutoConfigurationVocabulary.h"
#include "operations/configuration/ConfigurationTree.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/configuration/LogicalDriveCreationVocabulary.h"
#include "operations/configuration/SplitJoinVocabulary.h"
#include "operations/discovery/switches/CapabilityMask.h"
#include "operations/settings/DeviceVocabulary.h"
#include "schema/PhysicalDrive.h"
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
using namespace SplitJoinScene;

// Logical drives 0 and 1 mirrored on drives 0-3 (pairs 0-2 and 1-3), logical drive 2 on drive 4,
// and numbers 3 and 4 free.
std::string twoWayDrives(const std::string &secondExtra = "")
{
    // Each mirror puts 4080 of its 8160 blocks on a data drive, so logical drive 1 starts at 4080,
    // right behind logical drive 0 on the same four drives. The extra text reaches logical drive 1
    // alone, which lets a case make the two mirrors disagree.
    return mirrorDrive(0, "[0, 1, 2, 3]", 2, 0, 0x1111) + ", " +
           mirrorDrive(1, "[0, 1, 2, 3]", 2, 4080, 0x3333, 0, 0, secondExtra) + ", " + mirrorDrive(2, "[4]", 0, 0) +
           ", " + freeNumber(3) + ", " + freeNumber(4);
}

// The shared starting point: five physical drives with n-way mirroring not reported. Drive 4
// carries an unrelated logical drive, so tests have a drive outside the mirror to name.
void twoWayScene(const std::string &secondExtra = "", const std::string &controllerKeys = "")
{
    discover(twoWayDrives(secondExtra), 5, false, controllerKeys);
}

// Builds the line expected for one mirror pair or set, with a star after each of the first
// `defaults` drives. For {0, 2} and 1 it gives the id of drive 0 with a star, then that of drive 2
// without. The ids come from the current tree, so call it only after discovery.
std::string splitChoice(std::initializer_list<unsigned short> drives, std::size_t defaults)
{
    std::string line = ATTR_NAME_UNIQUE_ID + std::string(":");
    std::size_t i = 0;
    for (unsigned short drive : drives)
        line += " " + physicalDriveId(drive) + (i++ < defaults ? "*" : "");
    return line;
}

// The star marks the default: unless asked otherwise, the backup is not hidden.
const std::string hideChoice = std::string(ATTR_NAME_HIDE_BACKUP_VOLUME) + ": " + ATTR_VALUE_HIDE_BACKUP_VOLUME_FALSE +
                               "* " + ATTR_VALUE_HIDE_BACKUP_VOLUME_TRUE;

// Reads "available" when the filter lets the split through, otherwise the reason it gives. It
// covers the filter alone; the capability is tested apart, so a test can show that both agree.
std::string splitFilterReason(int logicalDrive)
{
    return reasonOf(Operations::WriteSplitArray().GetFilter()->Apply(arrayHolding(logicalDrive)));
}

TEST(SplitArray, OffersOneChoicePerMirrorPairOrSetWhileEveryLogicalDriveReportsTheSame)
{
    // The expected lines are functions because physical drive ids exist only once the case's fleet
    // has been discovered; the table itself is built before that.
    struct Case {
        const char *name;
        std::string logicalDrives;
        int driveCount;
        std::function<std::vector<std::string>()> expected; // empty: the pairs do not match
        void (*change)() = nullptr;
        // The pairs were not read: the offer and the filter name the read, not a mismatch.
        bool unread = false;
    };
    // The cases come in three kinds. Matching pairs or sets give choices with one default in a
    // pair of two and two defaults in a set of three, so the kept side of a three-way mirror stays
    // mirrored. Logical drives that disagree give no choice and a mismatch reason. A refused read
    // gives no choice and names the command that was refused.
    const Case cases[] = {
        {"two-way pairs", twoWayDrives(), 5,
         [] {
             return std::vector<std::string>{splitChoice({0, 2}, 1), splitChoice({1, 3}, 1), hideChoice};
         }},
        {"the second logical drive pairs otherwise", twoWayDrives(R"(, "pairedDrives": [1, 0, 3, 2])"), 5, nullptr},
        {"the pair info refused", twoWayDrives(), 5, nullptr, [] { failBmic("ctl0", kMirrorDrivePairInfo); }, true},
        {"three-way sets",
         mirrorDrive(0, "[0, 1, 2, 3, 4, 5]", 6, 0) + ", " + mirrorDrive(1, "[0, 1, 2, 3, 4, 5]", 6, 4080), 6,
         [] {
             return std::vector<std::string>{splitChoice({0, 1, 2}, 2), splitChoice({3, 4, 5}, 2), hideChoice};
         }},
        {"the second logical drive sets otherwise",
         mirrorDrive(0, "[0, 1, 2, 3, 4, 5]", 6, 0) + ", " +
             mirrorDrive(1, "[0, 1, 2, 3, 4, 5]", 6, 4080, 0, 0, 0, R"(, "pairedDrives": [0, 1, 1, 0, 1, 1])"),
         6, nullptr},
        {"sets of two drives are no three-way sets",
         mirrorDrive(0, "[0, 1, 2, 3, 4, 5]", 6, 0, 0, 0, 0, R"(, "pairedDrives": [0, 0, 1, 1, 2, 2])"), 6, nullptr},
        {"a pair with a drive the tree does not number offers only the other pair", twoWayDrives(), 5,
         [] {
             // Drive 3 loses its device number after discovery, so pair 1-3 cannot be offered
             // while pair 0-2 still is. The operation stays available all the same.
             return std::vector<std::string>{splitChoice({0, 2}, 1), hideChoice};
         },
         [] {
             set(deviceWith(ATTR_VALUE_TYPE_PHYSICAL_DRIVE, ATTR_NAME_DEVICE_NUMBER, "3"), ATTR_NAME_DEVICE_NUMBER,
                 nullptr);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        discover(c.logicalDrives, c.driveCount);
        // The change has to follow discovery: it edits devices of the new tree, and a pair-info
        // fault set here meets the capability's own read.
        if (c.change != nullptr)
            c.change();
        const Core::CapabilityPtr capability = Operations::WriteSplitArray().GetCapability(arrayHolding(0));
        if (c.expected) {
            EXPECT_EQ(describeCapability(capability), c.expected());
            EXPECT_EQ(text(*capability, ATTR_NAME_UNAVAILABLE_REASON), "(absent)");
            EXPECT_EQ(splitFilterReason(0), "available");
        } else if (c.unread) {
            // A refused read must not pass for a mismatch. The text has to start with the command,
            // which is why rfind is given position 0 and compared with 0.
            EXPECT_TRUE(describeCapability(capability).empty());
            EXPECT_EQ(text(*capability, ATTR_NAME_REFUSED_READ).rfind("BMIC 0x5D", 0), 0u)
                << text(*capability, ATTR_NAME_REFUSED_READ);
            // The filter reports the same refused read as the capability, but gives its reason as
            // unknown.
            const Core::FilterReturn answer = Operations::WriteSplitArray().GetFilter()->Apply(arrayHolding(0));
            EXPECT_EQ(reasonOf(answer), ATTR_VALUE_UNAVAILABLE_REASON_UNKNOWN);
            EXPECT_EQ(text(answer, ATTR_NAME_REFUSED_READ), text(*capability, ATTR_NAME_REFUSED_READ));
        } else {
            EXPECT_TRUE(describeCapability(capability).empty());
            EXPECT_EQ(text(*capability, ATTR_NAME_UNAVAILABLE_REASON),
                      ATTR_VALUE_UNAVAILABLE_REASON_MIRROR_DRIVE_PAIRS_DO_NOT_MATCH);
            EXPECT_EQ(splitFilterReason(0), ATTR_VALUE_UNAVAILABLE_REASON_MIRROR_DRIVE_PAIRS_DO_NOT_MATCH);
        }
        // Injected faults outlive the case that set them, so they are cleared before the next
        // fleet is discovered.
        OstrelSim::clearFaults();
    }
}

TEST(SplitArray, TheFilterAsksForRoomAndForMirroredLogicalDrivesOfOneKind)
{
    struct Case {
        const char *name;
        std::function<void()> change;
        const char *reason;
    };
    // Looked up at each call and not kept, because every case discovers the fleet again and a
    // device held from an earlier case would belong to the old tree.
    const auto controller = [] { return firstController(); };
    // Each of the array's two mirrors needs a new logical drive for its backup half. With 30 in
    // use the split ends at 32 and is allowed; with 31 it would end at 33 and is withheld. A
    // missing count is treated like a full controller. Apart from the count, a case alters one
    // attribute, so its reason can be traced to that attribute.
    const Case cases[] = {
        {"mirrored and in order", [] {}, "available"},
        {"an array that is not OK", [] { set(arrayHolding(0), ATTR_NAME_STATUS, ATTR_VALUE_STATUS_FAILED); },
         ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_STATUS_NOT_OK},
        {"an array whose spare is too small",
         [] { set(arrayHolding(0), ATTR_NAME_STATUS, ATTR_VALUE_STATUS_SPARE_DRIVE_SIZE_TOO_SMALL); }, "available"},
        {"no logical-drive count", [&] { set(controller(), ATTR_NAME_LOGICAL_DRIVE_COUNT, nullptr); },
         ATTR_VALUE_UNAVAILABLE_REASON_MAX_LOGICAL_DRIVE_COUNT_REACHED},
        {"no room for two more", [&] { set(controller(), ATTR_NAME_LOGICAL_DRIVE_COUNT, "31"); },
         ATTR_VALUE_UNAVAILABLE_REASON_MAX_LOGICAL_DRIVE_COUNT_REACHED},
        {"room for exactly two more", [&] { set(controller(), ATTR_NAME_LOGICAL_DRIVE_COUNT, "30"); }, "available"},
        {"a logical drive that is not OK",
         [] { set(logicalDriveDevice(1), ATTR_NAME_STATUS, ATTR_VALUE_STATUS_FAILED); },
         ATTR_VALUE_UNAVAILABLE_REASON_LOGICAL_DRIVE_STATUS_NOT_OK},
        {"a striped logical drive", [] { set(logicalDriveDevice(1), ATTR_NAME_RAID, ATTR_VALUE_RAID_0); },
         ATTR_VALUE_UNAVAILABLE_REASON_LOGICAL_DRIVE_NOT_RAID_1_OR_RAID_10},
        {"two-way and three-way together", [] { set(logicalDriveDevice(1), ATTR_NAME_RAID, ATTR_VALUE_RAID_1JMV); },
         ATTR_VALUE_UNAVAILABLE_REASON_MIXED_RAID_LEVELS},
        {"split mirrors not supported",
         [&] {
             // The filter reads this setting from the first array controller below the controller,
             // not from the device that holds the logical-drive count.
             setPrivateText(Operations::FirstArrayControllerBelow(controller()), ATTR_NAME_SPLIT_MIRROR_SUPPORTED,
                            ATTR_VALUE_SPLIT_MIRROR_SUPPORTED_FALSE);
         },
         ATTR_VALUE_UNAVAILABLE_REASON_JOIN_SPLIT_NOT_SUPPORTED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        twoWayScene();
        set(controller(), ATTR_NAME_LOGICAL_DRIVE_COUNT, "3");
        // The change runs after the count is set to 3, so the cases about the count can replace
        // that value and the others start with ample room.
        if (c.change != nullptr)
            c.change();
        EXPECT_EQ(splitFilterReason(0), c.reason);
    }
}

TEST(SplitArray, SplitMirrorsAreSupportedByTheFirstArrayControllerOrOfflineThroughDriveGroups)
{
    struct Case {
        const char *name;
        const char *split;
        const char *online;
        bool offline;
        bool driveGroups;
        const char *reason;
    };
    // With split support, the split also needs either online support or the offline mode. Without
    // it, drive groups can stand in, but only offline; online they are refused for lack of online
    // splitting even though the online attribute is true. With neither, splitting is reported as
    // not supported at all.
    const Case cases[] = {
        {"split and online split", ATTR_VALUE_SPLIT_MIRROR_SUPPORTED_TRUE,
         ATTR_VALUE_ONLINE_SPLIT_MIRROR_SUPPORTED_TRUE, false, false, "available"},
        {"split but not online", ATTR_VALUE_SPLIT_MIRROR_SUPPORTED_TRUE, ATTR_VALUE_ONLINE_SPLIT_MIRROR_SUPPORTED_FALSE,
         false, false, ATTR_VALUE_UNAVAILABLE_REASON_ONLINE_SPLIT_MIRROR_NOT_SUPPORTED},
        {"split but not online, offline", ATTR_VALUE_SPLIT_MIRROR_SUPPORTED_TRUE,
         ATTR_VALUE_ONLINE_SPLIT_MIRROR_SUPPORTED_FALSE, true, false, "available"},
        {"drive groups, offline", ATTR_VALUE_SPLIT_MIRROR_SUPPORTED_FALSE,
         ATTR_VALUE_ONLINE_SPLIT_MIRROR_SUPPORTED_TRUE, true, true, "available"},
        {"drive groups, online", ATTR_VALUE_SPLIT_MIRROR_SUPPORTED_FALSE, ATTR_VALUE_ONLINE_SPLIT_MIRROR_SUPPORTED_TRUE,
         false, true, ATTR_VALUE_UNAVAILABLE_REASON_ONLINE_SPLIT_MIRROR_NOT_SUPPORTED},
        {"neither, offline", ATTR_VALUE_SPLIT_MIRROR_SUPPORTED_FALSE, ATTR_VALUE_ONLINE_SPLIT_MIRROR_SUPPORTED_TRUE,
         true, false, ATTR_VALUE_UNAVAILABLE_REASON_JOIN_SPLIT_NOT_SUPPORTED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Drive groups are part of the fleet's description of the controller and so must be given
        // before discovery. The two split attributes are written afterwards, over the supported
        // values that the scene sets at its end.
        twoWayScene("", c.driveGroups ? R"(, "raid": {"driveGroups": true})" : "");
        const Core::DevicePtr controller = Operations::FirstArrayControllerBelow(firstController());
        setPrivateText(controller, ATTR_NAME_SPLIT_MIRROR_SUPPORTED, c.split);
        setPrivateText(controller, ATTR_NAME_ONLINE_SPLIT_MIRROR_SUPPORTED, c.online);
        // The mask is shared by the whole process. It is set only around the filter call and put
        // back at the end of the case, so later cases and tests run online.
        CapabilityMask::Set(CapabilityMask::OFFLINE, c.offline);
        EXPECT_EQ(reasonOf(Operations::FilterSplitMirrorSupported().Apply(arrayHolding(0))), c.reason);
        CapabilityMask::Set(CapabilityMask::OFFLINE, false);
    }
    // A drive under no controller: no array controller was discovered for it.
    const Core::DevicePtr alone(new Schema::PhysicalDrive(OstrelDeviceRecord(), 9, 0));
    // With no array controller above the drive, the filter answers that the controller is not yet
    // discovered and does not call splitting unsupported.
    EXPECT_EQ(reasonOf(Operations::FilterSplitMirrorSupported().Apply(alone)),
              ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_NOT_YET_DISCOVERED);
}

TEST(SplitArray, SplitsIntoTwoArraysWithCrosswiseSignaturesAndAHiddenBackup)
{
    twoWayScene();
    // One drive of each pair is named, 0 and 1, and these stay with the original logical drives.
    // Their partners 2 and 3 go to the backup array.
    const Core::OperationReturn result = perform(arrayHolding(0), new Operations::WriteSplitArray(),
                                                 {{ATTR_NAME_UNIQUE_ID, physicalDriveId(0)},
                                                  {ATTR_NAME_UNIQUE_ID, physicalDriveId(1)},
                                                  {ATTR_NAME_HIDE_BACKUP_VOLUME, ATTR_VALUE_HIDE_BACKUP_VOLUME_TRUE}});

    EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    // The configurations are compared with the tree before the first split.
    EXPECT_EQ(sent({kSenseConfiguration, kJoinSplit}),
              (std::vector<std::string>{command(kSenseConfiguration, 0), command(kSenseConfiguration, 1),
                                        command(kSenseConfiguration, 2), command(kSenseConfiguration, 0),
                                        command(kJoinSplit, 0), command(kSenseConfiguration, 1),
                                        command(kJoinSplit, 1)}));
    // Logical drive 1 is split last, so this is its record. The unary plus turns narrow fields
    // into int, which makes a failed expectation print a number and not a character.
    const _LOGICAL_DRIVE_CONFIG record = lastRecord(kJoinSplit);
    EXPECT_EQ(+record.bBreakUpFlags, 1);
    EXPECT_EQ(+record.wOtherVolumeDriveNumber, 4); // 0, 1 and 2 in use, 3 went to logical drive 0
    EXPECT_EQ(+record.wAssignedDrives, 2);
    // Losing one drive of each pair turns the mirrored layout into plain striping over two drives,
    // hence fault tolerance 0.
    EXPECT_EQ(+record.wFaultToleranceMode, 0);
    // This bit follows the hide choice: it is set here, and clear in the three-way test, which
    // asks for a visible backup.
    EXPECT_EQ(+record.bBIOSDisableFlag & 0x02, 0x02);
    // Bits 0 and 1 stand for the kept drives 0 and 1. The drives are given in the big map only;
    // the older 32-bit map beside it stays zero.
    EXPECT_EQ(+record.pbBigDriveAssignmentMap[0], 0x03);
    EXPECT_EQ(+record.dwDriveAssignmentMap, 0u);
    EXPECT_EQ(+record.pbBigSpareAssignmentMap[0], 0);

    rediscover();
    // The kept array, the backup array and the untouched array on drive 4.
    EXPECT_EQ(devicesOfType(ATTR_VALUE_TYPE_ARRAY).size(), 3u);
    EXPECT_EQ(idOf(arrayHolding(0)), idOf(arrayHolding(1)));
    EXPECT_EQ(idOf(arrayHolding(3)), idOf(arrayHolding(4)));
    EXPECT_NE(idOf(arrayHolding(0)), idOf(arrayHolding(3)));
    // New numbers are handed out in the order of the splits: the backup of 0 becomes 3 and that of
    // 1 becomes 4.
    for (const auto &[kept, backup] : {std::pair{0, 3}, std::pair{1, 4}}) {
        SCOPED_TRACE(kept);
        // Each half carries the other's signature as its "other" one, which is how the two can be
        // matched again. The kept half of logical drive 0 still has 0x1111, so its backup 3 has
        // 0x1111 as its other signature.
        EXPECT_EQ(logicalDriveAttribute(backup, ATTR_NAME_SIGNATURE),
                  logicalDriveAttribute(kept, ATTR_NAME_SIGNATURE_OTHER));
        EXPECT_EQ(logicalDriveAttribute(backup, ATTR_NAME_SIGNATURE_OTHER),
                  logicalDriveAttribute(kept, ATTR_NAME_SIGNATURE));
        // The backup's data lies at the same place on its own drives as the kept half's does, so
        // the offset must be unchanged.
        EXPECT_EQ(logicalDriveAttribute(backup, ATTR_NAME_DATA_OFFSET),
                  logicalDriveAttribute(kept, ATTR_NAME_DATA_OFFSET));
        EXPECT_EQ(logicalDriveAttribute(backup, ATTR_NAME_IS_VOLUME_HIDDEN), ATTR_VALUE_IS_VOLUME_HIDDEN_TRUE);
        EXPECT_EQ(logicalDriveAttribute(kept, ATTR_NAME_IS_VOLUME_HIDDEN), ATTR_VALUE_IS_VOLUME_HIDDEN_FALSE);
        EXPECT_EQ(logicalDriveAttribute(kept, ATTR_NAME_RAID), ATTR_VALUE_RAID_0);
    }
    EXPECT_EQ(logicalDriveAttribute(0, ATTR_NAME_SIGNATURE), std::to_string(0x1111));
}

// A half that takes the number a deleted drive held is a new drive: a handle of its own, and no
// name of the drive that held the number before.
TEST(SplitArray, AHalfAtADeletedDrivesNumberIsANewDrive)
{
    // Number 2 carries a name and number 3 is free. Once 2 is deleted, the lowest free numbers are
    // 2 and 3, so the first backup half lands on the number that had the name.
    discover(mirrorDrive(0, "[0, 1, 2, 3]", 2, 0, 0x1111) + ", " + mirrorDrive(1, "[0, 1, 2, 3]", 2, 4080, 0x3333) +
                 ", " + mirrorDrive(2, "[4]", 0, 0, 0, 0, 0, R"(, "label": "two")") + ", " + freeNumber(3),
             5);
    // Shows that the name was there to begin with; without this, the empty name at the end would
    // prove nothing.
    ASSERT_EQ(logicalDriveAttribute(2, ATTR_NAME_DRIVE_ACCESS_NAME), "two");
    ASSERT_EQ(text(perform(logicalDriveDevice(2), new Operations::WriteDeleteLogicalDrive()), ATTR_NAME_STATUS),
              ATTR_VALUE_STATUS_SUCCESS);
    rediscover();

    // The hide argument is left out here, and the split is still expected to succeed.
    const Core::OperationReturn result =
        perform(arrayHolding(0), new Operations::WriteSplitArray(),
                {{ATTR_NAME_UNIQUE_ID, physicalDriveId(0)}, {ATTR_NAME_UNIQUE_ID, physicalDriveId(1)}});

    ASSERT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    rediscover();
    EXPECT_EQ(idOf(arrayHolding(2)), idOf(arrayHolding(3))) << "both halves at the freed and the free number";
    EXPECT_EQ(logicalDriveAttribute(2, ATTR_NAME_DRIVE_ACCESS_NAME), "");
    EXPECT_EQ(logicalDriveAttribute(2, ATTR_NAME_LOGICAL_DRIVE_NAME), "");
}

TEST(SplitArray, AThreeWayMirrorKeepsAMirrorAndTheBackupIsShownUnlessAsked)
{
    // The two sets are drives 0, 1, 2 and 3, 4, 5. Naming two of each keeps 0, 1, 3 and 4 and
    // leaves 2 and 5 for the backup.
    discover(mirrorDrive(0, "[0, 1, 2, 3, 4, 5]", 6, 0) + ", " + freeNumber(1), 6);
    const Core::OperationReturn result = perform(arrayHolding(0), new Operations::WriteSplitArray(),
                                                 {{ATTR_NAME_UNIQUE_ID, physicalDriveId(0)},
                                                  {ATTR_NAME_UNIQUE_ID, physicalDriveId(1)},
                                                  {ATTR_NAME_UNIQUE_ID, physicalDriveId(3)},
                                                  {ATTR_NAME_UNIQUE_ID, physicalDriveId(4)},
                                                  {ATTR_NAME_HIDE_BACKUP_VOLUME, ATTR_VALUE_HIDE_BACKUP_VOLUME_FALSE}});

    EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    const _LOGICAL_DRIVE_CONFIG record = lastRecord(kJoinSplit);
    // Four kept drives with fault tolerance 2 form a two-way mirror, where the original had 6 for
    // three-way.
    EXPECT_EQ(+record.wFaultToleranceMode, 2);
    EXPECT_EQ(+record.wAssignedDrives, 4);
    EXPECT_EQ(+record.wOtherVolumeDriveNumber, 1);
    EXPECT_EQ(+record.bBIOSDisableFlag & 0x02, 0);
    rediscover();
    EXPECT_EQ(logicalDriveAttribute(1, ATTR_NAME_IS_VOLUME_HIDDEN), ATTR_VALUE_IS_VOLUME_HIDDEN_FALSE);
    EXPECT_NE(idOf(arrayHolding(0)), idOf(arrayHolding(1)));
}

TEST(SplitArray, RefusesBeforeAnyConfigurationCommand)
{
    // A case without a reason expects a complaint about the unique-id argument. One with a reason
    // expects it under reasonName, which tells a failure of the operation from a reason given by
    // the filter.
    struct Case {
        const char *name;
        std::function<std::vector<std::string>()> ids;
        const char *status;
        const char *reason = nullptr;
        std::function<std::string()> logicalDrives = [] { return twoWayDrives(); };
        void (*change)() = nullptr;
        const char *reasonName = ATTR_NAME_OPERATION_FAILURE_REASON;
    };
    const auto bothPairs = [] { return std::vector<std::string>{physicalDriveId(0), physicalDriveId(1)}; };
    // Every number below 32 in use but 31. Discovery asks for each number in turn until it has met
    // as many logical drives as the controller has, so the free one comes last.
    const auto crowded = [] {
        // Numbers 2 to 30 lie end to end on drive 4, 8160 blocks each: number 2 at 0, number 3 at
        // 8160, number 30 at 228480. Only 31 is left, but the two mirrors need two numbers.
        std::string drives = mirrorDrive(0, "[0, 1, 2, 3]", 2, 0) + ", " + mirrorDrive(1, "[0, 1, 2, 3]", 2, 4080);
        for (int number = 2; number < 31; ++number)
            drives += ", " + mirrorDrive(number, "[4]", 0, 8160ull * (number - 2));
        return drives + ", " + freeNumber(31);
    };
    const Case cases[] = {
        {"no chosen drive", [] { return std::vector<std::string>{}; }, ATTR_VALUE_STATUS_ARGUMENT_MISSING},
        {"an id of no device",
         [] {
             return std::vector<std::string>{physicalDriveId(0), "PD:NOWHERE"};
         },
         ATTR_VALUE_STATUS_ARGUMENT_INVALID},
        {"an array, which has no device number",
         [] {
             return std::vector<std::string>{idOf(arrayHolding(0)), physicalDriveId(1)};
         },
         ATTR_VALUE_STATUS_ARGUMENT_INVALID},
        {"a drive outside the mirror",
         [] {
             return std::vector<std::string>{physicalDriveId(0), physicalDriveId(4)};
         },
         ATTR_VALUE_STATUS_ARGUMENT_INVALID},
        {"both drives of a pair",
         [] {
             // Drives 0 and 2 mirror each other, so this choice would keep both copies of one pair
             // and none of pair 1-3.
             return std::vector<std::string>{physicalDriveId(0), physicalDriveId(2)};
         },
         ATTR_VALUE_STATUS_ARGUMENT_INVALID},
        {"no drive of one pair", [] { return std::vector<std::string>{physicalDriveId(0)}; },
         ATTR_VALUE_STATUS_ARGUMENT_INVALID},
        {"no free number for the second logical drive",
         [] {
             return std::vector<std::string>{physicalDriveId(0), physicalDriveId(1)};
         },
         ATTR_VALUE_STATUS_FAILURE, ATTR_VALUE_OPERATION_FAILURE_REASON_VOLUME_COUNT_TOO_BIG, crowded},
        // What the filter withholds, the controller would refuse: nothing is sent for it.
        {"a controller without split mirrors", bothPairs, ATTR_VALUE_STATUS_FAILURE,
         ATTR_VALUE_UNAVAILABLE_REASON_JOIN_SPLIT_NOT_SUPPORTED, [] { return twoWayDrives(); },
         [] {
             setPrivateText(Operations::FirstArrayControllerBelow(firstController()),
                            ATTR_NAME_SPLIT_MIRROR_SUPPORTED, ATTR_VALUE_SPLIT_MIRROR_SUPPORTED_FALSE);
         },
         ATTR_NAME_UNAVAILABLE_REASON},
        {"a striped logical drive", bothPairs, ATTR_VALUE_STATUS_FAILURE,
         ATTR_VALUE_UNAVAILABLE_REASON_LOGICAL_DRIVE_NOT_RAID_1_OR_RAID_10, [] { return twoWayDrives(); },
         [] { set(logicalDriveDevice(1), ATTR_NAME_RAID, ATTR_VALUE_RAID_0); }, ATTR_NAME_UNAVAILABLE_REASON},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        discover(c.logicalDrives(), 5);
        if (c.change != nullptr)
            c.change();
        // The same argument name is repeated once per chosen drive; an empty list therefore means
        // that the argument is missing.
        std::vector<std::pair<const char *, std::string>> arguments;
        for (const std::string &id : c.ids())
            arguments.emplace_back(ATTR_NAME_UNIQUE_ID, id);
        const Core::OperationReturn result = perform(arrayHolding(0), new Operations::WriteSplitArray(), arguments);
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), c.status);
        if (c.reason != nullptr)
            EXPECT_EQ(text(result, c.reasonName), c.reason);
        else
            EXPECT_EQ(text(result, ATTR_NAME_ARGUMENT_NAME), ATTR_NAME_UNIQUE_ID);
        // Discovery ends by clearing the request log, so an empty result means the operation
        // stopped before it read or split any configuration.
        EXPECT_TRUE(sent({kSenseConfiguration, kJoinSplit}).empty());
    }
}

TEST(SplitArray, ARefusedSplitLeavesTheLogicalDrivesSplitBeforeIt)
{
    twoWayScene();
    // Logical drive 0 is split first and goes through; only the command for logical drive 1 is
    // refused.
    refuseJoinSplit(1);
    const Core::OperationReturn result =
        perform(arrayHolding(0), new Operations::WriteSplitArray(),
                {{ATTR_NAME_UNIQUE_ID, physicalDriveId(2)}, {ATTR_NAME_UNIQUE_ID, physicalDriveId(3)}});
    EXPECT_NE(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    // The additional sense code 0x26, in decimal.
    EXPECT_EQ(text(result, ATTR_NAME_SCSI_ASC), "38");
    rediscover();
    // The split is not rolled back. Number 3 exists as the backup of logical drive 0, with its
    // offset 0; number 4 was never created, and logical drive 1 is still mirrored.
    EXPECT_EQ(logicalDriveAttribute(3, ATTR_NAME_DATA_OFFSET), "0");
    EXPECT_EQ(logicalDriveAttribute(4, ATTR_NAME_DATA_OFFSET), "(no drive)");
    EXPECT_EQ(logicalDriveAttribute(1, ATTR_NAME_RAID), ATTR_VALUE_RAID_10);
}

} // namespace
