/*
 * Runs the migration of a logical drive to another RAID level against a simulated controller and
 * checks what is offered, what is refused and what a later discovery reports. The tests build
 * their tree through migratableArray, whose drive count and cache size shape the offer. Offers are
 * compared as text, in which a star marks the default and brackets hold the choices that depend on
 * the one before them. Writes are judged by their result and by the simulator's request log, which
 * has to be cleared before the write whose commands are counted.
 */
#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/operations/configuration/LogicalDriveFleet.h"
#include "tests/support/CapabilityText.h"
#include "tests/support/DiscoveryScene.h"

#include "operations/configuration/WriteMigrateLogicalDrive.h"

#include "core/AttributePublisher.h"
#include "core/Filter.h"
#include "core/Vocabulary.h"
#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/configuration/ConfigurationVocabulary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;
using namespace ConfigurationScene;
using namespace LogicalDriveFleet;

// Writes the numbers 0 to count - 1 as a bracketed list: 3 gives "[0, 1, 2]", and 0 gives "[]".
std::string drivesUpTo(int count)
{
    std::string list = "[";
    for (int n = 0; n < count; ++n)
        list += (n == 0 ? "" : ", ") + std::to_string(n);
    return list + "]";
}

// One RAID 5 drive of 8,160 blocks on each of `count` drives, on a controller that offers RAID
// 50, 60 and 6 and whose transformation cache holds the given blocks.
void migratableArray(int count, const char *cacheBlocks = "1048576")
{
    // RAID 5 gives up one drive's worth of space to parity, so the last argument is count - 1:
    // twelve drives carry eleven drives' worth of data.
    discoveredArray(fleetOf(logicalDrive(0, drivesUpTo(count).c_str(), 3, 0, count - 1), count));
    const Core::DevicePtr controller = firstController();
    const std::pair<const char *, const char *> flags[] = {{ATTR_NAME_RAID_50_ENABLED, ATTR_VALUE_RAID_50_ENABLED_TRUE},
                                                           {ATTR_NAME_RAID_60_ENABLED, ATTR_VALUE_RAID_60_ENABLED_TRUE},
                                                           {ATTR_NAME_MPG_SUPPORTED, ATTR_VALUE_MPG_SUPPORTED_TRUE}};
    for (const auto &[name, value] : flags)
        Core::AttributePublisher::Publish(*controller, Core::PrivateAttribute(name, Common::Any(value)));
    set(controller, ATTR_NAME_IS_VKT_SUPPORTED, ATTR_VALUE_IS_VKT_SUPPORTED_TRUE);
    set(controller, ATTR_NAME_TRANSFORMATION_CACHE_SIZE, cacheBlocks);
    set(controller, ATTR_NAME_CACHE_STATUS, ATTR_VALUE_CACHE_STATUS_OK);
    // The discovery sends requests too. Clearing the log as the last step leaves the test with the
    // commands of its own write.
    OstrelSim::clearRequestLog();
}

std::vector<std::string> offered()
{
    return describeCapability(Operations::WriteMigrateLogicalDrive().GetCapability(logicalDriveDevice(0)));
}

// The line of the level in the RAID class's description, or "" when it is not offered.
std::string levelOffer(const std::vector<std::string> &description, const std::string &level)
{
    if (description.empty())
        return "";
    const std::string &raid = description.front();
    // The blank in front and the bracket or star behind make the whole name match, so a level
    // whose name begins a longer one is not found inside it. The starred form is the default
    // level.
    const std::size_t at = raid.find(" " + level + " [");
    const std::size_t starred = raid.find(" " + level + "* [");
    const std::size_t from = at != std::string::npos ? at : starred;
    if (from == std::string::npos)
        return "";
    // Finds the bracket that closes the level's own list, not one nested in it. For "[G: 2* [S:
    // 16*] 3 [S: 16]]" the depth runs 1, 2, 1, 2, 1, 0 and the loop stops at the last bracket. The
    // scan starts on an opening bracket, so the depth is not 0 on the first step.
    int depth = 0;
    std::size_t end = raid.find('[', from);
    for (; end < raid.size(); ++end) {
        depth += raid[end] == '[' ? 1 : raid[end] == ']' ? -1 : 0;
        if (depth == 0)
            break;
    }
    return raid.substr(from + 1, end - from);
}

// Twelve drives split evenly into 2, 3, 4 or 6 groups. A RAID 5 group needs three drives, which
// rules out 6 groups of two; a RAID 6 group needs four, which rules out 4 groups of three as well.
TEST(MigrateLogicalDrive, OffersTheGroupCountsThatDivideTheDrives)
{
    migratableArray(12);
    const std::vector<std::string> description = offered();
    ASSERT_EQ(description.size(), 1u);
    const std::string raid50 = levelOffer(description, ATTR_VALUE_RAID_50);
    const std::string raid60 = levelOffer(description, ATTR_VALUE_RAID_60);
    for (const char *count : {" 2* [", " 3 [", " 4 ["})
        EXPECT_NE(raid50.find(count), std::string::npos) << raid50 << " lacks" << count;
    EXPECT_EQ(raid50.find(" 6 ["), std::string::npos) << "two drives a group carry no parity";
    for (const char *count : {" 2* [", " 3 ["})
        EXPECT_NE(raid60.find(count), std::string::npos) << raid60 << " lacks" << count;
    EXPECT_EQ(raid60.find(" 4 ["), std::string::npos) << "three drives a group are too few";
    EXPECT_EQ(description.front().find(ATTR_VALUE_RAID_1E), std::string::npos);
}

TEST(MigrateLogicalDrive, OffersTheLevelsTheDriveCountAllows)
{
    struct Case {
        const char *name;
        int drives;
        std::vector<const char *> offeredLevels;
        std::vector<const char *> absent;
    };
    // Five drives cannot be split into equal parity groups or mirrored pairs. Four would make two
    // groups of two, too few for RAID 50. RAID 6 needs four drives, so three miss it, and RAID 1
    // is a single mirrored pair, which none of these counts is.
    const Case cases[] = {
        {"five drives: no parity groups",
         5,
         {ATTR_VALUE_RAID_0, ATTR_VALUE_RAID_5, ATTR_VALUE_RAID_6},
         {ATTR_VALUE_RAID_50, ATTR_VALUE_RAID_60, ATTR_VALUE_RAID_1, ATTR_VALUE_RAID_10}},
        {"four drives",
         4,
         {ATTR_VALUE_RAID_0, ATTR_VALUE_RAID_10, ATTR_VALUE_RAID_5, ATTR_VALUE_RAID_6},
         {ATTR_VALUE_RAID_1, ATTR_VALUE_RAID_50}},
        {"three drives", 3, {ATTR_VALUE_RAID_0, ATTR_VALUE_RAID_5}, {ATTR_VALUE_RAID_1, ATTR_VALUE_RAID_6}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        migratableArray(c.drives);
        const std::vector<std::string> description = offered();
        // levelOffer answers "" for an empty description as well, which would let the checks on
        // absent levels pass; hence the hard stop.
        ASSERT_FALSE(description.empty());
        for (const char *level : c.offeredLevels)
            EXPECT_NE(levelOffer(description, level), "") << level;
        for (const char *level : c.absent)
            EXPECT_EQ(levelOffer(description, level), "") << level;
    }
}

TEST(MigrateLogicalDrive, TheTransformationCacheNeverHoldsBackTheCurrentStripe)
{
    migratableArray(4, "1");
    const std::vector<std::string> description = offered();
    ASSERT_EQ(description.size(), 1u);
    // A stripe of 16, the drive's own, needs no cache whatever the level; every other stripe does.
    const std::string only16 = std::string(" [") + ATTR_NAME_STRIPE_SIZE + ": 16*]";
    // The whole text is compared, so one extra stripe or level fails the test. RAID 5, which the
    // drive already has, is listed too, while RAID 6 is the default.
    EXPECT_EQ(description.front(), std::string(ATTR_NAME_RAID) + ": " + ATTR_VALUE_RAID_0 + only16 + " " +
                                       ATTR_VALUE_RAID_10 + only16 + " " + ATTR_VALUE_RAID_5 + only16 + " " +
                                       ATTR_VALUE_RAID_6 + "*" + only16);
}

TEST(MigrateLogicalDrive, RefusesWhatItDoesNotOfferWithNothingSent)
{
    struct Case {
        const char *name;
        std::vector<std::pair<const char *, std::string>> arguments;
        const char *status;
        const char *argument;
    };
    // Each row has one argument missing or wrong, and the result must name that one. Five groups
    // fail because twelve drives do not divide by five.
    const Case cases[] = {
        {"no level", {{ATTR_NAME_STRIPE_SIZE, "16"}}, ATTR_VALUE_STATUS_ARGUMENT_MISSING, ATTR_NAME_RAID},
        {"a level never offered",
         {{ATTR_NAME_RAID, ATTR_VALUE_RAID_1E}, {ATTR_NAME_STRIPE_SIZE, "16"}},
         ATTR_VALUE_STATUS_ARGUMENT_INVALID,
         ATTR_NAME_RAID},
        {"RAID 50 without a group count",
         {{ATTR_NAME_RAID, ATTR_VALUE_RAID_50}, {ATTR_NAME_STRIPE_SIZE, "16"}},
         ATTR_VALUE_STATUS_ARGUMENT_MISSING,
         ATTR_NAME_PARITY_GROUP_COUNT},
        {"RAID 50 in five groups",
         {{ATTR_NAME_RAID, ATTR_VALUE_RAID_50}, {ATTR_NAME_PARITY_GROUP_COUNT, "5"}, {ATTR_NAME_STRIPE_SIZE, "16"}},
         ATTR_VALUE_STATUS_ARGUMENT_INVALID,
         ATTR_NAME_PARITY_GROUP_COUNT},
        {"no stripe", {{ATTR_NAME_RAID, ATTR_VALUE_RAID_6}}, ATTR_VALUE_STATUS_ARGUMENT_MISSING, ATTR_NAME_STRIPE_SIZE},
        {"a stripe of 0",
         {{ATTR_NAME_RAID, ATTR_VALUE_RAID_6}, {ATTR_NAME_STRIPE_SIZE, "0"}},
         ATTR_VALUE_STATUS_ARGUMENT_INVALID,
         ATTR_NAME_STRIPE_SIZE},
        {"a stripe not offered",
         {{ATTR_NAME_RAID, ATTR_VALUE_RAID_6}, {ATTR_NAME_STRIPE_SIZE, "24"}},
         ATTR_VALUE_STATUS_ARGUMENT_INVALID,
         ATTR_NAME_STRIPE_SIZE},
    };
    migratableArray(12);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OstrelSim::clearRequestLog();
        const Core::OperationReturn result =
            perform(logicalDriveDevice(0), new Operations::WriteMigrateLogicalDrive(), c.arguments);
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), c.status);
        EXPECT_EQ(text(result, ATTR_NAME_ARGUMENT_NAME), c.argument);
        EXPECT_TRUE(logicalDriveCommands().empty());
    }
}

TEST(MigrateLogicalDrive, TheNextDiscoveryShowsTheNewLevel)
{
    struct Case {
        const char *name;
        std::vector<std::pair<const char *, std::string>> arguments;
        const char *groups;
    };
    // The level has to stay the first argument of a row, because the check after the discovery
    // takes arguments[0] as the expected level. RAID 6 has no group count to show, while RAID 60
    // in three groups puts four drives in each.
    const Case cases[] = {
        {"RAID 6", {{ATTR_NAME_RAID, ATTR_VALUE_RAID_6}, {ATTR_NAME_STRIPE_SIZE, "16"}}, "(absent)"},
        {"RAID 60 in three groups",
         {{ATTR_NAME_RAID, ATTR_VALUE_RAID_60}, {ATTR_NAME_PARITY_GROUP_COUNT, "3"}, {ATTR_NAME_STRIPE_SIZE, "16"}},
         "3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        migratableArray(12);
        const Core::OperationReturn result =
            perform(logicalDriveDevice(0), new Operations::WriteMigrateLogicalDrive(), c.arguments);
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        EXPECT_EQ(logicalDriveCommands(),
                  (std::vector<std::string>{command(kSenseConfiguration, 0), command(kChangeConfiguration, 0)}));
        // Discovering again takes the level from what the simulator now holds, not from attributes
        // left on the devices the write worked on.
        reenumerate();
        readEverything();
        EXPECT_EQ(logicalDriveAttribute(0, ATTR_NAME_RAID), c.arguments[0].second);
        const Core::DevicePtr drive = logicalDriveDevice(0);
        ASSERT_NE(drive.get(), nullptr);
        EXPECT_EQ(attributeOrAbsent(drive, ATTR_NAME_PARITY_GROUP_COUNT), c.groups);
    }
}

TEST(MigrateLogicalDrive, NoRoomOffersNothing)
{
    migratableArray(4);
    // With no free blocks in the array and none counted to the logical drive, there is no space to
    // transform in: the offer is empty and the filter gives the reason.
    const Core::DevicePtr array = *devicesOfType(ATTR_VALUE_TYPE_ARRAY).begin();
    set(array, ATTR_NAME_FREE_BLOCKS, "0");
    set(logicalDriveDevice(0), ATTR_NAME_TOTAL_BLOCKS, "0");
    EXPECT_TRUE(offered().empty());
    EXPECT_EQ(reasonOf(Operations::WriteMigrateLogicalDrive().GetFilter()->Apply(logicalDriveDevice(0))),
              ATTR_VALUE_UNAVAILABLE_REASON_SPACE_FOR_TRANSFORMATION_NOT_AVAILABLE);
}

} // namespace
