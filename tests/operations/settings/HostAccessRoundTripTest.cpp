/*
 * Makes the same three changes to box0's host access in both cases and checks that a new discovery
 * finds them again. makeChanges performs the operations, and expectChangesShown looks the devices
 * up afresh and reads their attributes, so a case has to rediscover between the two. The first
 * case rediscovers against the running simulator; the second first saves the simulator's state to
 * a file, then loads the fleet and that state back.
 */
#include "tests/operations/settings/HostAccessScene.h"
#include "tests/operations/settings/SettingsScene.h"
#include "tests/support/AccessKeySetting.h"
#include "tests/support/DiscoveryScene.h"

#include "operations/settings/WriteCreateInitiator.h"
#include "operations/settings/WriteManageHostMode.h"
#include "operations/settings/WriteManageKVZACL.h"

#include "operations/common/InitiatorVocabulary.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/discovery/InitiatorAccess.h"

#include "core/Vocabulary.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

using namespace HostAccessScene;
using Core::DeviceOperation;

// Host A is logged in but has no acl entry, host B has one for drive 0 but is offline, and host C
// is not mentioned at all, so the new name and the new access entry add something that was not
// there. A and B both start in mode 1, "Standard" in boxFleet, which lets a change to B alone be
// told from a change to both.
const std::string kHosts = R"({"accessControl": true,
    "acl": [{"identifier": "5001438000000B0B", "logicalDrives": [0]}],
    "serverNames": [{"name": "A", "identifier": "50014380029A1B21"}, {"name": "B", "identifier": "5001438000000B0B"}],
    "loggedIn": [{"identifier": "50014380029A1B21"}],
    "hostAttributes": [{"identifier": "50014380029A1B21", "hostMode": 1, "name": "A"},
                       {"identifier": "5001438000000B0B", "hostMode": 1, "name": "B"}]})";

// An ASSERT that fails here returns from this function only, so callers wrap the call in
// ASSERT_NO_FATAL_FAILURE to stop as well.
void makeChanges(const Core::DevicePtr &system)
{
    // Host C is no device yet, so the operation that creates it goes to the storage system.
    ASSERT_TRUE(perform(system, Core::DeviceOperationPtr(new Operations::WriteCreateInitiator()),
                        {{DeviceOperation::ACTION_ABSOLUTE, ATTR_NAME_INITIATOR_ID, hostC},
                         {DeviceOperation::ACTION_ABSOLUTE, ATTR_NAME_CONNECTION_NAME, "NEWHOST"}})
                    .IsSuccess());
    // Access is granted on the logical drive, and the host is given by its discovered unique id
    // attribute, not by the identifier the fleet uses.
    ASSERT_TRUE(perform(logicalDrive(1), Core::DeviceOperationPtr(new Operations::WriteManageKVZACL()),
                        {{DeviceOperation::ACTION_ADD, ATTR_NAME_UNIQUE_ID,
                          SettingsScene::text(*initiator(hostA), ATTR_NAME_UNIQUE_ID)}})
                    .IsSuccess());
    ASSERT_TRUE(perform(initiator(hostB), Core::DeviceOperationPtr(new Operations::WriteManageHostMode()),
                        {{DeviceOperation::ACTION_ABSOLUTE, ATTR_NAME_HOST_MODE, "Clustered"}})
                    .IsSuccess());
}

void expectChangesShown()
{
    const Core::DevicePtr system =
        DiscoveryScene::deviceWith(ATTR_VALUE_TYPE_STORAGE_SYSTEM, ATTR_NAME_CHASSIS_SERIAL_NUMBER, "BOX1");
    ASSERT_NE(system.get(), nullptr);
    ASSERT_NE(initiator(hostC).get(), nullptr);
    EXPECT_EQ(SettingsScene::text(*initiator(hostC), ATTR_NAME_CONNECTION_NAME), "NEWHOST");
    EXPECT_TRUE(Operations::HoldsAccessEntry(*system, 1, *initiator(hostA)));
    // This entry was in kHosts from the start: adding host A to drive 1 must not drop host B from
    // drive 0.
    EXPECT_TRUE(Operations::HoldsAccessEntry(*system, 0, *initiator(hostB)));
    EXPECT_EQ(SettingsScene::text(*initiator(hostB), ATTR_NAME_HOST_MODE), "Clustered");
    // Host A was not touched, so it still has mode 1.
    EXPECT_EQ(SettingsScene::text(*initiator(hostA), ATTR_NAME_HOST_MODE), "Standard");
}

TEST(HostAccessRoundTrip, AReenumerationShowsTheNewNamesAccessAndHostMode)
{
    AccessKeySetting noKey(nullptr);
    ASSERT_NE(discover(boxFleet(Bus::Fibre, kHosts)).get(), nullptr);
    // Without this check, finding host C at the end would not show that the operation created it.
    ASSERT_EQ(initiator(hostC).get(), nullptr);
    ASSERT_NO_FATAL_FAILURE(makeChanges(
        DiscoveryScene::deviceWith(ATTR_VALUE_TYPE_STORAGE_SYSTEM, ATTR_NAME_CHASSIS_SERIAL_NUMBER, "BOX1")));

    rediscover();

    expectChangesShown();
}

// A second run that loads the same fleet and the saved state finds what the first one wrote.
TEST(HostAccessRoundTrip, TheSavedStateKeepsTheChangesButNoKey)
{
    AccessKeySetting key("K3Y5ECRT");
    // The fleet's device key and the access key are the same text, so the search of the saved file
    // looks for a key that was in use.
    const std::string fleet = boxFleet(Bus::Fibre, kHosts, R"(, "deviceKey": "K3Y5ECRT")");
    ASSERT_NE(discover(fleet).get(), nullptr);
    ASSERT_NO_FATAL_FAILURE(makeChanges(
        DiscoveryScene::deviceWith(ATTR_VALUE_TYPE_STORAGE_SYSTEM, ATTR_NAME_CHASSIS_SERIAL_NUMBER, "BOX1")));
    // The process id keeps test processes that run side by side from writing the same file.
    const std::string path = testing::TempDir() + "host-state-" + std::to_string(getpid()) + ".json";
    ASSERT_TRUE(OstrelSim::saveFleetState(path).ok);
    std::ostringstream saved;
    // The file is searched as plain text, so the key would be found under whatever name it was
    // stored.
    saved << std::ifstream(path).rdbuf();
    EXPECT_NE(saved.str().find("NEWHOST"), std::string::npos);
    EXPECT_EQ(saved.str().find("K3Y5ECRT"), std::string::npos);

    // The fleet text does not contain the changes, so what is found afterwards has to come from
    // the state loaded on top of it.
    DiscoveryScene::loadFleet(fleet);
    const OstrelSim::LoadResult loaded = OstrelSim::loadFleetState(path);
    // Removed before the assertion, so a failed load leaves no file behind.
    std::remove(path.c_str());
    ASSERT_TRUE(loaded.ok) << loaded.message;
    rediscover();

    expectChangesShown();
}

} // namespace
