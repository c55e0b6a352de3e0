/*
 * Tests how logical drives are renumbered, created, deleted and reenabled, against a simulated
 * controller. A test loads a fleet through discover or discoverTwoArrays, runs an operation on a
 * device taken from the tree, and checks the status, the bytes the controller got or the tree as
 * it is read afterwards. The simulator keeps the controller's state between steps, so a later step
 * works on what the earlier ones left.
 */
#include "tests/operations/configuration/ArrayResizeScene.h"
#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/operations/configuration/LogicalDriveFleet.h"
#include "tests/support/DiscoveryScene.h"

#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/common/Vocabulary.h"
#include "operations/configuration/WriteCreateLogicalDrive.h"
#include "operations/configuration/WriteDeleteArray.h"
#include "operations/configuration/WriteDeleteLogicalDrive.h"
#include "operations/configuration/WriteReenableLogicalDrive.h"
#include "operations/configuration/WriteRenumberLogicalDrive.h"
#include "operations/discovery/ReadLogicalDriveInfo.h"
#include "operations/discovery/SchemaHooks.h"

#include "core/AttributePublisher.h"
#include "core/DeviceOperationCreator.h"
#include "core/OperationRegistration.h"
#include "core/Vocabulary.h"
#include "schema/LogicalDrive.h"
#include "schema/PhysicalDrive.h"
#include "platform/ostrel/include/ostrel.h"
#include "transport/ConcreteSCSIDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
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
    // The drives are numbered 0 to 3 whatever the limit, so with a limit of 8 the numbers 4 to 7
    // are free. drive3State is a JSON object pasted in as the state of drive 3, and the default {}
    // adds nothing to it. Drive 3 alone has a label, which is how the tests follow it to a new
    // number.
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

// Finds a device by its present number, so it is called anew after a change. Its namesake in
// LogicalDriveFleet builds JSON text instead, which is why calls to that one are qualified.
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
    // Moving 3 to 5 swaps the entries at positions 3 and 5 of the identity list and leaves the
    // others, although no drive of this fleet holds number 5.
    EXPECT_EQ(std::vector<uint8_t>(sent.begin(), sent.begin() + 8), (std::vector<uint8_t>{0, 1, 2, 5, 4, 3, 6, 7}));
    // Bytes 32 to 43 are where the extended list has its header, so these zeros also show that a
    // limit of 8 gets the plain list of one byte per number.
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
    // The handle paired with the number is the renumbered drive's own.
    EXPECT_EQ(text(*logicalDrive(1), ATTR_NAME_DRIVE_ACCESS_NAME), "three");
    EXPECT_EQ(text(*logicalDrive(3), ATTR_NAME_DRIVE_ACCESS_NAME), "(absent)");
}

// Array A holds logical drives 0-3 on drives 0-3, array B 4-7 on drives 4-8; each drive's label
// (its access name, which the library gives with its handle) is "ld" and its number at the start.
void discoverTwoArrays()
{
    // Each drive has 8,160 blocks without redundancy: over four drives that is 2,040 on each, over
    // five 1,632. n % 4 is the place within the array, so drive 6 starts at 1,632 * 2 = 3,264 and
    // the drives do not overlap.
    std::string drives;
    for (int n = 0; n < 8; ++n) {
        const bool a = n < 4;
        drives += (n == 0 ? "" : ", ") +
                  LogicalDriveFleet::logicalDrive(n, a ? "[0, 1, 2, 3]" : "[4, 5, 6, 7, 8]", 0,
                                                  (a ? 2040ull : 1632ull) * (n % 4), 1,
                                                  R"(, "label": "ld)" + std::to_string(n) + R"(")");
    }
    ArrayResizeScene::discoverArray(drives, 9);
}

// The label that the library gives with the handle the tree holds for the drive.
std::string labelOfHandle(const Core::DevicePtr &drive)
{
    // Asks the library through the handle itself and not the tree, so that a handle left over from
    // before a renumbering gives away the drive it really reaches.
    auto *scsi = dynamic_cast<ConcreteSCSIDevice *>(drive.get());
    OSTREL_LOGICAL_DRIVE_INFO record{};
    uint32_t length = sizeof record;
    if (scsi == nullptr ||
        OstrelGetObjectInfo(scsi->getHandle(), OSTREL_INFO_LOGICAL_DRIVE, 0, &record, &length) != OSTREL_STATUS_SUCCESS)
        return "(no handle)";
    // strnlen stops at the end of the field, since a label that fills it may have no terminating
    // zero.
    return std::string(record.label, strnlen(record.label, sizeof record.label));
}

// Each logical drive of the tree as "number: access name", where the handle the tree holds is the
// drive's own; otherwise with the label of the drive the handle reaches.
std::vector<std::string> drivesInTree()
{
    std::vector<std::string> drives;
    for (const Core::DevicePtr &drive : devicesOfType(ATTR_VALUE_TYPE_LOGICAL_DRIVE)) {
        const std::string accessName = text(*drive, ATTR_NAME_DRIVE_ACCESS_NAME);
        const std::string reached = labelOfHandle(drive);
        // A matching drive reads "1: ld7"; one whose handle still leads to the former drive 1
        // would read "1: ld7 (handle of ld1)". An unlabelled drive has an empty label in the
        // library and "(absent)" in the tree, and these count as equal.
        drives.push_back(text(*drive, ATTR_NAME_DRIVE_NUMBER) + ": " + accessName +
                         (reached == accessName || (reached.empty() && accessName == "(absent)")
                              ? ""
                              : " (handle of " + reached + ")"));
    }
    // The sort is by text, which agrees with the numbers while they have one digit; "10: " would
    // come before "2: ".
    std::sort(drives.begin(), drives.end());
    return drives;
}

using Step = std::function<Core::OperationReturn()>;

// Returns the action instead of doing it, because the device must be looked up when the step runs,
// after the rediscovery that follows the step before. The numbers are captured by value since the
// parameters are gone by then.
Step renumber(int from, int to)
{
    return [from, to] {
        return perform(logicalDrive(static_cast<unsigned short>(from)), new Operations::WriteRenumberLogicalDrive(),
                       {{ATTR_NAME_DRIVE_NUMBER, std::to_string(to)}});
    };
}

// The number is that of a logical drive in the array, not of the array. The cases use 0 and 4,
// which stay in arrays A and B when 7 and 1 trade places.
Step deleteArrayOf(int number)
{
    return [number] { return perform(ArrayResizeScene::arrayOf(number), new Operations::WriteDeleteArray()); };
}

Step deleteDrive(int number)
{
    return [number] {
        return perform(logicalDrive(static_cast<unsigned short>(number)), new Operations::WriteDeleteLogicalDrive());
    };
}

// The controller keeps one number per drive: after a renumber, whatever is done next, every drive
// it holds is in the tree at its number with its own handle.
TEST(RenumberLogicalDrive, EveryDriveStaysAtItsNumberWithItsOwnHandleWhateverFollows)
{
    struct Case {
        const char *name;
        std::vector<Step> steps;
        std::vector<std::string> drives;
    };
    // After 7 and 1 trade numbers, ld7 is number 1 in array B and ld1 is number 7 in array A.
    // Deleting array A therefore removes numbers 0, 2, 3 and 7 and leaves 1, 4, 5 and 6, while
    // deleting array B leaves 0, 2, 3 and 7. Deleting drive 7 removes ld1 and not ld7.
    const Case cases[] = {
        {"7 and 1 across the arrays, then array A deleted",
         {renumber(7, 1), deleteArrayOf(0)},
         {"1: ld7", "4: ld4", "5: ld5", "6: ld6"}},
        {"7 and 1 across the arrays, then array B deleted",
         {renumber(7, 1), deleteArrayOf(4)},
         {"0: ld0", "2: ld2", "3: ld3", "7: ld1"}},
        {"7 and 1 across the arrays, then drive 7 deleted",
         {renumber(7, 1), deleteDrive(7)},
         {"0: ld0", "1: ld7", "2: ld2", "3: ld3", "4: ld4", "5: ld5", "6: ld6"}},
        {"1 and 2 within A, then drive 1 deleted",
         {renumber(1, 2), deleteDrive(1)},
         {"0: ld0", "2: ld1", "3: ld3", "4: ld4", "5: ld5", "6: ld6", "7: ld7"}},
        {"5 and 6 within B, then drive 6 deleted",
         {renumber(5, 6), deleteDrive(6)},
         {"0: ld0", "1: ld1", "2: ld2", "3: ld3", "4: ld4", "5: ld6", "7: ld7"}},
        {"7 to the free number 9",
         {renumber(7, 9)},
         {"0: ld0", "1: ld1", "2: ld2", "3: ld3", "4: ld4", "5: ld5", "6: ld6", "9: ld7"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        discoverTwoArrays();
        for (const Step &step : c.steps) {
            // A failed step ends the test, as the expected tree holds only if all steps went
            // through. The rediscovery lets the next step find the drives under their new numbers.
            ASSERT_EQ(text(step(), ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
            ArrayResizeScene::rediscover();
        }
        EXPECT_EQ(drivesInTree(), c.drives);
    }
}

// A drive created at the number a deleted drive held is a new drive, with a handle of its own.
TEST(CreateLogicalDrive, AtADeletedDrivesNumberIsANewDrive)
{
    discoverTwoArrays();
    ASSERT_EQ(text(deleteDrive(3)(), ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    ArrayResizeScene::rediscover();
    // No number is passed, and the new drive is expected at 3, the one gap in 0 to 7. It has no
    // label, so "3: (absent)" means that neither the name nor the handle of the deleted ld3 came
    // back.
    const Core::OperationReturn created =
        perform(ArrayResizeScene::arrayOf(0), new Operations::WriteCreateLogicalDrive(),
                {{ATTR_NAME_RAID, ATTR_VALUE_RAID_0}, {ATTR_NAME_STRIPE_SIZE, "16"}, {ATTR_NAME_USEABLE_BLOCKS, "100000"}});
    ASSERT_EQ(text(created, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    ArrayResizeScene::rediscover();
    EXPECT_EQ(drivesInTree(), (std::vector<std::string>{"0: ld0", "1: ld1", "2: ld2", "3: (absent)", "4: ld4",
                                                        "5: ld5", "6: ld6", "7: ld7"}));
    EXPECT_EQ(text(*logicalDrive(3), ATTR_NAME_LOGICAL_DRIVE_NAME), "(absent)");
}

TEST(RenumberLogicalDrive, ALargeControllerGetsTheExtendedList)
{
    discover(64);
    perform(logicalDrive(1), new Operations::WriteRenumberLogicalDrive(), {{ATTR_NAME_DRIVE_NUMBER, "1"}});
    const std::vector<uint8_t> sent = lastReorderList();
    ASSERT_EQ(sent.size(), 512u);
    // Values are stored least significant byte first. The shift binds tighter than the or, so the
    // bytes 0x2C and 0x00 give 44.
    auto word = [&](std::size_t at) { return sent[at] | sent[at + 1] << 8; };
    auto dword = [&](std::size_t at) { return word(at) | word(at + 2) << 16; };
    // The list starts at byte 44 and has 64 entries of two bytes, so it ends at 44 + 128 = 172,
    // the value expected at byte 36.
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
    // With a count of 8 the numbers run from 0 to 7, so 8 is the first one refused. The last case
    // is about size: 44 bytes before the list and 235 entries of two bytes make 514, over the 512
    // of the payload, while 234 entries would just fit. No argument is at fault there, so none is
    // named.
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
    // Numbers marked both current and default are strung together, so the final "3" also shows
    // that no second number has both marks; with 5 marked too it would be "35".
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
        // Both inputs are set anew for each case on the same tree, so nothing carries over from
        // the case before. The firmware's ability is a private attribute of the controller,
        // although the filter is applied to the drive.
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
    // One call ends one state: with both set, 0x52 goes out for the failed expansion, 0xE0 does
    // not, and the operation stays available for the media state. With the media state alone, 0xE0
    // is sent and nothing remains. A drive in service gets neither and the call still reports
    // success.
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
        // The filter looks at the array's status too and refuses a drive whose array has none, so
        // the array was set to OK first and the reason now depends on the drive.
        EXPECT_EQ(reasonOf(Operations::WriteReenableLogicalDrive().GetFilter()->Apply(drive)), c.reasonAfter);
    }
}

// The bypass carries no data, yet it changes the drive: a bypass the controller carried out but
// answered with a failing command status leaves the tree read again, without the failed expansion.
TEST(ReenableLogicalDrive, ABypassAnsweredWithAFailingStatusLeavesTheTreeReadAgain)
{
    Operations::InstallSchemaHooks();
    discover(8, R"({"expandFailure": 1})");
    // Makes sure the state was there to begin with; otherwise the last check could pass on a tree
    // that never had it.
    ASSERT_EQ(text(*logicalDrive(3), ATTR_NAME_EXPAND_FAILURE), ATTR_VALUE_EXPAND_FAILURE_TRUE);
    OstrelSim::Fault fault;
    fault.match = {OstrelSim::Function::ControlObject, "ctl0", 0x8001, 0x52};
    fault.commandStatus = 4;
    OstrelSim::injectFault(fault);

    const Core::OperationReturn result = perform(logicalDrive(3), new Operations::WriteReenableLogicalDrive());

    EXPECT_NE(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    // The test itself does not enumerate after the operation, unlike the one above, so the
    // attribute is gone only if the operation had the tree read again despite its failure.
    EXPECT_EQ(text(*logicalDrive(3), ATTR_NAME_EXPAND_FAILURE), "(absent)");
}

TEST(ReenableLogicalDrive, NeedsItsArrayInService)
{
    discover(8, R"({"expandFailure": 1})");
    // The failed expansion keeps the drive in need of reenabling in all the cases, so the answer
    // turns on the array's status alone.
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
