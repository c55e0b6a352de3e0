#include "tests/operations/settings/HostAccessScene.h"
#include "tests/operations/settings/SettingsScene.h"
#include "tests/support/AccessKeySetting.h"
#include "tests/support/DiscoveryScene.h"
#include "tests/support/ModuleStateReset.h"
#include "tests/support/WriteFaultSweep.h"

#include "operations/settings/WriteLockStorageSystem.h"
#include "operations/settings/WriteManageConnectionName.h"
#include "operations/settings/WriteManageControllerParameters.h"
#include "operations/settings/WriteManageHostMode.h"

#include "foundation/RecordingClock.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/InitiatorVocabulary.h"
#include "operations/discovery/SchemaHooks.h"
#include "operations/settings/CacheVocabulary.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The simulated fleet, the tree's root and the registrations live as long as the process: every
// case starts from them as a new process has them.
const bool installed = ModuleStateReset::installBeforeEveryCase();

// ctl0 with its cache and one logical drive on one drive.
void controllerScene()
{
    ModuleStateReset::restore();
    Operations::InstallSchemaHooks();
    DiscoveryScene::attachDiscovery();
    DiscoveryScene::loadFleet(DiscoveryScene::simctl001With(
        R"(, "logicalDrives": [{"number": 0, "drives": [0]}], "physicalDrives": [{"number": 0, "boxIndex": 0}],
        "enclosures": [{"boxIndex": 0}], "cache": {"memoryMB": 512, "readPercent": 50, "batteries": 1})"));
    DiscoveryScene::reenumerate();
}

// box0 with hosts A (logged in) and B (offline), both named and with host attributes.
void hostScene()
{
    ModuleStateReset::restore();
    Operations::InstallSchemaHooks();
    HostAccessScene::discover(
        HostAccessScene::boxFleet(HostAccessScene::Bus::Fibre,
                                  R"({"serverNames": [{"name": "A", "identifier": "50014380029A1B21"},
            {"name": "B", "identifier": "5001438000000B0B"}],
        "loggedIn": [{"identifier": "50014380029A1B21"}],
        "hostAttributes": [{"identifier": "50014380029A1B21", "hostMode": 1, "name": "A"},
                           {"identifier": "5001438000000B0B", "hostMode": 2, "name": "B"}]})"));
}

// A settings write that the controller refuses part-way leaves the controller changed: the tree
// shows it as a fresh discovery does, whichever request was refused, and whatever the answer.
TEST(SettingsWriteSweep, AfterAFaultAtAnyRequestTheTreeIsWhatAFreshDiscoveryFinds)
{
    Common::RecordingClock clock;
    AccessKeySetting noKey(nullptr);
    sweep::sweepWrite({"controller parameters: POST prompt 30 s and read cache 25 percent", controllerScene,
                       [] {
                           return SettingsScene::perform(
                               DiscoveryScene::firstController(),
                               Core::DeviceOperationPtr(new Operations::WriteManageControllerParameters()),
                               {{ATTR_NAME_POST_PROMPT_TIMEOUT, "30"}, {ATTR_NAME_CACHE_RATIO_READ_PERCENT, "25"}});
                       }},
                      [] { DiscoveryScene::reenumerate(); });
    sweep::sweepWrite({"host mode Default on host B", hostScene,
                       [] {
                           return HostAccessScene::perform(
                               HostAccessScene::initiator(HostAccessScene::hostB),
                               Core::DeviceOperationPtr(new Operations::WriteManageHostMode()),
                               {{Core::DeviceOperation::ACTION_ABSOLUTE, ATTR_NAME_HOST_MODE, "Default"}});
                       }},
                      [] { HostAccessScene::rediscover(); });
}

// box0 with hosts A (SIMHOST, logged in) and B (OTHER) named in its server-name table.
Core::DevicePtr &storageSystem()
{
    static Core::DevicePtr system;
    return system;
}

void namedHostsScene()
{
    ModuleStateReset::restore();
    Operations::InstallSchemaHooks();
    storageSystem() = HostAccessScene::discover(HostAccessScene::boxFleet(
        HostAccessScene::Bus::Fibre, R"({"serverNames": [{"name": "SIMHOST", "identifier": "50014380029A1B21"},
            {"name": "OTHER", "identifier": "5001438000000B0B"}], "loggedIn": [{"identifier": "50014380029A1B21"}]})"));
}

// A success leaves the storage system as a run without faults leaves it, whichever request was
// refused; any other answer leaves the tree as a fresh discovery finds it.
TEST(SettingsWriteSweep, LockAndConnectionNameAnswerTruly)
{
    Common::RecordingClock clock;
    AccessKeySetting noKey(nullptr);
    sweep::sweepAnswers({"lock the storage system", namedHostsScene,
                         [] {
                             return HostAccessScene::perform(
                                 storageSystem(), Core::DeviceOperationPtr(new Operations::WriteLockStorageSystem()), {});
                         },
                         HostAccessScene::savedHostAccess},
                        [] { HostAccessScene::rediscover(); });
    sweep::sweepAnswers({"connection name of host A to NEWNAME", namedHostsScene,
                         [] {
                             return HostAccessScene::perform(
                                 HostAccessScene::initiator(HostAccessScene::hostA),
                                 Core::DeviceOperationPtr(new Operations::WriteManageConnectionName()),
                                 {{Core::DeviceOperation::ACTION_ABSOLUTE, ATTR_NAME_CONNECTION_NAME, "NEWNAME"}});
                         },
                         HostAccessScene::savedHostAccess},
                        [] { HostAccessScene::rediscover(); });
}

} // namespace

