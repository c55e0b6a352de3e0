/*
 * Runs the operations that switch the TZRV mode of a tape on and off against three simulated
 * tapes, and checks the commands sent, the modes a later enumeration finds and when each switch is
 * offered. discoverTapes registers the operations, describes the tapes as fleet text and
 * enumerates them; a test then performs the enable operation on t7 and reads the request log
 * through modeSelects and the outcome through modesNow. The registrations have to precede the
 * enumeration, and the log is cleared after it, so that what modeSelects finds comes from the
 * operation alone.
 */
#include "tests/operations/settings/SettingsScene.h"
#include "tests/support/DiscoveryScene.h"

#include "operations/settings/Vocabulary.h"
#include "operations/settings/WriteDisableTZRVMode.h"
#include "operations/settings/WriteEnableTZRVMode.h"

#include "operations/common/DriveVocabulary.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/discovery/DiscoverTapeDrive.h"
#include "operations/discovery/SchemaHooks.h"

#include "core/DeviceOperationRegistry.h"
#include "core/Vocabulary.h"
#include "schema/TapeDrive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace SettingsScene;

// Makes the operation known to the tape type in two steps, the creator and then the name. The name
// has to be the one the tests later pass to GetOperation.
template <class Operation>
void attachOnTapes(const char *name)
{
    Core::registerOperationCreator(ATTR_VALUE_TYPE_TAPE_DRIVE, new DeviceOperationCreator<Operation>());
    Core::attachOperation(ATTR_VALUE_TYPE_TAPE_DRIVE, name);
}

// ctl0 with the tapes t5, t6 and t7 of a maker whose tapes have the mode; `on` lists those in it.
void discoverTapes(const std::vector<int> &on)
{
    DiscoveryScene::attachDiscovery();
    Operations::InstallSchemaHooks();
    Core::registerTypeRegistry(ATTR_VALUE_TYPE_TAPE_DRIVE,
                               DeviceOperationRegistry<Schema::TapeDrive>::GetOperationList());
    // Tape discovery is registered on the controller type, because the tapes are found by an
    // operation that runs on ctl0.
    Core::registerOperationCreator(ATTR_VALUE_TYPE_ARRAY_CONTROLLER,
                                   new DeviceOperationCreator<Operations::DiscoverTapeDrive>());
    Core::attachOperation(ATTR_VALUE_TYPE_ARRAY_CONTROLLER, OPERATION_DISCOVER_TAPE_DRIVES);
    attachOnTapes<Operations::WriteDisableTZRVMode>(OPERATION_WRITE_DISABLE_TZRV_MODE);
    attachOnTapes<Operations::WriteEnableTZRVMode>(OPERATION_WRITE_ENABLE_TZRV_MODE);
    std::string tapes;
    for (int number : {5, 6, 7}) {
        const bool inTheMode = std::find(on.begin(), on.end(), number) != on.end();
        // Appends one JSON object per tape, with a comma before all but the first. The peripheral
        // type is what puts a tape in the mode: with `on` as {5, 6}, t5 and t6 get type 5 and t7
        // gets type 1.
        tapes += std::string(tapes.empty() ? "" : ", ") + R"({"name": "t)" + std::to_string(number) +
                 R"(", "number": )" + std::to_string(number) +
                 R"(, "vendorId": "QUARN", "productId": "ULTRIUM 5", "vendorSpecific": "DR-1", "peripheralType": )" +
                 (inTheMode ? "5" : "1") + "}";
    }
    DiscoveryScene::loadFleet(DiscoveryScene::simctl001With(R"(, "tapeDrives": [)" + tapes + "]"));
    DiscoveryScene::reenumerate();
    OstrelSim::clearRequestLog();
}

// The number is matched as text. The tests check the result for null before they use it.
Core::DevicePtr tape(int number)
{
    return DiscoveryScene::deviceWith(ATTR_VALUE_TYPE_TAPE_DRIVE, ATTR_NAME_DEVICE_NUMBER, std::to_string(number));
}

// The tapes that MODE SELECT reached, in order.
std::vector<std::string> modeSelects()
{
    std::vector<std::string> reached;
    for (const OstrelSim::LogEntry &entry : callsOf(OstrelSim::Function::ControlObject)) {
        if (entry.opcode != 0x15)
            continue;
        // In the six-byte MODE SELECT, byte 4 is the parameter list length, so its 8 has to agree
        // with the data length below. Byte 1 is zero, so the save-pages bit is clear.
        EXPECT_EQ(entry.cdb, (std::vector<uint8_t>{0x15, 0, 0, 0, 8, 0}));
        EXPECT_EQ(entry.dataLength, 8u);
        // A command that failed is listed too, which the failed-disable test relies on to see
        // where the operation stopped.
        reached.push_back(entry.device);
    }
    return reached;
}

// The TZRV mode of each tape after a reenumeration.
std::vector<std::string> modesNow()
{
    // Enumerating again makes the answer come from the simulated tapes, not from attributes that
    // the operation may have changed on the devices. The tapes are looked up afresh afterwards.
    DiscoveryScene::reenumerate();
    std::vector<std::string> modes;
    for (int number : {5, 6, 7})
        modes.push_back(DiscoveryScene::attributeOrAbsent(tape(number), ATTR_NAME_TZRV_MODE));
    return modes;
}

constexpr const char *kOn = ATTR_VALUE_TZRV_MODE_SUPPORTED_ENABLED;
constexpr const char *kOff = ATTR_VALUE_TZRV_MODE_SUPPORTED_DISABLED;

TEST(TZRVModeTest, EnablingTurnsTheOthersOffDepthFirstThenThisOneOn)
{
    struct Case {
        const char *name;
        std::vector<int> on;
        std::vector<std::string> sent;
        std::vector<std::string> after;
    };
    // The operation is always performed on t7. In the first row t5 and t6 are switched off before
    // t7 is switched on, three commands in all; in the second nothing is on, so a single command
    // is enough.
    const Case cases[] = {
        {"two others in the mode", {5, 6}, {"t5", "t6", "t7"}, {kOff, kOff, kOn}},
        {"none in the mode", {}, {"t7"}, {kOff, kOff, kOn}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        discoverTapes(c.on);
        const Core::DevicePtr last = tape(7);
        ASSERT_NE(last.get(), nullptr);
        const Core::OperationReturn result = last->Perform(last->GetOperation(OPERATION_WRITE_ENABLE_TZRV_MODE));
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        EXPECT_EQ(modeSelects(), c.sent);
        EXPECT_EQ(modesNow(), c.after) << "the inquiry answers as the mode says";
    }
}

TEST(TZRVModeTest, AFailedDisableStopsTheEnable)
{
    discoverTapes({5, 6});
    // SCSI status 2 is CHECK CONDITION, and the sense triple holds the key, the additional code
    // and its qualifier. The operation reports the additional code in decimal, so 0x26 is expected
    // as "38".
    OstrelSim::injectFault({.match = {.device = "t5", .code = 0x15}, .scsiStatus = 2, .sense = {5, 0x26, 0}});
    const Core::DevicePtr last = tape(7);
    ASSERT_NE(last.get(), nullptr);
    const Core::OperationReturn result = last->Perform(last->GetOperation(OPERATION_WRITE_ENABLE_TZRV_MODE));
    EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILURE);
    EXPECT_EQ(text(result, ATTR_NAME_SCSI_ASC), "38");
    // The request ends at the first refused disable: neither t6 nor t7 is sent anything, so the
    // modes below are those the tapes started with.
    EXPECT_EQ(modeSelects(), (std::vector<std::string>{"t5"}));
    EXPECT_EQ(modesNow(), (std::vector<std::string>{kOn, kOn, kOff}));
}

TEST(TZRVModeTest, EachSwitchIsOfferedOnlyWhereItChangesTheMode)
{
    struct Case {
        const char *mode; // null: no attribute
        const char *enable;
        const char *disable;
    };
    // Enabling needs the disabled value and disabling the enabled one; another value present gives
    // the switch its own "already so" reason, even "not supported". Only a missing attribute
    // yields the not-supported reason.
    const Case cases[] = {
        {kOn, ATTR_VALUE_UNAVAILABLE_REASON_TZRV_IS_ENABLED, "available"},
        {kOff, "available", ATTR_VALUE_UNAVAILABLE_REASON_TZRV_IS_DISABLED},
        {ATTR_VALUE_TZRV_MODE_NOT_SUPPORTED, ATTR_VALUE_UNAVAILABLE_REASON_TZRV_IS_ENABLED,
         ATTR_VALUE_UNAVAILABLE_REASON_TZRV_IS_DISABLED},
        {nullptr, ATTR_VALUE_UNAVAILABLE_REASON_TZRV_NOT_SUPPORTED, ATTR_VALUE_UNAVAILABLE_REASON_TZRV_NOT_SUPPORTED},
    };
    // One discovery serves all rows, since only the mode attribute of this one drive is varied.
    discoverTapes({});
    const Core::DevicePtr drive = tape(5);
    ASSERT_NE(drive.get(), nullptr);
    auto answer = [&drive](Core::DeviceOperation *operation) {
        const Core::FilterReturn filter = operation->GetFilter()->Apply(drive);
        return filter.IsAvailable() ? std::string("available") : text(filter, ATTR_NAME_UNAVAILABLE_REASON);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode == nullptr ? "no mode" : c.mode);
        drive->RemoveAttribute(ATTR_NAME_TZRV_MODE);
        if (c.mode != nullptr)
            drive->SetAttribute(Core::Attribute(ATTR_NAME_TZRV_MODE, c.mode));
        Operations::WriteEnableTZRVMode enable;
        Operations::WriteDisableTZRVMode disable;
        EXPECT_EQ(answer(&enable), c.enable);
        EXPECT_EQ(answer(&disable), c.disable);
    }
}

} // namespace
