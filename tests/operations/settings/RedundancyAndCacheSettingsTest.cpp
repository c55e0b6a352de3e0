/*
 * Checks the redundancy and cache operations from two sides: what they send and change, and when
 * their filters offer them. The sending cases load a fleet, perform the operation, compare the
 * bytes the simulator received, and in part sense the controller again to see that the change took
 * effect. The filter cases publish attributes on discovered devices by hand and send no write.
 * Many cases are tables whose rows share a controller, so each row must clear or replace what the
 * one before it left.
 */
#include "tests/operations/settings/BootScene.h"
#include "tests/operations/settings/SettingsScene.h"
#include "tests/support/DiscoveryScene.h"

#include "operations/settings/CacheVocabulary.h"
#include "operations/settings/RedundancyVocabulary.h"
#include "operations/settings/WriteDisableOtherController.h"
#include "operations/settings/WriteFlushDisableCache.h"
#include "operations/settings/WriteSetAsymmetricalActiveActiveSubmode.h"
#include "operations/settings/WriteSetDriveWriteCache.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/discovery/DiscoverArrayController.h"
#include "operations/discovery/DiscoverStorageSystem.h"
#include "operations/discovery/SchemaHooks.h"

#include "commands/CommandRunners.h"
#include "commands/ControllerCommand.h"
#include "commands/ReadCommandTraits.h"
#include "core/AttributePublisher.h"
#include "module/DeviceFactory.h"
#include "core/Vocabulary.h"
#include "schema/ArrayController.h"
#include "schema/StorageSystem.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <functional>

namespace {

using namespace SettingsScene;
using namespace BootScene;

// A storage system box0 in asymmetrical active-active mode with the given submode flags, its
// controller a pair that works.
std::string pairedBox(int moreSlotFlags)
{
    // The flags are written as a decimal number and are the one part of this box that differs
    // between tests.
    return R"({"hostBusAdapters": [{"name": "hba0", "remoteDevices": [{"name": "box0", "productId": "QEV2410s        ",
        "chassisSerialNumber": "BOX1", "redundancy": {"supportedModes": 8, "mode": 8, "status": 10,
        "moreSlotFlags": )" +
           std::to_string(moreSlotFlags) + "}}]}]}";
}

// Discovers storage systems directly below the root and nothing under them; a test that needs the
// controller performs that discovery itself. Gives the first one found, or null when there is
// none.
Core::DevicePtr discoveredStorageSystem()
{
    Operations::InstallSchemaHooks();
    const Core::DevicePtr root = Core::DeviceFactory().GetRoot();
    root->Perform(Core::DeviceOperationPtr(new Operations::DiscoverStorageSystem()));
    return root->BeginChildren() == root->EndChildren() ? Core::DevicePtr() : *root->BeginChildren();
}

// The operation changes one bit of the flags the controller already has, so the expected values
// depend on those in the fleet.
TEST(RedundancySettingsTest, SetsTheSubmodeBitAndMarksTheWrite)
{
    struct Case {
        const char *name;
        int moreSlotFlags;
        Arguments arguments;
        const char *status;
        std::optional<int> sent; // wMoreSlotControlFlags sent, none when nothing is
    };
    // Bit 0 is the submode and bit 1 has to survive. Implicit turns 3 into 2 by clearing bit 0,
    // and explicit turns 2 into 3 by setting it. Each successful row starts from the opposite
    // submode, so a write that changed nothing would be noticed. An empty text counts as explicit,
    // while a missing argument is an error and sends nothing.
    const Case cases[] = {
        {"implicit",
         3,
         {{ATTR_NAME_ASYMMETRICAL_ACTIVE_ACTIVE_SUBMODE, ATTR_VALUE_ASYMMETRICAL_ACTIVE_ACTIVE_SUBMODE_IMPLICIT}},
         ATTR_VALUE_STATUS_SUCCESS,
         0x0002},
        {"explicit",
         2,
         {{ATTR_NAME_ASYMMETRICAL_ACTIVE_ACTIVE_SUBMODE, ATTR_VALUE_ASYMMETRICAL_ACTIVE_ACTIVE_SUBMODE_EXPLICIT}},
         ATTR_VALUE_STATUS_SUCCESS,
         0x0003},
        {"any other text is explicit",
         2,
         {{ATTR_NAME_ASYMMETRICAL_ACTIVE_ACTIVE_SUBMODE, ""}},
         ATTR_VALUE_STATUS_SUCCESS,
         0x0003},
        {"no argument", 3, {}, ATTR_VALUE_STATUS_ARGUMENT_MISSING, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Loaded for each row to set its starting flags. The last row, which expects no data for
        // 0x81, also relies on this load to leave none from the rows before it.
        DiscoveryScene::loadFleet(pairedBox(c.moreSlotFlags));
        const Core::DevicePtr system = discoveredStorageSystem();
        ASSERT_NE(system.get(), nullptr);
        const Core::OperationReturn result = perform(
            system, Core::DeviceOperationPtr(new Operations::WriteSetAsymmetricalActiveActiveSubmode()), c.arguments);
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), c.status);
        const Bytes sent = lastDataOut("box0", 0x81);
        // Has to stop the test on a mismatch, because the lines below index into the data and an
        // empty one has no such bytes.
        ASSERT_EQ(sent.empty(), !c.sent.has_value());
        if (!c.sent)
            continue;
        constexpr std::size_t more = offsetof(_REDUNDANT_CONTROLLER_PARAMETERS, wMoreSlotControlFlags);
        // The field is sent low byte first, so 02 00 reads as 0x0002. The shift binds tighter than
        // the bitwise or.
        EXPECT_EQ(sent[more] | sent[more + 1] << 8, *c.sent);
        // The top bit of this byte is the mark of a write and is expected along with either
        // submode.
        EXPECT_EQ(sent[offsetof(_REDUNDANT_CONTROLLER_PARAMETERS, bSlotControlFlags)] & 0x80, 0x80);

        auto *storage = dynamic_cast<Schema::StorageSystem *>(system.get());
        // A separate result for the test's own sense command, so that it does not mix with the
        // answer of the operation under test.
        Core::OperationReturn own{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
        SenseControllerCommand<SenseRedundantParameterTrait> sense(0, 0);
        ASSERT_TRUE(Operations::runBmicCommand(sense, storage, own));
        // The bytes above show what was sent; this shows that the controller took it over.
        EXPECT_EQ(static_cast<int>(sense.payload()->wMoreSlotControlFlags), *c.sent) << "read back by its sense";
    }
}

// Performs the same operation twice, first accepted and then refused by the controller, to see
// that the answer follows the controller both times.
TEST(RedundancySettingsTest, DisablingThePartnerAnswersWhatTheControllerDid)
{
    DiscoveryScene::attachDiscovery();
    DiscoveryScene::loadFleet(
        DiscoveryScene::simctl001With(R"(, "redundancy": {"supportedModes": 2, "mode": 2, "status": 14})"));
    DiscoveryScene::reenumerate();
    const Core::DevicePtr controller = DiscoveryScene::firstController();
    const Core::OperationReturn done =
        perform(controller, Core::DeviceOperationPtr(new Operations::WriteDisableOtherController()), {});
    EXPECT_EQ(text(done, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    auto *arrayController = dynamic_cast<Schema::ArrayController *>(controller.get());
    Core::OperationReturn own{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    SenseControllerCommand<SenseRedundantParameterTrait> sense(0, 0);
    ASSERT_TRUE(Operations::runBmicCommand(sense, arrayController, own));
    // The fleet starts with status 14, binary 1110. After the command it is 0x0C, binary 1100, so
    // bit 1 is gone and the others stay.
    EXPECT_EQ(sense.payload()->bControllerStatus, 0x0C) << "the pair no longer works";

    // Set up after the first call, which has to succeed. From here the controller refuses 0x89,
    // and its sense key, 5 for illegal request, must reach the caller as text.
    DiscoveryScene::failBmic("ctl0", 0x89);
    const Core::OperationReturn refused =
        perform(controller, Core::DeviceOperationPtr(new Operations::WriteDisableOtherController()), {});
    EXPECT_NE(text(refused, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    EXPECT_EQ(text(refused, ATTR_NAME_SCSI_SENSE_KEY), "5");
}

// The rows run on one controller without a reload, so their effects add up, and the checks after
// the loop read the state the last row leaves.
TEST(CacheSettingsTest, FlushesOrDisablesTheCacheAsAsked)
{
    DiscoveryScene::attachDiscovery();
    DiscoveryScene::loadFleet(DiscoveryScene::simctl001With(R"(, "cache": {"memoryMB": 512, "readPercent": 25})"));
    DiscoveryScene::reenumerate();
    const Core::DevicePtr controller = DiscoveryScene::firstController();
    struct Case {
        const char *name;
        Arguments arguments;
        const char *status;
        std::optional<Bytes> sent; // the first two bytes, none when nothing is sent
    };
    // The first byte sent is 1 for disable and 0 for a flush. Text other than the disable value
    // flushes, even one that looks like a request to enable, but a missing flag is an error. The
    // disable row has to stay last, since the code after the loop expects the cache to be
    // disabled.
    const Case cases[] = {
        {"flush", {{ATTR_NAME_CACHE_FLAG, ATTR_VALUE_CACHE_FLAG_FLUSH}}, ATTR_VALUE_STATUS_SUCCESS, Bytes{0, 0}},
        {"any other text flushes",
         {{ATTR_NAME_CACHE_FLAG, "ATTR_VALUE_CACHE_FLAG_ENABLE"}},
         ATTR_VALUE_STATUS_SUCCESS,
         Bytes{0, 0}},
        {"no flag", {}, ATTR_VALUE_STATUS_ARGUMENT_MISSING, std::nullopt},
        {"disable", {{ATTR_NAME_CACHE_FLAG, ATTR_VALUE_CACHE_FLAG_DISABLE}}, ATTR_VALUE_STATUS_SUCCESS, Bytes{1, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each row so that sentTo answers for this row alone.
        OstrelSim::clearRequestLog();
        const Core::OperationReturn result =
            perform(controller, Core::DeviceOperationPtr(new Operations::WriteFlushDisableCache()), c.arguments);
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), c.status);
        // Whether something was sent is taken from the log. The data is compared only in rows that
        // send, so data kept from an earlier row cannot disturb the row without a flag.
        EXPECT_EQ(DiscoveryScene::sentTo("ctl0", 0xC2), c.sent.has_value());
        const Bytes sent = lastDataOut("ctl0", 0xC2);
        // The minimum keeps the range inside the data: if fewer than two bytes came, the
        // comparison fails instead of reading past the end.
        if (c.sent)
            EXPECT_EQ(Bytes(sent.begin(), sent.begin() + std::min<std::size_t>(sent.size(), 2)), *c.sent);
    }
    auto *arrayController = dynamic_cast<Schema::ArrayController *>(controller.get());
    Core::OperationReturn own{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    SenseControllerCommand<SenseControllerCacheConfigStatusTrait> sense(0, 0);
    ASSERT_TRUE(Operations::runBmicCommand(sense, arrayController, own));
    EXPECT_EQ(sense.payload()->bDisableFlag, 1) << "a disabled cache shows in the sense";

    const std::string file = (std::filesystem::path(testing::TempDir()) / "cache-state.json").string();
    ASSERT_TRUE(OstrelSim::saveFleetState(file).ok);
    // The same fleet text again, which says nothing of a disabled cache, so a flag of 1 further
    // down can come only from the state file.
    DiscoveryScene::loadFleet(DiscoveryScene::simctl001With(R"(, "cache": {"memoryMB": 512, "readPercent": 25})"));
    ASSERT_TRUE(OstrelSim::loadFleetState(file).ok);
    SenseControllerCommand<SenseControllerCacheConfigStatusTrait> again(0, 0);
    // The controller fetched at the start belongs to the earlier enumeration, so the devices are
    // enumerated and the controller fetched again before the sense.
    DiscoveryScene::reenumerate();
    auto *reloaded = dynamic_cast<Schema::ArrayController *>(DiscoveryScene::firstController().get());
    ASSERT_TRUE(Operations::runBmicCommand(again, reloaded, own));
    EXPECT_EQ(again.payload()->bDisableFlag, 1) << "kept by the saved state";
}

// The filter is tested by itself: the two attributes it depends on are published by hand and the
// operation is not performed.
TEST(CacheSettingsTest, OffersTheFlushWithACacheBoardToAnActiveOrLoneController)
{
    DiscoveryScene::attachDiscovery();
    DiscoveryScene::loadFleet(DiscoveryScene::simctl001With(""));
    DiscoveryScene::reenumerate();
    const Core::DevicePtr controller = DiscoveryScene::firstController();
    struct Case {
        const char *name;
        const char *board;
        const char *redundantState;
        const char *reason;
    };
    // Null leaves the attribute off. A controller with no redundant state counts as a lone one and
    // is offered the flush, while a standby one is refused. In the last row the state would do, so
    // the missing board alone gives the reason.
    const Case cases[] = {
        {"board, no pair", ATTR_VALUE_CACHE_BOARD_PRESENT_TRUE, nullptr, "available"},
        {"board, active", ATTR_VALUE_CACHE_BOARD_PRESENT_TRUE, ATTR_VALUE_REDUNDANT_STATE_ACTIVE, "available"},
        {"board, standby", ATTR_VALUE_CACHE_BOARD_PRESENT_TRUE, ATTR_VALUE_REDUNDANT_STATE_STANDBY,
         ATTR_VALUE_UNAVAILABLE_REASON_NOT_ACTIVE_OR_PRIMARY_ARRAY_CONTROLLER},
        {"no board", nullptr, ATTR_VALUE_REDUNDANT_STATE_ACTIVE, ATTR_VALUE_UNAVAILABLE_REASON_CACHE_BOARD_NOT_PRESENT},
    };
    const Core::DeviceOperationPtr operation(new Operations::WriteFlushDisableCache());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both are removed first, since they may stem from the discovery or the previous row, and
        // a null in the table has to mean that the attribute is absent.
        controller->RemoveAttribute(ATTR_NAME_CACHE_BOARD_PRESENT);
        controller->RemoveAttribute(ATTR_NAME_REDUNDANT_STATE);
        if (c.board != nullptr)
            Core::AttributePublisher::Publish(*controller, Core::Attribute(ATTR_NAME_CACHE_BOARD_PRESENT, c.board));
        if (c.redundantState != nullptr)
            Core::AttributePublisher::Publish(*controller,
                                              Core::Attribute(ATTR_NAME_REDUNDANT_STATE, c.redundantState));
        const Core::FilterReturn answer = operation->GetFilter()->Apply(controller);
        // Turns either answer into one text, so that a row can name the expected reason or just
        // "available".
        EXPECT_EQ(answer.IsAvailable() ? "available" : text(answer, ATTR_NAME_UNAVAILABLE_REASON), c.reason);
    }
}

// Walks through the filter's conditions one at a time. Support can be stated by an attribute or
// follow from a name together with a firmware version, and the rows cover both ways.
TEST(RedundancySettingsTest, OffersDisablingThePartnerToARemoteActiveControllerThatTakesIt)
{
    // The submode flags play no part here; the box is loaded for its storage system and the
    // controller below it.
    DiscoveryScene::loadFleet(pairedBox(0));
    const Core::DevicePtr system = discoveredStorageSystem();
    ASSERT_NE(system.get(), nullptr);
    // discoveredStorageSystem stops at the box, so its controller has to be discovered before
    // firstController can find it.
    system->Perform(Core::DeviceOperationPtr(new Operations::DiscoverArrayController()));
    const Core::DevicePtr controller = DiscoveryScene::firstController();
    // A null field means that the attribute is missing in that row.
    struct Case {
        const char *name;
        const char *location;
        const char *state;
        const char *supports;
        const char *controllerName;
        const char *version;
        const char *systemName;
        const char *reason;
    };
    const char *remote = ATTR_VALUE_LOCATION_REMOTE;
    const char *active = ATTR_VALUE_REDUNDANT_STATE_ACTIVE;
    const char *supports = ATTR_VALUE_SUPPORTS_DISABLE_OTHER_CONTROLLER_TRUE;
    const char *dolvane = ATTR_VALUE_CONTROLLER_NAME_DOLVANE_EL;
    const char *nesk = ATTR_VALUE_STORAGE_SYSTEM_NAME_NESK_ORRA;
    const char *unsupported = ATTR_VALUE_UNAVAILABLE_REASON_DISABLE_OTHER_NOT_SUPPORTED;
    // The first four rows state support outright and vary the location and the state. The next
    // ones leave that attribute off: the controller name needs at least 4.42, so 4.40 fails, and
    // "new" reads as 0 and fails too. The storage system name does it with 4.86 whatever the
    // controller is called, and there the primary state is accepted like active. In the last row
    // name and version would do, but without a storage system name only the missing attribute is
    // asked.
    const Case cases[] = {
        {"says it supports it", remote, active, supports, nullptr, nullptr, nullptr, "available"},
        {"local", ATTR_VALUE_LOCATION_LOCAL, active, supports, nullptr, nullptr, nullptr,
         ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE},
        {"not redundant", remote, nullptr, supports, nullptr, nullptr, nullptr,
         ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_CONTROLLER_NOT_REDUNDANT},
        {"standby", remote, ATTR_VALUE_REDUNDANT_STATE_STANDBY, supports, nullptr, nullptr, nullptr,
         ATTR_VALUE_UNAVAILABLE_REASON_NOT_ACTIVE_OR_PRIMARY_ARRAY_CONTROLLER},
        {"by name from 4.42", remote, active, nullptr, dolvane, "4.42", "box", "available"},
        {"by name below 4.42", remote, active, nullptr, dolvane, "4.40", "box", unsupported},
        {"a version that is no number reads 0", remote, active, nullptr, dolvane, "new", "box", unsupported},
        {"by storage system from 4.86", remote, ATTR_VALUE_REDUNDANT_STATE_PRIMARY, nullptr, "other", "4.86", nesk,
         "available"},
        {"a storage system without a name leaves the attribute test", remote, active, nullptr, dolvane, "4.42", nullptr,
         unsupported},
    };
    // Pairs each controller attribute with the field that holds its value, so one loop can set
    // them all. A further controller attribute needs a field in Case and a line here. The storage
    // system's name is not listed because it is published on another device.
    const std::pair<const char *, const char * Case::*> attributes[] = {
        {ATTR_NAME_LOCATION, &Case::location},
        {ATTR_NAME_REDUNDANT_STATE, &Case::state},
        {ATTR_NAME_SUPPORTS_DISABLE_OTHER_CONTROLLER, &Case::supports},
        {ATTR_NAME_CONTROLLER_NAME, &Case::controllerName},
        {ATTR_NAME_FIRMWARE_VERSION, &Case::version},
    };
    const Core::DeviceOperationPtr operation(new Operations::WriteDisableOtherController());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto &[name, field] : attributes) {
            // Removed even when a new value follows, so that neither the discovery's value nor the
            // previous row's remains. The member pointer then picks this row's value, and null
            // leaves the attribute off.
            controller->RemoveAttribute(name);
            if (c.*field != nullptr)
                Core::AttributePublisher::Publish(*controller, Core::Attribute(name, c.*field));
        }
        // The storage system is shared between the rows too, so its name needs the same treatment
        // as the controller's attributes.
        system->RemoveAttribute(ATTR_NAME_STORAGE_SYSTEM_NAME);
        if (c.systemName != nullptr)
            Core::AttributePublisher::Publish(*system, Core::Attribute(ATTR_NAME_STORAGE_SYSTEM_NAME, c.systemName));
        // Applied to the controller alone, though the outcome also depends on the name just
        // published on its storage system.
        const Core::FilterReturn answer = operation->GetFilter()->Apply(controller);
        EXPECT_EQ(answer.IsAvailable() ? "available" : text(answer, ATTR_NAME_UNAVAILABLE_REASON), c.reason);
    }
}

} // namespace
