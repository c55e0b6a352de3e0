/*
 * Exercises the operation that switches an array controller between legacy and predictive spare
 * rebuild, against the simulated controller ctl0. controllerIn discovers a fleet, plants support
 * and the starting mode in the device tree and clears the request log; setMode then performs the
 * operation, and modeCommands turns the log into an ordered list of commands. That order is part
 * of what is checked: RAID 0 drives lose their spares before the controller parameters are set.
 * Tests of lasting effects enumerate again first, so that they see what the simulator holds and
 * not what was planted in the tree.
 */
#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/operations/configuration/LogicalDriveFleet.h"
#include "tests/operations/configuration/SpareScene.h"
#include "tests/support/DiscoveryScene.h"

#include "operations/configuration/WriteSetSpareMode.h"

#include "commands/payloads/ControllerParameters.h"
#include "core/DeviceOperationCreator.h"
#include "core/Filter.h"
#include "core/OperationRegistration.h"
#include "module/RegisterWriteOperations.h"
#include "core/Vocabulary.h"
#include "module/WriteOperationTable.h"
#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/configuration/ApplyControllerDefaults.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/configuration/SpareVocabulary.h"
#include "operations/configuration/Vocabulary.h"
#include "schema/Array.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;
using namespace ConfigurationScene;
using namespace LogicalDriveFleet;
using namespace SpareScene;

// Decimal 100, which is how modeCommands prints it: "100" in an expected list is a sense of the
// parameters.
constexpr uint8_t kSenseParameters = 0x64;
// Decimal 99, the last entry in the expected list when a change goes through.
constexpr uint8_t kSetParameters = 0x63;
// Byte offset of the flags in the data sent with the set command. The tests read it with at(),
// which throws when the data is shorter than 126 bytes.
constexpr std::size_t kDriveConfigurationFlags = 125;

// RAID 0 drive 0 with spare 4 and RAID 5 drive 1 with spare 3, both on drives 0-2 of six, on a
// controller that supports predictive spare rebuild.
const std::string kRaid0AndRaid5 = fleetOf(logicalDrive(0, "[0, 1, 2]", 0, 0, 1, R"(, "spares": [4])") + ", " +
                                               logicalDrive(1, "[0, 1, 2]", 3, 4080, 1, R"(, "spares": [3])"),
                                           6, R"(, "raid": {"predictiveSpareRebuild": true})");

// The fleet's controller, discovered, supporting predictive spare rebuild in the mode given.
Core::DevicePtr controllerIn(const std::string &fleet, bool predictive)
{
    arrayWithDrives(fleet);
    const Core::DevicePtr controller = firstController();
    // The filter reads support from this private attribute: when it is removed or says false, the
    // operation is reported as not supported.
    setPrivateText(controller, ATTR_NAME_PREDICTIVE_SPARE_REBUILD_SUPPORTED,
                   ATTR_VALUE_PREDICTIVE_SPARE_REBUILD_SUPPORTED_TRUE);
    setPredictiveSpareRebuild(controller, predictive);
    // Drops the requests of the discovery, so that modeCommands lists just what the operation
    // under test sends.
    OstrelSim::clearRequestLog();
    return controller;
}

// The next sense of the controller parameters answers these drive configuration flags.
void parametersWithFlags(uint8_t flags)
{
    // Value-initialised, so every parameter other than the flags is answered as zero.
    _CONTROLLER_PARAMETERS parameters{};
    parameters.bDriveConfigurationFlags = flags;
    answerBmic("ctl0", kSenseParameters, parameters, 1);
}

Core::OperationReturn setMode(const Core::DevicePtr &controller, const char *mode)
{
    // A null mode performs the operation with no argument at all, which is not the same as a wrong
    // one: the first is reported as missing, the second as invalid.
    if (mode == nullptr)
        return perform(controller, new Operations::WriteSetSpareMode());
    return perform(controller, new Operations::WriteSetSpareMode(), {{ATTR_NAME_SPARE_MODE, mode}});
}

// "opcode" or "opcode:drive" of the controller-parameter and logical-drive configuration commands.
std::vector<std::string> modeCommands()
{
    // Keeps the order of the log, so a test can compare a whole sequence. Other opcodes are
    // dropped and do not disturb the comparison.
    std::vector<std::string> sent;
    for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog()) {
        if (entry.device != "ctl0" || entry.function != OstrelSim::Function::ControlObject ||
            entry.code != OSTREL_CONTROL_BMIC)
            continue;
        // Parameter commands concern the controller as a whole and are listed bare; configuration
        // commands are listed with the logical drive they address, taken from the request's index.
        if (entry.opcode == kSenseParameters || entry.opcode == kSetParameters)
            sent.push_back(std::to_string(entry.opcode));
        if (entry.opcode == kSenseConfiguration || entry.opcode == kSetConfiguration)
            sent.push_back(command(entry.opcode, entry.bmicIndex));
    }
    return sent;
}

// The switch changes RAID 0 drive 0 and leaves RAID 5 drive 1 alone, in both directions. The
// parameters are sensed, the spare is taken out of drive 0's configuration, and the parameters are
// set last, so that a refused configuration leaves the mode as it was.
TEST(SetSpareMode, EmptiesTheRaid0SparesBeforeTheParametersAndSetsOnlyItsBit)
{
    struct Case {
        const char *name;
        bool predictive;
        const char *mode;
        uint8_t sensedFlags;
        // The sensed flags with just bit 0x80 changed: 0x41 | 0x80 = 0xC1 when predictive rebuild
        // is turned on, 0x81 & 0x7F = 0x01 when it is turned off.
        uint8_t setFlags;
    };
    const Case cases[] = {
        {"to predictive spare rebuild, write cache and SMART bits kept", false,
         ATTR_VALUE_SPARE_MODE_PREDICTIVE_SPARE_REBUILD, 0x41, 0xC1},
        {"back to legacy with the write cache on", true, ATTR_VALUE_SPARE_MODE_LEGACY, 0x81, 0x01},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::DevicePtr controller = controllerIn(kRaid0AndRaid5, c.predictive);
        // Has to be in place before the operation runs, which starts from these flags and sends
        // them back with one bit changed.
        parametersWithFlags(c.sensedFlags);

        EXPECT_EQ(text(setMode(controller, c.mode), ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);

        // The comparison with the controller reads both drives first.
        EXPECT_EQ(modeCommands(),
                  (std::vector<std::string>{command(kSenseConfiguration, 0), command(kSenseConfiguration, 1), "100",
                                            command(kSenseConfiguration, 0), command(kSetConfiguration, 0), "99"}));
        EXPECT_EQ(lastDataOut("ctl0", kSetParameters).at(kDriveConfigurationFlags), c.setFlags);
        const std::vector<uint8_t> configuration = lastDataOut("ctl0", kSetConfiguration);
        // The highest byte read below is 114 + 16 - 1 = 129, so 130 bytes are needed. The
        // assertion ends the test before index 46 could run past a shorter buffer.
        ASSERT_GE(configuration.size(), 130u);
        EXPECT_EQ(bytesAt(configuration, 114, 16), std::vector<uint8_t>(16, 0)) << "no spare left";
        // 0x07 has bits 0, 1 and 2 set, matching data drives 0 to 2, which must survive the
        // removal of the spare.
        EXPECT_EQ(configuration[46], 0x07) << "the rest of the configuration as sensed";

        // The tree is built anew from the simulated controller, so the drive types and the mode
        // below show what the commands changed there.
        reenumerate();
        readEverything();
        EXPECT_EQ(driveType(4), ATTR_VALUE_DRIVE_TYPE_UNASSIGNED) << "the RAID 0 drive's spare is given up";
        EXPECT_EQ(driveType(3), ATTR_VALUE_DRIVE_TYPE_SPARE) << "the RAID 5 drive keeps its spare";
        // Each case leaves the mode it started in, so the expected value is the opposite of
        // c.predictive.
        EXPECT_EQ(privateText(firstController(), ATTR_NAME_PREDICTIVE_SPARE_REBUILD),
                  c.predictive ? ATTR_VALUE_PREDICTIVE_SPARE_REBUILD_DISABLED
                               : ATTR_VALUE_PREDICTIVE_SPARE_REBUILD_ENABLED);
    }
}

// A RAID 0 drive of 10,000 blocks whose configuration carries one cylinder (8,160 blocks) and no
// 64-bit size would be cut to 8,160 by writing its configuration back: the mode stays, nothing sent.
TEST(SetSpareMode, ARaid0DriveItsConfigurationWouldCutShortStopsTheChangeBeforeAnythingIsSent)
{
    // Everything else allows the change: support is planted and the controller starts in the other
    // mode. The size, 1 * 255 * 32 = 8,160 against 10,000 blocks, is what stops it.
    const Core::DevicePtr controller = controllerIn(
        fleetOf(R"({"number": 0, "blocks": 10000, "faultTolerance": 0, "drives": [0, 1, 2], "spares": [4],)"
                R"( "layout": {"stripeSize": 16, "heads": 255, "sectors": 32, "cylinders": 1}})",
                6, R"(, "raid": {"predictiveSpareRebuild": true})"),
        false);

    EXPECT_EQ(text(setMode(controller, ATTR_VALUE_SPARE_MODE_PREDICTIVE_SPARE_REBUILD), ATTR_NAME_STATUS),
              ATTR_VALUE_STATUS_FAILURE);

    // Not even a sense of a configuration or of the parameters goes out, so the refusal rests on
    // what the discovery had already read.
    EXPECT_EQ(modeCommands(), std::vector<std::string>{});
    reenumerate();
    readEverything();
    EXPECT_EQ(logicalDriveAttribute(0, ATTR_NAME_USEABLE_BLOCKS), "10000");
    EXPECT_EQ(driveType(4), ATTR_VALUE_DRIVE_TYPE_SPARE);
}

// With RAID 5 drives alone there is no spare to give up, so no configuration is read or written:
// one sense and one set of the parameters are the whole change.
TEST(SetSpareMode, WithoutRaid0DrivesOnlyTheParametersAreSensedAndSet)
{
    const Core::DevicePtr controller = controllerIn(fleetOf(raid5Drives(2)), false);
    EXPECT_EQ(text(setMode(controller, ATTR_VALUE_SPARE_MODE_PREDICTIVE_SPARE_REBUILD), ATTR_NAME_STATUS),
              ATTR_VALUE_STATUS_SUCCESS);
    EXPECT_EQ(modeCommands(), (std::vector<std::string>{"100", "99"}));
    // This test plants no flags of its own, so it masks out the mode bit and leaves the other bits
    // unjudged.
    EXPECT_EQ(lastDataOut("ctl0", kSetParameters).at(kDriveConfigurationFlags) & 0x80, 0x80);
}

// Two outcomes share the empty command list. Asking for the mode in force succeeds, while a
// missing or unknown mode fails with its own status and names the argument at fault.
TEST(SetSpareMode, SendsNothingForTheModeInForceOrAnArgumentItRefuses)
{
    struct Case {
        const char *name;
        bool predictive;
        const char *mode; // null: no argument
        const char *status;
        const char *argument;
    };
    const Case cases[] = {
        {"legacy in legacy mode", false, ATTR_VALUE_SPARE_MODE_LEGACY, ATTR_VALUE_STATUS_SUCCESS, "(absent)"},
        {"predictive in predictive mode", true, ATTR_VALUE_SPARE_MODE_PREDICTIVE_SPARE_REBUILD,
         ATTR_VALUE_STATUS_SUCCESS, "(absent)"},
        {"no mode", false, nullptr, ATTR_VALUE_STATUS_ARGUMENT_MISSING, ATTR_NAME_SPARE_MODE},
        {"an unknown mode", false, "ATTR_VALUE_SPARE_MODE_SOMETIMES", ATTR_VALUE_STATUS_ARGUMENT_INVALID,
         ATTR_NAME_SPARE_MODE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::DevicePtr controller = controllerIn(kRaid0AndRaid5, c.predictive);
        const Core::OperationReturn result = setMode(controller, c.mode);
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), c.status);
        EXPECT_EQ(text(result, ATTR_NAME_ARGUMENT_NAME), c.argument);
        EXPECT_TRUE(modeCommands().empty());
    }
}

// One opcode is made to fail, and the write must stop there: a failed sense of the parameters
// keeps the RAID 0 spare, and a refused configuration keeps the parameters from being set.
TEST(SetSpareMode, AFailedCommandLeavesTheParametersUnset)
{
    struct Case {
        const char *name;
        uint8_t failing;
        // The commands expected up to and including the one that fails.
        std::vector<std::string> commands;
    };
    const Case cases[] = {
        {"the parameters cannot be sensed",
         kSenseParameters,
         {command(kSenseConfiguration, 0), command(kSenseConfiguration, 1), "100"}},
        {"a RAID 0 configuration is refused",
         kSetConfiguration,
         {command(kSenseConfiguration, 0), command(kSenseConfiguration, 1), "100", command(kSenseConfiguration, 0),
          command(kSetConfiguration, 0)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::DevicePtr controller = controllerIn(kRaid0AndRaid5, false);
        // Set up after controllerIn, so that the discovery is done before the failure takes
        // effect.
        failBmic("ctl0", c.failing);
        const Core::OperationReturn result = setMode(controller, ATTR_VALUE_SPARE_MODE_PREDICTIVE_SPARE_REBUILD);
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILURE);
        // A refused configuration has the tree read again after the write's own requests: reads only.
        const std::vector<std::string> sent = modeCommands();
        // Ends the test before the iterator arithmetic below could pass the end of a shorter list.
        ASSERT_GE(sent.size(), c.commands.size());
        EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + c.commands.size()), c.commands);
        const std::string set = command(kSetConfiguration, 0);
        // Compares the part before the colon, so a set configuration counts whichever drive it
        // addresses. For an entry without a colon, find gives npos and substr returns the whole
        // opcode.
        for (auto later = sent.begin() + c.commands.size(); later != sent.end(); ++later)
            EXPECT_NE(later->substr(0, later->find(':')), set.substr(0, set.find(':'))) << *later;
    }
}

// Legacy is marked as the default in both modes; the current mark is what moves. In legacy mode
// both marks fall on the same value, the default first.
TEST(SetSpareMode, OffersLegacyAsTheDefaultAndTheModeInForceAsCurrent)
{
    struct Case {
        const char *name;
        bool predictive;
        std::string offered;
    };
    const std::string legacy = ATTR_VALUE_SPARE_MODE_LEGACY;
    const std::string predictive = ATTR_VALUE_SPARE_MODE_PREDICTIVE_SPARE_REBUILD;
    const Case cases[] = {
        {"legacy", false, "ATTR_NAME_SPARE_MODE: " + legacy + " (default) (current) " + predictive},
        {"predictive", true, "ATTR_NAME_SPARE_MODE: " + legacy + " (default) " + predictive + " (current)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::DevicePtr controller = controllerIn(kRaid0AndRaid5, c.predictive);
        EXPECT_EQ(offeredArguments(Operations::WriteSetSpareMode().GetCapability(controller)),
                  std::vector<std::string>{c.offered});
    }
}

TEST(SetSpareMode, TheFilterTellsTheFirstReasonInItsOrder)
{
    struct Case {
        const char *name;
        // Alters the freshly discovered tree before the filter looks at it; nothing is changed on
        // the simulated controller.
        std::function<void(const Core::DevicePtr &controller, Schema::Array &array)> change;
        bool predictive;
        const char *reason;
    };
    const auto none = [](const Core::DevicePtr &, Schema::Array &) {};
    // Tried in both modes: a spare standing in blocks the operation in predictive mode and has no
    // effect in legacy mode.
    const auto activeSpare = [](const Core::DevicePtr &, Schema::Array &array) {
        array.GetActiveSpares().SetBit(3, true);
    };
    const Case cases[] = {
        {"a configured controller that supports it", none, false, "available"},
        {"support not read",
         [](const Core::DevicePtr &controller, Schema::Array &) {
             // An attribute that is not there must give the same reason as one that says false,
             // which the next case checks.
             controller->RemovePrivateAttribute(ATTR_NAME_PREDICTIVE_SPARE_REBUILD_SUPPORTED);
         },
         false, ATTR_VALUE_UNAVAILABLE_REASON_NOT_SUPPORTED},
        {"not supported",
         [](const Core::DevicePtr &controller, Schema::Array &) {
             setPrivateText(controller, ATTR_NAME_PREDICTIVE_SPARE_REBUILD_SUPPORTED,
                            ATTR_VALUE_PREDICTIVE_SPARE_REBUILD_SUPPORTED_FALSE);
         },
         false, ATTR_VALUE_UNAVAILABLE_REASON_NOT_SUPPORTED},
        {"no logical drive counted",
         [](const Core::DevicePtr &controller, Schema::Array &) {
             set(controller, ATTR_NAME_LOGICAL_DRIVE_COUNT, "0");
         },
         false, ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_NOT_CONFIGURED},
        {"a spare standing in for a RAID 0 drive's array in predictive mode", activeSpare, true,
         ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_HAS_ACTIVE_SPARE},
        {"a spare standing in, legacy mode", activeSpare, false, "available"},
        {"a transforming array",
         [](const Core::DevicePtr &, Schema::Array &array) {
             set(array.GetSharedThis(), ATTR_NAME_IS_ARRAY_TRANSFORMING, ATTR_VALUE_IS_ARRAY_TRANSFORMING_TRUE);
         },
         false, ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_IS_TRANSFORMING},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::DevicePtr controller = controllerIn(kRaid0AndRaid5, c.predictive);
        // The list of devices is a temporary that lives until the end of this full expression, so
        // the array reference is good for the whole call of change. The cast to a reference throws
        // if the first device is not a Schema::Array.
        c.change(controller, dynamic_cast<Schema::Array &>(**devicesOfType(ATTR_VALUE_TYPE_ARRAY).begin()));
        EXPECT_EQ(reasonOf(Operations::WriteSetSpareMode().GetFilter()->Apply(controller)), c.reason);
    }
}

TEST(SetSpareMode, IsRegisteredOnArrayControllersOnly)
{
    std::vector<std::string> types;
    for (const Core::OperationRow &row : Core::writeOperationRows()) {
        // Each creator comes from newCreator and is deleted at the end of its round, whether or
        // not its operation matched.
        DeviceOperationCreatorBase *creator = row.newCreator();
        if (creator->Create()->GetName() == OPERATION_WRITE_SET_SPARE_MODE)
            types.push_back(row.typeName);
        delete creator;
    }
    // One entry is collected per matching row, so a second registration would fail the comparison
    // too, even on the same type.
    EXPECT_EQ(types, std::vector<std::string>{ATTR_VALUE_TYPE_ARRAY_CONTROLLER});
}

// Completed from its description, as the controller defaults complete it, the operation asks for
// the legacy mode.
TEST(SetSpareMode, CompletedFromItsDefaultsItReturnsToLegacyMode)
{
    // Starts in predictive mode, because asking for legacy in legacy mode sends nothing and would
    // leave no flags to look at.
    const Core::DevicePtr controller = controllerIn(kRaid0AndRaid5, true);
    parametersWithFlags(0x81);
    const Core::DeviceOperationPtr operation(new Operations::WriteSetSpareMode());
    // Supplies the mode; performed without it, the operation ends with the argument-missing
    // status. The flags go from 0x81 to 0x01, which shows that legacy was filled in.
    operation->CompleteArguments(controller);

    EXPECT_EQ(text(controller->Perform(operation), ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    EXPECT_EQ(lastDataOut("ctl0", kSetParameters).at(kDriveConfigurationFlags), 0x01);
}

TEST(SetSpareMode, TheControllerDefaultsSkipItOnAStorageSystem)
{
    Operations::RegisterWriteOperations();
    // Attached by name after the registration and before the discovery, so the storage system is
    // found with the attachment already made, and still must not have the operation.
    Core::attachOperation(ATTR_VALUE_TYPE_STORAGE_SYSTEM, OPERATION_WRITE_SET_SPARE_MODE);
    const Core::DevicePtr system = discoverStorageSystem(box1With(""));
    ASSERT_NE(system.get(), nullptr);
    // With support and predictive mode in place, a return to legacy would need parameter commands.
    // Their absence below therefore cannot be put down to the mode already being in force.
    setPrivateText(system, ATTR_NAME_PREDICTIVE_SPARE_REBUILD_SUPPORTED,
                   ATTR_VALUE_PREDICTIVE_SPARE_REBUILD_SUPPORTED_TRUE);
    setPredictiveSpareRebuild(system, true);

    EXPECT_FALSE(system->HasOperation(OPERATION_WRITE_SET_SPARE_MODE));
    EXPECT_EQ(text(Operations::ApplyControllerDefaults(system), ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    EXPECT_FALSE(sentTo("box0", kSenseParameters));
    EXPECT_FALSE(sentTo("box0", kSetParameters));
}

} // namespace
