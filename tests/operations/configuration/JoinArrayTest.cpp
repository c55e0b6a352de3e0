/*
 * Exercises the join of two arrays into mirrored logical drives against a simulated controller,
 * from what is offered to what is sent and what remains. A test describes the logical drives, has
 * them discovered into a device tree, may edit that tree or make the simulator refuse a command,
 * and then performs the join on the array holding logical drive 0. It checks the answer and the
 * requests sent, then usually rediscovers, so that the last checks rest on the controller's
 * configuration and not on the edited tree. Devices are looked up in the current tree, so ids must
 * be taken after discovery.
 */
#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/operations/configuration/LogicalDriveFleet.h"
#include "tests/operations/configuration/SplitJoinScene.h"
#include "tests/support/CapabilityText.h"
#include "tests/support/DiscoveryScene.h"

#include "operations/configuration/WriteJoinArray.h"
#include "operations/configuration/WriteSplitArray.h"

#include "commands/payloads/LogicalDriveConfig.h"
#include "core/Vocabulary.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/DriveVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/Vocabulary.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/configuration/SplitJoinVocabulary.h"
#include "operations/settings/DeviceVocabulary.h"
#include "platform/ostrel/include/ostrel_sim.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;
using namespace ConfigurationScene;
using namespace LogicalDriveFleet;
using namespace SplitJoinScene;

// Sent after a pair's join when the kept logical drive was hidden and is to be shown; a primary
// that is already visible gets none.
constexpr uint8_t kChange = 0x54;

// The halves of a split: array P (logical drives 0 and 1 on drives 0-1) and array Q (2 and 3 on
// drives 2-3, hidden), carrying each other's signatures; array R holds one logical drive (4) on
// drives 4-5.
std::string halves(int qBiosFlags = 2)
{
    // The pairs are 0 with 2 (11/22 against 22/11) and 1 with 3 (33/44 against 44/33), with equal
    // offsets inside a pair, 0 and 4080. The 55/66 of logical drive 4 answers to none of them, so
    // R is never a partner. Passing 0 for qBiosFlags leaves Q visible, and a join that exposes it
    // then sends no kChange.
    return mirrorDrive(0, "[0, 1]", 0, 0, 11, 22) + ", " + mirrorDrive(1, "[0, 1]", 0, 4080, 33, 44) + ", " +
           mirrorDrive(2, "[2, 3]", 0, 0, 22, 11, qBiosFlags) + ", " +
           mirrorDrive(3, "[2, 3]", 0, 4080, 44, 33, qBiosFlags) + ", " + mirrorDrive(4, "[4, 5]", 0, 0, 55, 66);
}

// Each logical drive of ctl0 as the tree shows it: number, level, size, signatures and array.
std::vector<std::string> configurationLines()
{
    // Tests compare the whole vector from before a join with the one after rediscovery, so a drive
    // that is missing, moved to another array or listed in another order fails them. With
    // halves(), logical drive 0 gives a line with 8160 blocks and signatures 11/22.
    std::vector<std::string> lines;
    for (const Core::DevicePtr &drive : devicesOfType(ATTR_VALUE_TYPE_LOGICAL_DRIVE))
        lines.push_back(attribute(drive, ATTR_NAME_DRIVE_NUMBER) + " " + attribute(drive, ATTR_NAME_RAID) + " " +
                        attribute(drive, ATTR_NAME_TOTAL_BLOCKS) + " " + attribute(drive, ATTR_NAME_SIGNATURE) + "/" +
                        attribute(drive, ATTR_NAME_SIGNATURE_OTHER) + " in " + idOf(drive->GetParent()));
    return lines;
}

// Gives "available" when the filter lets the array holding this logical drive through, otherwise
// the reason it gives for refusing.
std::string joinFilterReason(int logicalDrive)
{
    return reasonOf(Operations::WriteJoinArray().GetFilter()->Apply(arrayHolding(logicalDrive)));
}

// The first case is the accepted layout and the others spoil one condition of it at a time, which
// shows that a single bad pair is enough to withdraw the whole partner array.
TEST(JoinArray, OffersTheArraysWhoseLogicalDrivesPairUpWithCrosswiseSignatures)
{
    struct Case {
        const char *name;
        // Runs after discovery and edits only the tree; the simulated controller keeps the
        // configuration it was given.
        std::function<void()> change;
        bool nWay;
        bool offered;
        const char *reason; // of the filter when Q is not offered
    };
    // The reason depends on which side is at fault. A mirrored or failed logical drive in the
    // array itself is named as such, while a partner that does not fit yields only the reason that
    // no matching array was found.
    const Case cases[] = {
        {"the halves of a split", [] {}, false, true, nullptr},
        {"another interface", [] { set(arrayHolding(2), ATTR_NAME_INTERFACE, ATTR_VALUE_INTERFACE_SATA); }, false,
         false, ATTR_VALUE_UNAVAILABLE_REASON_MATCHING_ARRAY_NOT_FOUND},
        {"one pair at another offset", [] { set(logicalDriveDevice(3), ATTR_NAME_DATA_OFFSET, "4081"); }, false, false,
         ATTR_VALUE_UNAVAILABLE_REASON_MATCHING_ARRAY_NOT_FOUND},
        {"one signature not crosswise", [] { set(logicalDriveDevice(3), ATTR_NAME_SIGNATURE_OTHER, "34"); }, false,
         false, ATTR_VALUE_UNAVAILABLE_REASON_MATCHING_ARRAY_NOT_FOUND},
        // The halves' four drives would make a three-way mirror, which takes a multiple of three.
        {"a mirrored half of twice the blocks with n-way mirroring, four drives in all",
         [] {
             set(logicalDriveDevice(0), ATTR_NAME_RAID, ATTR_VALUE_RAID_1);
             set(logicalDriveDevice(0), ATTR_NAME_TOTAL_BLOCKS, "16320");
         },
         true, false, ATTR_VALUE_UNAVAILABLE_REASON_MATCHING_ARRAY_NOT_FOUND},
        {"a mirrored half without n-way mirroring",
         [] {
             set(logicalDriveDevice(0), ATTR_NAME_RAID, ATTR_VALUE_RAID_1);
             set(logicalDriveDevice(0), ATTR_NAME_TOTAL_BLOCKS, "16320");
         },
         false, false, ATTR_VALUE_UNAVAILABLE_REASON_LOGICAL_DRIVE_NOT_RAID_0},
        {"two mirrored halves",
         [] {
             set(logicalDriveDevice(0), ATTR_NAME_RAID, ATTR_VALUE_RAID_1);
             set(logicalDriveDevice(2), ATTR_NAME_RAID, ATTR_VALUE_RAID_10);
         },
         true, false, ATTR_VALUE_UNAVAILABLE_REASON_MATCHING_ARRAY_NOT_FOUND},
        {"a logical drive that is not OK",
         [] { set(logicalDriveDevice(1), ATTR_NAME_STATUS, ATTR_VALUE_STATUS_FAILED); }, false, false,
         ATTR_VALUE_UNAVAILABLE_REASON_LOGICAL_DRIVE_STATUS_NOT_OK},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Discovery comes first in each round because the change looks its devices up in the tree,
        // and because it replaces what the previous case edited.
        discover(halves(), 6, c.nWay);
        c.change();
        // The description is asked for the array holding logical drive 0, so P is the array to be
        // joined and Q the partner on offer.
        const std::vector<std::string> description =
            describeCapability(Operations::WriteJoinArray().GetCapability(arrayHolding(0)));
        if (!c.offered) {
            EXPECT_EQ(joinFilterReason(0), c.reason);
            continue;
        }
        // The asterisk follows the first value of a choice and does not tell what a missing
        // argument means: the next test names no primary and sees logical drive 2 kept, not 0.
        const std::string pair0 =
            std::string(ATTR_NAME_UNIQUE_ID) + ": " + logicalDriveId(0) + "* " + logicalDriveId(2);
        const std::string pair1 =
            std::string(ATTR_NAME_UNIQUE_ID) + ": " + logicalDriveId(1) + "* " + logicalDriveId(3);
        // Comparing the complete list also proves that Q is the only partner, since an offer of R
        // would add to it. The two pairs are nested under Q's id as separate choices of which
        // logical drive to keep.
        EXPECT_EQ(
            description,
            (std::vector<std::string>{
                std::string(ATTR_NAME_UNIQUE_ID) + ": " + idOf(arrayHolding(2)) + "* [" + pair0 + "] [" + pair1 + "]",
                std::string(ATTR_NAME_EXPOSE_JOIN_VOLUME) + ": " + ATTR_VALUE_EXPOSE_JOIN_VOLUME_TRUE + "* " +
                    ATTR_VALUE_EXPOSE_JOIN_VOLUME_FALSE}));
        EXPECT_EQ(joinFilterReason(0), "available");
    }
}

// The commands whose requests the tests compare, in the order sent. At namespace scope the array
// behind the initializer_list lives as long as the list itself, so the tests can pass it on
// freely.
const std::initializer_list<uint8_t> joinCommands = {kPause, kSenseConfiguration, kJoinSplit, kChange, kResume};

// The commands sent with the configuration of every logical drive of the halves read first, as the
// join compares the tree with the controller before its first pair; after the pause where there
// is one.
std::vector<std::string> afterTheComparison(std::vector<std::string> commands)
{
    // The list must not be empty, as front() is read. A pause followed by a resume becomes the
    // pause, five configuration reads and the resume; a list without a pause gets the reads at its
    // start.
    const auto at = commands.begin() + (commands.front() == request(kPause, 1) ? 1 : 0);
    // The five reads match the five logical drives of halves(), including number 4, which takes no
    // part in the join. A logical drive added there needs a read here.
    commands.insert(at,
                    {request(kSenseConfiguration, 0), request(kSenseConfiguration, 1), request(kSenseConfiguration, 2),
                     request(kSenseConfiguration, 3), request(kSenseConfiguration, 4)});
    return commands;
}

// The primary is the logical drive of a pair that is kept: the join goes out to its number, and
// the other one disappears into it.
TEST(JoinArray, JoinsEachPairThroughItsPrimaryAndExposesAHiddenOneInsideAPause)
{
    struct Case {
        const char *name;
        // Whether P's logical drives are named as the ones to keep; without names the join keeps
        // Q's.
        bool ownPrimaries;
        bool expose;
        std::vector<std::string> sent;
    };
    // A pair costs a read of the primary's configuration and the join, and a hidden primary that
    // is to be shown a second read and the change. Asking to expose is what brings the pause, even
    // where nothing turns out to be hidden, as the last case shows; without that request neither
    // pause nor resume is sent.
    const Case cases[] = {
        {"the other array's drives kept and shown",
         false,
         true,
         {request(kPause, 1), request(kSenseConfiguration, 2), request(kJoinSplit, 2), request(kSenseConfiguration, 2),
          request(kChange, 2), request(kSenseConfiguration, 3), request(kJoinSplit, 3), request(kSenseConfiguration, 3),
          request(kChange, 3), request(kResume, 0)}},
        {"the other array's drives kept, not shown",
         false,
         false,
         {request(kSenseConfiguration, 2), request(kJoinSplit, 2), request(kSenseConfiguration, 3),
          request(kJoinSplit, 3)}},
        {"this array's drives kept, which are not hidden",
         true,
         true,
         {request(kPause, 1), request(kSenseConfiguration, 0), request(kJoinSplit, 0), request(kSenseConfiguration, 1),
          request(kJoinSplit, 1), request(kResume, 0)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        discover(halves(), 6);
        // The same argument name carries both the partner array and the logical drives to keep;
        // the operation tells them apart by the device an id belongs to.
        std::vector<std::pair<const char *, std::string>> arguments{{ATTR_NAME_UNIQUE_ID, idOf(arrayHolding(2))}};
        if (c.ownPrimaries) {
            arguments.emplace_back(ATTR_NAME_UNIQUE_ID, logicalDriveId(0));
            arguments.emplace_back(ATTR_NAME_UNIQUE_ID, logicalDriveId(1));
        }
        if (c.expose)
            arguments.emplace_back(ATTR_NAME_EXPOSE_JOIN_VOLUME, ATTR_VALUE_EXPOSE_JOIN_VOLUME_TRUE);
        const Core::OperationReturn result = perform(arrayHolding(0), new Operations::WriteJoinArray(), arguments);

        EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        EXPECT_EQ(sent(joinCommands), afterTheComparison(c.sent));
        // This is the record of the second pair's join, so the number of the other volume is 3
        // when logical drive 1 is kept and 1 when 3 is kept. Two drives from either array make
        // four, which are bits 0 to 3 of the map, 0x0F.
        const _LOGICAL_DRIVE_CONFIG join = lastRecord(kJoinSplit);
        // The unary plus hands EXPECT_EQ a value instead of a reference into the record, and makes
        // a byte-sized field print as a number when the check fails.
        EXPECT_EQ(+join.bBreakUpFlags, 2);
        EXPECT_EQ(+join.wFaultToleranceMode, 2);
        EXPECT_EQ(+join.wAssignedDrives, 4);
        EXPECT_EQ(+join.pbBigDriveAssignmentMap[0], 0x0F);
        EXPECT_EQ(+join.dwOtherVolumeSignature, 0u);
        EXPECT_EQ(+join.wOtherVolumeDriveNumber, c.ownPrimaries ? 3 : 1);
        // Only the case that shows Q's hidden drives sends a change, so only there is a record to
        // look at. Bit 0x02 is the one halves() sets to hide Q, and it must now be clear.
        if (c.expose && !c.ownPrimaries) {
            EXPECT_EQ(+lastRecord(kChange).bBIOSDisableFlag & 0x02, 0);
        }

        rediscover();
        const int kept = c.ownPrimaries ? 0 : 2;
        // The joined array and R remain of the three.
        EXPECT_EQ(devicesOfType(ATTR_VALUE_TYPE_ARRAY).size(), 2u);
        EXPECT_EQ(logicalDriveAttribute(kept, ATTR_NAME_RAID), ATTR_VALUE_RAID_10);
        EXPECT_EQ(logicalDriveAttribute(c.ownPrimaries ? 2 : 0, ATTR_NAME_RAID), "(no drive)");
        // Joining alone does not unhide: when exposure was not asked for, the kept logical drive 2
        // stays hidden although it is now a mirror.
        EXPECT_EQ(logicalDriveAttribute(kept, ATTR_NAME_IS_VOLUME_HIDDEN),
                  c.expose ? ATTR_VALUE_IS_VOLUME_HIDDEN_FALSE : ATTR_VALUE_IS_VOLUME_HIDDEN_TRUE);
    }
}

TEST(JoinArray, NWayMirroringJoinsAMirroredHalfIntoAThreeWayMirror)
{
    // The first half is already mirrored over four drives and the second is striped over two.
    // Together they make six drives, a multiple of three, which a three-way mirror needs.
    discover(mirrorDrive(0, "[0, 1, 2, 3]", 2, 0, 11, 22) + ", " + mirrorDrive(1, "[4, 5]", 0, 0, 22, 11), 6, true);
    const Core::OperationReturn result =
        perform(arrayHolding(0), new Operations::WriteJoinArray(),
                {{ATTR_NAME_UNIQUE_ID, idOf(arrayHolding(1))}, {ATTR_NAME_UNIQUE_ID, logicalDriveId(0)}});
    EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    const _LOGICAL_DRIVE_CONFIG join = lastRecord(kJoinSplit);
    // Six drives holding three copies leave two drives' worth of data, so four count as consumed
    // for fault tolerance. The map 0x3F has bits 0 to 5 set, one for each drive of both halves.
    EXPECT_EQ(+join.wFaultToleranceMode, 6);
    EXPECT_EQ(+join.wAssignedDrives, 6);
    EXPECT_EQ(+join.wDrivesConsumedForFaultTolerance, 4);
    EXPECT_EQ(+join.pbBigDriveAssignmentMap[0], 0x3F);
    rediscover();
    EXPECT_EQ(logicalDriveAttribute(0, ATTR_NAME_RAID), ATTR_VALUE_RAID_10JMV);
}

// These requests are refused on what the tree shows, before any configuration is read or joined.
// The pause and resume still go out because every case asks for exposure.
TEST(JoinArray, FailsWithoutCommandsWhereThePartsCannotBeJoined)
{
    struct Case {
        const char *name;
        std::string logicalDrives;
        bool nWay;
        // A function rather than a list, because ids can be resolved only after discovery; some
        // cases also use it to edit the tree just before the join.
        std::function<std::vector<std::string>()> ids;
        const char *status;
        const char *reason; // or null: the argument named
    };
    const Case cases[] = {
        {"an id of no device", halves(), false, [] { return std::vector<std::string>{"AR:NOWHERE"}; },
         ATTR_VALUE_STATUS_ARGUMENT_INVALID, nullptr},
        {"no array named", halves(), false, [] { return std::vector<std::string>{logicalDriveId(2)}; },
         ATTR_VALUE_STATUS_ARGUMENT_INVALID, nullptr},
        {"the array itself", halves(), false, [] { return std::vector<std::string>{idOf(arrayHolding(0))}; },
         ATTR_VALUE_STATUS_ARGUMENT_INVALID, nullptr},
        {"an array of fewer logical drives", halves(), false,
         [] { return std::vector<std::string>{idOf(arrayHolding(4))}; }, ATTR_VALUE_STATUS_ARGUMENT_INVALID, nullptr},
        // Partners the description does not offer.
        {"a failed partner", halves(), false,
         [] {
             set(logicalDriveDevice(2), ATTR_NAME_STATUS, ATTR_VALUE_STATUS_FAILED);
             return std::vector<std::string>{idOf(arrayHolding(2))};
         },
         ATTR_VALUE_STATUS_ARGUMENT_INVALID, nullptr},
        {"a larger partner", halves(), false,
         [] {
             set(logicalDriveDevice(3), ATTR_NAME_TOTAL_BLOCKS, "16320");
             // Logical drive 1 has 8,160 blocks and its partner 3 now claims 16,320, so the second
             // pair no longer matches in size while the first still does.
             return std::vector<std::string>{idOf(arrayHolding(2))};
         },
         ATTR_VALUE_STATUS_ARGUMENT_INVALID, nullptr},
        {"a partner of another interface", halves(), false,
         [] {
             set(arrayHolding(2), ATTR_NAME_INTERFACE, ATTR_VALUE_INTERFACE_SATA);
             return std::vector<std::string>{idOf(arrayHolding(2))};
         },
         ATTR_VALUE_STATUS_ARGUMENT_INVALID, nullptr},
        {"a RAID 1 half without n-way mirroring",
         mirrorDrive(0, "[0, 1]", 2, 0, 11, 22) + ", " + mirrorDrive(1, "[4]", 0, 0, 22, 11), false,
         [] { return std::vector<std::string>{idOf(arrayHolding(1))}; }, ATTR_VALUE_STATUS_ARGUMENT_INVALID, nullptr},
        // A three-way mirror needs a multiple of three drives; a two-way one an even count.
        {"a mirrored half that would make a three-way mirror on four drives",
         mirrorDrive(0, "[0, 1]", 2, 0, 11, 22) + ", " + mirrorDrive(1, "[2, 3]", 0, 0, 22, 11), true,
         [] { return std::vector<std::string>{idOf(arrayHolding(1))}; }, ATTR_VALUE_STATUS_ARGUMENT_INVALID, nullptr},
        {"striped halves that would make a mirror on three drives",
         mirrorDrive(0, "[0, 1]", 0, 0, 11, 22) + ", " + mirrorDrive(1, "[4]", 0, 0, 22, 11), false,
         [] { return std::vector<std::string>{idOf(arrayHolding(1))}; }, ATTR_VALUE_STATUS_ARGUMENT_INVALID, nullptr},
        // A pair that cannot join after one that can: refused before the first pair is joined.
        {"a later RAID 1 half without n-way mirroring",
         mirrorDrive(0, "[0, 1]", 0, 0, 11, 22) + ", " + mirrorDrive(1, "[0, 1]", 2, 4080, 33, 44) + ", " +
             mirrorDrive(2, "[2, 3]", 0, 0, 22, 11) + ", " + mirrorDrive(3, "[2, 3]", 0, 4080, 44, 33),
         false, [] { return std::vector<std::string>{idOf(arrayHolding(2))}; }, ATTR_VALUE_STATUS_ARGUMENT_INVALID,
         nullptr},
        {"a later pair whose signatures do not cross", halves(0), false,
         [] {
             set(logicalDriveDevice(3), ATTR_NAME_SIGNATURE, "45");
             // Logical drive 1 expects 44 as the other signature and 3 now shows 45. The first
             // pair still crosses, so a join that checked pair by pair would already have changed
             // the controller.
             return std::vector<std::string>{idOf(arrayHolding(2))};
         },
         ATTR_VALUE_STATUS_ARGUMENT_INVALID, nullptr},
        {"a later pair of another stripe size", halves(0), false,
         [] {
             set(logicalDriveDevice(3), ATTR_NAME_STRIPE_SIZE, "32");
             return std::vector<std::string>{idOf(arrayHolding(2))};
         },
         ATTR_VALUE_STATUS_ARGUMENT_INVALID, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        discover(c.logicalDrives, 6, c.nWay);
        // Must be taken before c.ids() runs, since that may edit the tree. The rediscovery at the
        // end drops such edits, so equal lines mean that the controller itself was left alone.
        const std::vector<std::string> before = configurationLines();
        std::vector<std::pair<const char *, std::string>> arguments{
            {ATTR_NAME_EXPOSE_JOIN_VOLUME, ATTR_VALUE_EXPOSE_JOIN_VOLUME_TRUE}};
        for (const std::string &id : c.ids())
            arguments.emplace_back(ATTR_NAME_UNIQUE_ID, id);
        const Core::OperationReturn result = perform(arrayHolding(0), new Operations::WriteJoinArray(), arguments);
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), c.status);
        if (c.reason != nullptr)
            EXPECT_EQ(text(result, ATTR_NAME_OPERATION_FAILURE_REASON), c.reason);
        else
            EXPECT_EQ(text(result, ATTR_NAME_ARGUMENT_NAME), ATTR_NAME_UNIQUE_ID);
        // With the join refused early, the pause is still matched by a resume and nothing lies
        // between them, not even the reads of the comparison.
        EXPECT_EQ(sent(joinCommands), (std::vector<std::string>{request(kPause, 1), request(kResume, 0)}));
        rediscover();
        EXPECT_EQ(configurationLines(), before);
    }
}

// What the tree showed is compared with the controller before the first pair; only a command that
// fails stops the walk, and the pairs before stay joined.
TEST(JoinArray, AFailureOnlyTheWalkSeesKeepsTheEarlierPairsJoinedAndStillResumes)
{
    struct Case {
        const char *name;
        // Sets up the simulated controller here, not the tree, so the join cannot foresee the
        // refusal.
        std::function<void()> change;
        // Null where only a status other than success is required.
        const char *status;
        const char *attribute; // with the value below
        const char *value;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {"the controller refuses the second pair's join",
         [] { refuseJoinSplit(3); },
         nullptr,
         ATTR_NAME_SCSI_ASC,
         "38",
         {request(kPause, 1), request(kSenseConfiguration, 2), request(kJoinSplit, 2), request(kSenseConfiguration, 3),
          request(kJoinSplit, 3), request(kResume, 0)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        discover(halves(0), 6);
        c.change();
        // Confirms that the tree gives no hint of the coming failure; otherwise the join might be
        // refused up front and the walk over the pairs would go untested.
        ASSERT_EQ(joinFilterReason(0), "available");
        const Core::OperationReturn result =
            perform(arrayHolding(0), new Operations::WriteJoinArray(),
                    {{ATTR_NAME_UNIQUE_ID, idOf(arrayHolding(2))},
                     {ATTR_NAME_EXPOSE_JOIN_VOLUME, ATTR_VALUE_EXPOSE_JOIN_VOLUME_TRUE}});
        // Cleared before the rediscovery, so that neither it nor a later case meets the refusal.
        OstrelSim::clearFaults();

        if (c.status != nullptr) {
            EXPECT_EQ(text(result, ATTR_NAME_STATUS), c.status);
        }
        EXPECT_NE(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        EXPECT_EQ(text(result, c.attribute), c.value);
        // Then the controller is read again, as it holds the pair that was joined.
        const std::vector<std::string> requests = sent(joinCommands);
        // The list ends with the first request of the reread, which starts again at logical drive
        // 0. What the reread sends after that is not compared.
        const std::vector<std::string> expected = [&c] {
            std::vector<std::string> commands = afterTheComparison(c.sent);
            commands.push_back(request(kSenseConfiguration, 0));
            return commands;
        }();
        // Cuts the requests to the expected length, because the reread adds more. Taking the
        // smaller size keeps the range valid when too few were sent, and the shorter vector then
        // fails the comparison.
        EXPECT_EQ(
            std::vector<std::string>(requests.begin(), requests.begin() + std::min(requests.size(), expected.size())),
            expected);
        rediscover();
        // The first pair stays a mirror under number 2 and number 0 is gone, while 1 and 3 are
        // still separate striped drives: an earlier join is not rolled back.
        EXPECT_EQ(logicalDriveAttribute(2, ATTR_NAME_RAID), ATTR_VALUE_RAID_10);
        EXPECT_EQ(logicalDriveAttribute(0, ATTR_NAME_RAID), "(no drive)");
        EXPECT_EQ(logicalDriveAttribute(1, ATTR_NAME_RAID), ATTR_VALUE_RAID_0);
        EXPECT_EQ(logicalDriveAttribute(3, ATTR_NAME_RAID), ATTR_VALUE_RAID_0);
    }
}

// A tree whose signatures the controller's configuration no longer carries (another host's volume
// at the number) is found before the first pair: nothing is joined, the answer says what changed,
// the pause is resumed and the tree is read again.
TEST(JoinArray, ASignatureTheControllerNoLongerCarriesStopsTheJoinBeforeItsFirstPair)
{
    // Both sides of the second pair are edited alike, so that 33/45 and 45/33 still cross and the
    // tree goes on offering the partner. The controller still holds 44, so only the comparison
    // with it can notice the difference.
    discover(halves(0), 6);
    set(logicalDriveDevice(1), ATTR_NAME_SIGNATURE_OTHER, "45");
    set(logicalDriveDevice(3), ATTR_NAME_SIGNATURE, "45");
    const Core::OperationReturn result = perform(arrayHolding(0), new Operations::WriteJoinArray(),
                                                 {{ATTR_NAME_UNIQUE_ID, idOf(arrayHolding(2))},
                                                  {ATTR_NAME_EXPOSE_JOIN_VOLUME, ATTR_VALUE_EXPOSE_JOIN_VOLUME_TRUE}});

    EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILURE);
    // Logical drive 3 is named because its own signature differs, 45 against 44; the edited other
    // signature of logical drive 1 does not appear in the answer.
    EXPECT_EQ(text(result, ATTR_NAME_CHANGED_CONFIGURATION), "logical drive 3: its signature differs");
    // Then the controller is read again.
    const std::vector<std::string> requests = sent(joinCommands);
    // All five configurations are read between the pause and the resume, and no join follows, not
    // even for the first pair, which still agrees.
    const std::vector<std::string> expected = afterTheComparison({request(kPause, 1), request(kResume, 0)});
    EXPECT_EQ(std::vector<std::string>(requests.begin(), requests.begin() + std::min(requests.size(), expected.size())),
              expected);
    rediscover();
    EXPECT_EQ(logicalDriveAttribute(2, ATTR_NAME_RAID), ATTR_VALUE_RAID_0);
    EXPECT_EQ(logicalDriveAttribute(0, ATTR_NAME_RAID), ATTR_VALUE_RAID_0);
}

// A join that exposes the joined drives runs paused: a refused pause stops it before its first
// pair, a refused resume fails a join that went well, and either is named; the resume goes out
// whatever became of the pause.
TEST(JoinArray, ARefusedPauseOrResumeIsNamed)
{
    struct Case {
        const char *name;
        uint8_t refused;
        const char *reason;
        std::vector<std::string> sent;
        // Tells whether the pairs were reached: it decides if the comparison reads are expected
        // and which level logical drive 2 ends with.
        bool joined;
    };
    const Case cases[] = {
        {"the pause",
         kPause,
         ATTR_VALUE_OPERATION_FAILURE_REASON_BACKGROUND_ACTIVITY_NOT_PAUSED,
         {request(kPause, 1), request(kResume, 0)},
         false},
        {"the resume",
         kResume,
         ATTR_VALUE_OPERATION_FAILURE_REASON_BACKGROUND_ACTIVITY_NOT_RESUMED,
         {request(kPause, 1), request(kSenseConfiguration, 2), request(kJoinSplit, 2), request(kSenseConfiguration, 3),
          request(kJoinSplit, 3), request(kResume, 0)},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        discover(halves(0), 6);
        OstrelSim::Fault fault;
        // The match includes the command itself, so only the pause or only the resume is refused
        // and the rest of the join runs normally.
        fault.match = {OstrelSim::Function::ControlObject, "ctl0", 0x8001, c.refused};
        fault.scsiStatus = 2;
        fault.sense = {4, 0x44, 0};
        OstrelSim::injectFault(fault);
        const Core::OperationReturn result =
            perform(arrayHolding(0), new Operations::WriteJoinArray(),
                    {{ATTR_NAME_UNIQUE_ID, idOf(arrayHolding(2))},
                     {ATTR_NAME_EXPOSE_JOIN_VOLUME, ATTR_VALUE_EXPOSE_JOIN_VOLUME_TRUE}});
        OstrelSim::clearFaults();

        EXPECT_NE(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        EXPECT_EQ(text(result, ATTR_NAME_OPERATION_FAILURE_REASON), c.reason);
        // The status injected above must reach the answer alongside the named reason.
        EXPECT_EQ(text(result, ATTR_NAME_SCSI_STATUS), "2");
        const std::vector<std::string> requests = sent(joinCommands);
        // A refused pause ends the join before the comparison, so no configuration reads are
        // expected between it and the resume.
        const std::vector<std::string> expected = c.joined ? afterTheComparison(c.sent) : c.sent;
        EXPECT_EQ(
            std::vector<std::string>(requests.begin(), requests.begin() + std::min(requests.size(), expected.size())),
            expected);
        rediscover();
        // A refused resume makes the operation fail but does not undo the mirrors that were
        // already made.
        EXPECT_EQ(logicalDriveAttribute(2, ATTR_NAME_RAID), c.joined ? ATTR_VALUE_RAID_10 : ATTR_VALUE_RAID_0);
    }
}

// The second pair's primary holds 10,000 blocks while its configuration carries one cylinder
// (8,160 blocks) and no 64-bit size: the join that writes that configuration back would cut it
// short, so nothing is joined, not even the first pair.
TEST(JoinArray, APrimaryItsConfigurationWouldCutShortStopsTheJoinBeforeItsFirstPair)
{
    const std::string shortTable = R"("blocks": 10000)";
    std::string drives = halves(0);
    // Both members of the second pair get the larger size. Changing the primary alone would make
    // the sizes differ, and the partner would be refused for that reason instead.
    for (const char *from : {R"({"number": 1, "blocks": 8160)", R"({"number": 3, "blocks": 8160)"}) {
        const std::size_t at = drives.find(from);
        // Stops the test if the text that mirrorDrive produces no longer has this form; replacing
        // at npos would throw.
        ASSERT_NE(at, std::string::npos);
        // The first 14 characters are the opening brace, the number and the comma with its space,
        // so the result starts with {"number": 1, "blocks": 10000. This count holds only for
        // one-digit numbers.
        drives.replace(at, std::string(from).size(), std::string(from).substr(0, 14) + shortTable);
    }
    discover(drives, 6);
    // Makes sure that the edited size reached the tree and that the filter still offers the join,
    // so the failure below can only come from the join itself.
    ASSERT_EQ(logicalDriveAttribute(1, ATTR_NAME_USEABLE_BLOCKS), "10000");
    ASSERT_EQ(joinFilterReason(0), "available");
    const std::vector<std::string> before = configurationLines();

    const Core::OperationReturn result = perform(arrayHolding(0), new Operations::WriteJoinArray(),
                                                 {{ATTR_NAME_UNIQUE_ID, idOf(arrayHolding(2))},
                                                  {ATTR_NAME_EXPOSE_JOIN_VOLUME, ATTR_VALUE_EXPOSE_JOIN_VOLUME_TRUE}});

    EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILURE);
    // No configuration read stands between the pause and the resume, so the refusal comes before
    // the comparison with the controller.
    EXPECT_EQ(sent(joinCommands), (std::vector<std::string>{request(kPause, 1), request(kResume, 0)}));
    rediscover();
    EXPECT_EQ(configurationLines(), before);
}

TEST(JoinArray, TheHalvesOfASplitJoinAgain)
{
    // One mirror over four drives, with number 1 left free for the half that the split creates.
    discover(mirrorDrive(0, "[0, 1, 2, 3]", 2, 0, 0x1111) + ", " + freeNumber(1), 4);
    // An assertion, as the rest of the test needs the two halves that only a successful split
    // leaves behind.
    ASSERT_EQ(text(perform(arrayHolding(0), new Operations::WriteSplitArray(),
                           {{ATTR_NAME_UNIQUE_ID, physicalDriveId(0)}, {ATTR_NAME_UNIQUE_ID, physicalDriveId(1)}}),
                   ATTR_NAME_STATUS),
              ATTR_VALUE_STATUS_SUCCESS);
    // The join works from the tree, which must first show the new array and the signatures that
    // the split wrote.
    rediscover();
    EXPECT_EQ(joinFilterReason(0), "available");
    // The half with the original number is named as the one to keep, so the result can be compared
    // with the logical drive the test began with.
    const Core::OperationReturn result =
        perform(arrayHolding(0), new Operations::WriteJoinArray(),
                {{ATTR_NAME_UNIQUE_ID, idOf(arrayHolding(1))}, {ATTR_NAME_UNIQUE_ID, logicalDriveId(0)}});
    EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    rediscover();
    EXPECT_EQ(devicesOfType(ATTR_VALUE_TYPE_ARRAY).size(), 1u);
    EXPECT_EQ(logicalDriveAttribute(0, ATTR_NAME_RAID), ATTR_VALUE_RAID_10);
    // The signature survives the split and the join. The attribute holds it in decimal, so 0x1111
    // is compared as "4369".
    EXPECT_EQ(logicalDriveAttribute(0, ATTR_NAME_SIGNATURE), std::to_string(0x1111));
    EXPECT_EQ(logicalDriveAttribute(1, ATTR_NAME_RAID), "(no drive)");
}

} // namespace
