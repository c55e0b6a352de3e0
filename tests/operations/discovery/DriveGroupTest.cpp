/*
 * Checks how a logical drive is split into mirror and parity groups, and how remote logical drives
 * become volumes. The group tests load a one-drive fleet, reenumerate, publish a RAID level on the
 * drive, perform both group operations on it and compare its children with short texts such as
 * "M0:0,1". The level must be published before the operations run, and both are performed whatever
 * the level, so a group of the wrong kind would show up as well. Finding no group still counts as
 * success.
 */
#include "tests/support/DiscoveryScene.h"

#include "operations/common/OperationVocabulary.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/discovery/DiscoverArray.h"
#include "operations/discovery/DiscoverLogicalDrive.h"
#include "operations/discovery/DiscoverMirrorGroup.h"
#include "operations/discovery/DiscoverParityGroup.h"
#include "operations/discovery/DiscoverRemoteVolumes.h"

#include "core/AttributePublisher.h"
#include "core/DeviceOperationRegistry.h"
#include "schema/Array.h"
#include "schema/LogicalDrive.h"
#include "schema/MirrorGroup.h"
#include "schema/ParityGroup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;

// The groups below the logical drive: "M0:0,1" for mirror group 0 on drives 0 and 1, "P1:..." for
// a parity group.
std::vector<std::string> groupsOf(const Core::DevicePtr &drive)
{
    // The texts follow the order of the children, and the tests compare them as a vector, so a
    // change in group order fails them just as a change in membership does.
    std::vector<std::string> found;
    for (auto child = drive->BeginChildren(); child != drive->EndChildren(); ++child) {
        std::string text;
        Common::list<unsigned short> drives;
        if (auto *mirror = dynamic_cast<Schema::MirrorGroup *>(child->get())) {
            text = "M" + attribute(*child, ATTR_NAME_MIRROR_GROUP_NUMBER);
            drives = mirror->GetDrives();
        } else if (auto *parity = dynamic_cast<Schema::ParityGroup *>(child->get())) {
            text = "P" + attribute(*child, ATTR_NAME_PARITY_GROUP_NUMBER);
            drives = parity->GetDrives();
        } else {
            // Children of other kinds are skipped, so they cannot disturb the comparison.
            continue;
        }
        // The colon is added even when no drives follow, so an empty group reads "M0:" and stays
        // distinct from a missing one. With drives 2 and 3, mirror group 1 becomes "M1:2,3".
        text += ":";
        bool first = true;
        for (unsigned short each : drives) {
            text += (first ? "" : ",") + std::to_string(each);
            first = false;
        }
        found.push_back(text);
    }
    return found;
}

// One logical drive per case. The two JSON fragments are pasted into the controller's description
// as they stand, so each must be a complete object.
struct Case {
    const char *name;
    const char *raid;         // the fleet's "raid" object of the controller
    const char *logicalDrive; // its one logical drive
    const char *level;        // the RAID level the drive is read as
    std::vector<std::string> expected;
};

const char *const groups = R"({"driveGroups": true})";

// RAID 10 on four drives gives the first half, 0 and 1, to group 0 and the rest to group 1. The
// triple mirror of six instead steps by three: group 0 takes drives 0 and 3, group 1 takes 1 and
// 4, group 2 takes 2 and 5. Five drives do not divide by three, so no group is made. RAID 50 with
// two parity groups puts three of its six drives in each.
const Case cases[] = {
    {"RAID 1 pairs its two drives",
     groups,
     R"({"number": 0, "faultTolerance": 2, "drives": [0, 1]})",
     ATTR_VALUE_RAID_1,
     {"M0:0", "M1:1"}},
    {"RAID 10 halves by partner",
     groups,
     R"({"number": 0, "faultTolerance": 2, "drives": [0, 1, 2, 3]})",
     ATTR_VALUE_RAID_10,
     {"M0:0,1", "M1:2,3"}},
    {"a triple mirror takes one drive of each set per third",
     groups,
     R"({"number": 0, "faultTolerance": 6, "drives": [0, 1, 2, 3, 4, 5]})",
     ATTR_VALUE_RAID_10JMV,
     {"M0:0,3", "M1:1,4", "M2:2,5"}},
    {"a triple mirror of five drives has no layout",
     groups,
     R"({"number": 0, "faultTolerance": 6, "drives": [0, 1, 2, 3, 4]})",
     ATTR_VALUE_RAID_1JMV,
     {}},
    {"RAID 50 groups by the entries' low byte",
     groups,
     R"({"number": 0, "faultTolerance": 3, "parityGroups": 2, "drives": [0, 1, 2, 3, 4, 5]})",
     ATTR_VALUE_RAID_50,
     {"P0:0,1,2", "P1:3,4,5"}},
    {"RAID 5 has neither", groups, R"({"number": 0, "faultTolerance": 3, "drives": [0, 1, 2]})", ATTR_VALUE_RAID_5, {}},
    {"a controller without drive groups",
     R"({})",
     R"({"number": 0, "faultTolerance": 2, "drives": [0, 1]})",
     ATTR_VALUE_RAID_1,
     {}},
    {"a data drive beyond the reply's entries",
     groups,
     R"({"number": 0, "faultTolerance": 2, "drives": [0, 600]})",
     ATTR_VALUE_RAID_1,
     {}},
};

TEST(DriveGroups, MirrorAndParityGroupsFollowTheControllersGrouping)
{
    attachArraysAndLogicalDrives();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The raised limit of 1024 physical drives leaves room for drive 600, so that case is
        // about the grouping reply and not about an invalid drive number.
        loadFleet(simctl001With(std::string(R"(, "maxPhysicalDrives": 1024, "raid": )") + c.raid +
                                R"(, "logicalDrives": [)" + c.logicalDrive + "]"));
        reenumerate();
        const Core::DeviceList drives = devicesOfType(ATTR_VALUE_TYPE_LOGICAL_DRIVE);
        ASSERT_EQ(drives.size(), 1u);
        const Core::DevicePtr drive = *drives.begin();
        // Replaces whatever level the reenumeration left on the drive, so that the case decides
        // which layout the operations see.
        Core::AttributePublisher::Publish(*drive, Core::Attribute(ATTR_NAME_RAID, c.level));
        const Core::OperationReturn mirror =
            drive->Perform(Core::DeviceOperationPtr(new Operations::DiscoverMirrorGroup()));
        const Core::OperationReturn parity =
            drive->Perform(Core::DeviceOperationPtr(new Operations::DiscoverParityGroup()));
        // Success is expected in every case, including those without a group: a level that has no
        // such groups, or a controller that does not offer them, is not an error.
        EXPECT_TRUE(mirror.IsSuccess());
        EXPECT_TRUE(parity.IsSuccess());
        EXPECT_EQ(groupsOf(drive), c.expected);
    }
}

TEST(DriveGroups, AnEmptyDataMapOrAFailedGroupingReply)
{
    struct Edge {
        const char *name;
        const char *faultTolerance;
        const char *level;
        // The two flags change the scene after the reenumeration: one clears the data drives of
        // the parent array, the other makes the grouping request fail.
        bool emptyMap;
        bool replyFails;
        std::vector<std::string> expected;
    };
    // Without data drives the two levels differ: the mirror still gets its two groups, each empty,
    // while the parity level gets none. After a failed reply neither gets any.
    const Edge edges[] = {
        {"a two-way mirror without data drives keeps both halves", "2", ATTR_VALUE_RAID_1, true, false, {"M0:", "M1:"}},
        {"a parity level without data drives has no group", "3", ATTR_VALUE_RAID_50, true, false, {}},
        {"a failed reply gives a mirror no group", "2", ATTR_VALUE_RAID_1, false, true, {}},
        {"a failed reply gives a parity level no group", "3", ATTR_VALUE_RAID_50, false, true, {}},
    };
    attachArraysAndLogicalDrives();
    for (const Edge &e : edges) {
        SCOPED_TRACE(e.name);
        loadFleet(simctl001With(std::string(R"(, "raid": {"driveGroups": true}, "logicalDrives": [{"number": 0, )"
                                            R"("faultTolerance": )") +
                                e.faultTolerance + R"(, "parityGroups": 2, "drives": [0, 1, 2, 3]}])"));
        reenumerate();
        const Core::DeviceList drives = devicesOfType(ATTR_VALUE_TYPE_LOGICAL_DRIVE);
        ASSERT_EQ(drives.size(), 1u);
        const Core::DevicePtr drive = *drives.begin();
        Core::AttributePublisher::Publish(*drive, Core::Attribute(ATTR_NAME_RAID, e.level));
        // The data drives belong to the array, which is the logical drive's parent, so the map is
        // cleared there. This has to follow the reenumeration, which builds that array.
        if (e.emptyMap)
            dynamic_cast<Schema::Array &>(*drive->GetParent()).GetDataDrives().Clear();
        // Set this late, the fault meets the group operations and leaves the discovery of the
        // drive itself untouched.
        if (e.replyFails)
            failBmic("ctl0", 0x5D);
        EXPECT_TRUE(drive->Perform(Core::DeviceOperationPtr(new Operations::DiscoverMirrorGroup())).IsSuccess());
        EXPECT_TRUE(drive->Perform(Core::DeviceOperationPtr(new Operations::DiscoverParityGroup())).IsSuccess());
        EXPECT_EQ(groupsOf(drive), e.expected);
    }
}

TEST(DiscoverRemoteVolumes, MakesOneVolumePerRemoteLogicalDrive)
{
    // Number 0 is used twice, by a local drive and by a remote one, so the test also shows that
    // the remote flag, not the number, decides what becomes a volume.
    loadFleet(simctl001With(R"(, "logicalDrives": [{"number": 0, "drives": [0]},
        {"number": 3, "remote": true, "inUse": true, "label": "Far", "identifier": "600508B1001C4D7A00000000000000AA",
         "enclosureProductId": "QEV2410s        ", "enclosureWwid": "50014380029A1B30"},
        {"number": 0, "remote": true}])"));
    attachDiscovery();
    reenumerate();
    Core::DevicePtr controller = firstController();
    const Core::OperationReturn result =
        controller->Perform(Core::DeviceOperationPtr(new Operations::DiscoverRemoteVolumes()));
    EXPECT_TRUE(result.IsSuccess());
    const Core::DeviceList volumes = devicesOfType(ATTR_VALUE_TYPE_REMOTE_VOLUME);
    // Two of the three logical drives are remote; the local one must not be counted. The size must
    // hold before the first and second elements are read below.
    ASSERT_EQ(volumes.size(), 2u);
    // Volumes come in the order of the fleet, not by number: 3 is first and 0 second.
    const Core::DevicePtr far = *volumes.begin();
    EXPECT_EQ(attributeOrAbsent(far, ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER), "600508B1001C4D7A00000000000000AA");
    EXPECT_EQ(attributeOrAbsent(far, ATTR_NAME_VOLUME_NUMBER), "3");
    EXPECT_EQ(attributeOrAbsent(far, ATTR_NAME_VOLUME_IN_USE), ATTR_VALUE_VOLUME_IN_USE_TRUE);
    EXPECT_EQ(attributeOrAbsent(far, ATTR_NAME_VOLUME_ACCESS_NAME), "Far");
    // The trailing blanks of the product ID are kept.
    EXPECT_EQ(attributeOrAbsent(far, ATTR_NAME_VOLUME_ENCLOSURE_PRODUCT_ID), "QEV2410s        ");
    EXPECT_EQ(attributeOrAbsent(far, ATTR_NAME_VOLUME_ENCLOSURE_WWID), "50014380029A1B30");
    const Core::DevicePtr plain = *std::next(volumes.begin());
    EXPECT_EQ(attributeOrAbsent(plain, ATTR_NAME_VOLUME_NUMBER), "0");
    // The second remote drive gives no in-use key and no label. The first reads as not in use,
    // while the second leaves the attribute out rather than setting it empty.
    EXPECT_EQ(attributeOrAbsent(plain, ATTR_NAME_VOLUME_IN_USE), ATTR_VALUE_VOLUME_IN_USE_FALSE);
    EXPECT_EQ(attributeOrAbsent(plain, ATTR_NAME_VOLUME_ACCESS_NAME), "(absent)");
}

} // namespace
