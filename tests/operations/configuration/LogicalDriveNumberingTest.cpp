#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/support/DiscoveryScene.h"

#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/common/Vocabulary.h"
#include "operations/configuration/WriteReenableLogicalDrive.h"
#include "operations/configuration/WriteRenumberLogicalDrive.h"
#include "operations/discovery/ReadLogicalDriveInfo.h"

#include "core/AttributePublisher.h"
#include "core/DeviceOperationCreator.h"
#include "core/OperationRegistration.h"
#include "core/Vocabulary.h"
#include "schema/LogicalDrive.h"
#include "schema/PhysicalDrive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;
using namespace ConfigurationScene;

constexpr uint8_t kReorder = 0x56;

// A controller of the given logical-drive count with logical drives 0 to 3 on one array, read as
// the whole discovery reads them.
void discover(uint16_t maxLogicalDrives, const std::string &drive3State = "{}")
{
    attachArraysAndLogicalDrives();
    Core::registerOperationCreator(ATTR_VALUE_TYPE_LOGICAL_DRIVE,
                                   new DeviceOperationCreator<Operations::ReadLogicalDriveInfo>());
    Core::attachOperation(ATTR_VALUE_TYPE_LOGICAL_DRIVE, OPERATION_READ_LOGICAL_DRIVE_INFO);
    loadFleet(simctl001With(R"(, "maxLogicalDrives": )" + std::to_string(maxLogicalDrives) +
                            R"(, "physicalDrives": [{"number": 0}, {"number": 1}], "logicalDrives": [
        {"number": 0, "drives": [0, 1]}, {"number": 1, "drives": [0, 1]}, {"number": 2, "drives": [0, 1]},
        {"number": 3, "drives": [0, 1], "label": "three", "state": )" +
                            drive3State + "}]"));
    reenumerate();
}

Core::DevicePtr logicalDrive(unsigned short number)
{
    return deviceWith(ATTR_VALUE_TYPE_LOGICAL_DRIVE, ATTR_NAME_DRIVE_NUMBER, std::to_string(number));
}

std::vector<uint8_t> lastReorderList()
{
    const std::optional<OstrelSim::ControllerState> state = OstrelSim::controllerState("ctl0");
    if (!state || state->lastDataOut.count(kReorder) == 0)
        return {};
    return state->lastDataOut.at(kReorder);
}

TEST(RenumberLogicalDrive, SwapsTheDriveWithTheOneHoldingTheNumber)
{
    discover(8);
    const Core::OperationReturn result =
        perform(logicalDrive(3), new Operations::WriteRenumberLogicalDrive(), {{ATTR_NAME_DRIVE_NUMBER, "5"}});
    EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    const std::vector<uint8_t> sent = lastReorderList();
    ASSERT_EQ(sent.size(), 512u);
    EXPECT_EQ(std::vector<uint8_t>(sent.begin(), sent.begin() + 8), (std::vector<uint8_t>{0, 1, 2, 5, 4, 3, 6, 7}));
    EXPECT_EQ(std::vector<uint8_t>(sent.begin() + 8, sent.begin() + 44), std::vector<uint8_t>(36, 0));
}

TEST(RenumberLogicalDrive, TheNextDiscoveryShowsTheExchangedNumbers)
{
    discover(8);
    perform(logicalDrive(3), new Operations::WriteRenumberLogicalDrive(), {{ATTR_NAME_DRIVE_NUMBER, "1"}});
    reenumerate();
    ASSERT_NE(logicalDrive(1).get(), nullptr);
    ASSERT_NE(logicalDrive(3).get(), nullptr);
    EXPECT_EQ(text(*logicalDrive(1), ATTR_NAME_LOGICAL_DRIVE_NAME), "three");
    EXPECT_NE(text(*logicalDrive(3), ATTR_NAME_LOGICAL_DRIVE_NAME), "three");
}

TEST(RenumberLogicalDrive, ALargeControllerGetsTheExtendedList)
{
    discover(64);
    perform(logicalDrive(1), new Operations::WriteRenumberLogicalDrive(), {{ATTR_NAME_DRIVE_NUMBER, "1"}});
    const std::vector<uint8_t> sent = lastReorderList();
    ASSERT_EQ(sent.size(), 512u);
    auto word = [&](std::size_t at) { return sent[at] | sent[at + 1] << 8; };
    auto dword = [&](std::size_t at) { return word(at) | word(at + 2) << 16; };
    EXPECT_EQ(word(32), 44);
    EXPECT_EQ(word(34), 64);
    EXPECT_EQ(dword(36), 172);
    EXPECT_EQ(dword(40), 44);
    // Its own number: the identity, 16 bits each.
    for (std::size_t position = 0; position < 64; ++position)
        EXPECT_EQ(word(44 + 2 * position), static_cast<int>(position)) << position;
    EXPECT_EQ(std::vector<uint8_t>(sent.begin(), sent.begin() + 32), std::vector<uint8_t>(32, 0));
}

// Nothing is sent for a missing number (it would swap with drive 0), one past the controller's
// drives, or a controller whose drives do not fit the payload.
TEST(RenumberLogicalDrive, RefusesWhatTheListCannotSay)
{
    struct Case {
        const char *name;
        uint16_t maxLogicalDrives;
        const char *number;
        const char *status;
        const char *argument;
    };
    const Case cases[] = {
        {"no number", 8, nullptr, ATTR_VALUE_STATUS_ARGUMENT_MISSING, ATTR_NAME_DRIVE_NUMBER},
        {"the controller's count", 8, "8", ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_DRIVE_NUMBER},
        {"a negative number", 8, "-1", ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_DRIVE_NUMBER},
        {"more drives than 512 bytes list", 235, "1", ATTR_VALUE_STATUS_FAILURE, "(absent)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        discover(c.maxLogicalDrives);
        std::vector<std::pair<const char *, std::string>> arguments;
        if (c.number != nullptr)
            arguments.push_back({ATTR_NAME_DRIVE_NUMBER, c.number});
        const Core::OperationReturn result =
            perform(logicalDrive(3), new Operations::WriteRenumberLogicalDrive(), arguments);
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), c.status);
        EXPECT_EQ(text(result, ATTR_NAME_ARGUMENT_NAME), c.argument);
        EXPECT_FALSE(sentTo("ctl0", kReorder));
    }
}

TEST(RenumberLogicalDrive, OffersEveryNumberWithTheDrivesOwnCurrent)
{
    discover(64);
    const Core::CapabilityPtr offered = Operations::WriteRenumberLogicalDrive().GetCapability(logicalDrive(3));
    ASSERT_NE(offered->BeginChildren(), offered->EndChildren());
    const Core::CapabilityPtr numbers = *offered->BeginChildren();
    std::vector<std::string> values;
    std::string current;
    for (auto child = numbers->BeginChildren(); child != numbers->EndChildren(); ++child) {
        values.push_back(text(**child, ATTR_NAME_DRIVE_NUMBER));
        if ((*child)->HasAttributeValue(ATTR_NAME_CURRENT_VALUE, ATTR_VALUE_CURRENT_VALUE_TRUE) &&
            (*child)->HasAttributeValue(ATTR_NAME_DEFAULT_VALUE, ATTR_VALUE_DEFAULT_VALUE_TRUE))
            current += values.back();
    }
    ASSERT_EQ(values.size(), 64u);
    EXPECT_EQ(values.front(), "0");
    EXPECT_EQ(values.back(), "63");
    EXPECT_EQ(current, "3");
}

TEST(RenumberLogicalDrive, IsOfferedOnlyByFirmwareThatReorders)
{
    discover(8);
    const Core::DevicePtr controller = firstController();
    const Core::DevicePtr drive = logicalDrive(3);
    // Configured: it counts logical drives and has a drive in order.
    set(controller, ATTR_NAME_LOGICAL_DRIVE_COUNT, "4");
    const Core::DevicePtr disk(new Schema::PhysicalDrive(OstrelDeviceRecord(), 0, 0));
    controller->AddChildDevice(disk);
    set(disk, ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK);
    struct Case {
        const char *name;
        const char *firmware;
        const char *driveStatus;
        const char *reason;
    };
    const Case cases[] = {
        {"reordering firmware", ATTR_VALUE_FIRMWARE_SUPPORTS_REORDER_COMMAND_TRUE, ATTR_VALUE_STATUS_OK, "available"},
        {"older firmware", ATTR_VALUE_FIRMWARE_SUPPORTS_REORDER_COMMAND_FALSE, ATTR_VALUE_STATUS_OK,
         ATTR_VALUE_UNAVAILABLE_REASON_REQUIRE_CONTROLLER_FIRMWARE_UPGRADE},
        {"a drive that is not configured", ATTR_VALUE_FIRMWARE_SUPPORTS_REORDER_COMMAND_TRUE,
         ATTR_VALUE_STATUS_NOT_CONFIGURED, ATTR_VALUE_UNAVAILABLE_REASON_LOGICAL_DRIVE_NOT_CONFIGURED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        controller->SetPrivateAttribute(Core::PrivateAttribute(ATTR_NAME_FIRMWARE_SUPPORTS_REORDER_COMMAND,
                                                               Common::Any(Common::string(c.firmware))));
        set(drive, ATTR_NAME_STATUS, c.driveStatus);
        EXPECT_EQ(reasonOf(Operations::WriteRenumberLogicalDrive().GetFilter()->Apply(drive)), c.reason);
    }
}

TEST(ReenableLogicalDrive, EndsAFailedExpansionFirstThenTheMediaWait)
{
    struct Case {
        const char *name;
        const char *state;
        std::vector<uint8_t> sent;
        const char *reasonAfter;
    };
    const Case cases[] = {
        {"both states", R"({"expandFailure": 1, "mediaExchanged": 1})", {0x52}, "available"},
        {"media ready only",
         R"({"mediaExchanged": 1})",
         {0xE0},
         ATTR_VALUE_UNAVAILABLE_REASON_LOGICAL_DRIVE_NOT_DISABLED},
        {"in service", "{}", {}, ATTR_VALUE_UNAVAILABLE_REASON_LOGICAL_DRIVE_NOT_DISABLED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        discover(8, c.state);
        const Core::OperationReturn result = perform(logicalDrive(3), new Operations::WriteReenableLogicalDrive());
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        std::vector<uint8_t> sent;
        for (uint8_t opcode : bmicOpcodesTo("ctl0"))
            if (opcode == 0x52 || opcode == 0xE0)
                sent.push_back(opcode);
        EXPECT_EQ(sent, c.sent);
        // The controller leaves the state it was told to end; what remains still offers the operation.
        reenumerate();
        const Core::DevicePtr drive = logicalDrive(3);
        EXPECT_EQ(text(*drive, ATTR_NAME_EXPAND_FAILURE), "(absent)");
        set(deviceWith(ATTR_VALUE_TYPE_ARRAY, ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY), ATTR_NAME_STATUS,
            ATTR_VALUE_STATUS_OK);
        EXPECT_EQ(reasonOf(Operations::WriteReenableLogicalDrive().GetFilter()->Apply(drive)), c.reasonAfter);
    }
}

TEST(ReenableLogicalDrive, NeedsItsArrayInService)
{
    discover(8, R"({"expandFailure": 1})");
    const Core::DevicePtr drive = logicalDrive(3);
    const Core::DevicePtr array = deviceWith(ATTR_VALUE_TYPE_ARRAY, ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY);
    ASSERT_NE(array.get(), nullptr);
    struct Case {
        const char *arrayStatus;
        const char *reason;
    };
    const Case cases[] = {
        {ATTR_VALUE_STATUS_OK, "available"},
        {ATTR_VALUE_STATUS_SPARE_DRIVE_SIZE_TOO_SMALL, "available"},
        {"ATTR_VALUE_STATUS_FAILED", ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_STATUS_NOT_OK},
        {nullptr, ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_STATUS_NOT_OK},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arrayStatus == nullptr ? "no status" : c.arrayStatus);
        set(array, ATTR_NAME_STATUS, c.arrayStatus);
        EXPECT_EQ(reasonOf(Operations::WriteReenableLogicalDrive().GetFilter()->Apply(drive)), c.reason);
    }
}

} // namespace
