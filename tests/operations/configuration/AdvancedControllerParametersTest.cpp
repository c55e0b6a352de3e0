/*
 * Checks which settings the advanced controller parameters write offers and which commands it
 * sends, against a simulated controller. Each test discovers a one-controller fleet, then either
 * compares the offered choices with the device's attributes or performs the write and reads the
 * simulator's request log. The log shows the path of a write: the parameters are sensed, edited
 * and sent back, then the delay goes in a command of its own, and either set is left out when no
 * argument calls for it. The simulator and the capability mask outlive a single step, so the log
 * is cleared before each write and the mask is put back after use.
 */
#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/support/DiscoveryScene.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/configuration/WriteManageAdvancedControllerParameters.h"
#include "operations/discovery/switches/CapabilityMask.h"

#include "commands/payloads/ControllerParameters.h"
#include "core/Vocabulary.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;
using namespace ConfigurationScene;
using Bytes = std::vector<uint8_t>;
using Arguments = std::vector<std::pair<const char *, std::string>>;

// The same opcodes arm the simulator's answers and failures and are looked for in its log.
constexpr uint8_t kSenseParameters = 0x64;
constexpr uint8_t kSetParameters = 0x63;
constexpr uint8_t kSetMNPDelay = 0x62;
// Taken from the structure itself, so the expected changes follow its layout. The queue depth is a
// two-byte field: its high byte is at kQueueDepth + 1.
constexpr std::size_t kFlags = offsetof(_CONTROLLER_PARAMETERS, bControllerConfigurationFlags);
constexpr std::size_t kQueueDepth = offsetof(_CONTROLLER_PARAMETERS, wQueueDepth);
constexpr std::size_t kElevator = offsetof(_CONTROLLER_PARAMETERS, bElevatorState);

// A controller that offers the online delay (its board is one that always does), with one
// configured logical drive, so discovery publishes the delay the controller reports.
const char kFleet[] = R"({"controllers": [{"name": "ctl0", "board": "YARVO_T",
    "pci": {"bus": 3, "device": 0, "function": 0}, "serialNumber": "SIMCTL001", "mnpDelay": 30,
    "physicalDrives": [{"number": 0}, {"number": 1}],
    "logicalDrives": [{"number": 0, "drives": [0, 1], "faultTolerance": 2}]}]})";

Core::DevicePtr discoverController()
{
    // The fleet has to be loaded before the enumeration that is to find it.
    attachDiscovery();
    loadFleet(kFleet);
    reenumerate();
    return firstController();
}

Core::OperationReturn manage(const Core::DevicePtr &controller, const Arguments &arguments)
{
    // Drops the requests of discovery and of earlier cases, so the opcodes a test compares are
    // those of this one write.
    OstrelSim::clearRequestLog();
    return perform(controller, new Operations::WriteManageAdvancedControllerParameters(), arguments);
}

Bytes lastDataOut(uint8_t opcode)
{
    // The qualification is needed: an unqualified call would find only the one-parameter function
    // being defined here, which hides the scene's.
    return ConfigurationScene::lastDataOut("ctl0", opcode);
}

// Controller parameters with every byte numbered and no secret, so an edit shows as the only bytes
// that differ; the flags byte reads 0x24 (inconsistency repair and one unnamed bit on).
Bytes sensedParameters()
{
    Bytes bytes(sizeof(_CONTROLLER_PARAMETERS));
    // Seven is odd, so no value repeats within 256 consecutive bytes, and a byte copied from a
    // wrong place nearby shows up. Values wrap: byte 36 is 253, byte 37 is 260 - 256 = 4.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    // Clears one unbroken span from the password to the end of the access ID, including whatever
    // lies between; this relies on the password coming first in the structure.
    for (std::size_t i = offsetof(_CONTROLLER_PARAMETERS, sIVRAPassword);
         i < offsetof(_CONTROLLER_PARAMETERS, sAccessID) + sizeof(_CONTROLLER_PARAMETERS::sAccessID); ++i)
        bytes[i] = 0;
    return bytes;
}

// Lists offset and new value, in rising offset order, for each byte that differs. Only the common
// length is compared, so a shorter or longer buffer goes unreported, as does a byte rewritten with
// the value it already had.
std::vector<std::pair<std::size_t, uint8_t>> changes(const Bytes &sensed, const Bytes &sent)
{
    std::vector<std::pair<std::size_t, uint8_t>> found;
    for (std::size_t i = 0; i < std::min(sensed.size(), sent.size()); ++i)
        if (sensed[i] != sent[i])
            found.emplace_back(i, sent[i]);
    return found;
}

std::vector<std::string> offered(const Core::DevicePtr &device)
{
    return offeredArguments(Operations::WriteManageAdvancedControllerParameters().GetCapability(device));
}

TEST(AdvancedControllerParameters, OffersWhatTheControllerReportsWithItsDefaults)
{
    const Core::DevicePtr controller = discoverController();
    // Takes away what discovery published, so the first comparison starts from a controller
    // without these attributes.
    for (const char *name : {ATTR_NAME_DEGRADED_PERFORMANCE_OPTIMIZATION, ATTR_NAME_ELEVATOR_SORT,
                             ATTR_NAME_INCONSISTENCY_REPAIR_POLICY, ATTR_NAME_QUEUE_DEPTH, ATTR_NAME_MNP_DELAY})
        set(controller, name, nullptr);
    setPrivateText(controller, ATTR_NAME_FIRMWARE_SUPPORTS_CONFIGURING_RAID1_WRITE_BUFFERING,
                   ATTR_VALUE_FIRMWARE_SUPPORTS_CONFIGURING_RAID1_WRITE_BUFFERING_FALSE);
    setPrivateText(controller, ATTR_NAME_FIRMWARE_SUPPORTS_INCONSISTENCY_EVENT_NOTIFICATION_CONTROL,
                   ATTR_VALUE_FIRMWARE_SUPPORTS_INCONSISTENCY_EVENT_NOTIFICATION_CONTROL_FALSE);
    // With no elevator attribute the sort counts as disabled, so the current value and the default
    // differ here.
    EXPECT_EQ(offered(controller),
              (std::vector<std::string>{"ATTR_NAME_ELEVATOR_SORT: ATTR_VALUE_ELEVATOR_SORT_ENABLED (default) "
                                        "ATTR_VALUE_ELEVATOR_SORT_DISABLED (current)"}))
        << "a controller that reports nothing still offers the elevator sort";

    set(controller, ATTR_NAME_DEGRADED_PERFORMANCE_OPTIMIZATION, ATTR_VALUE_DEGRADED_PERFORMANCE_OPTIMIZATION_ENABLED);
    set(controller, ATTR_NAME_ELEVATOR_SORT, ATTR_VALUE_ELEVATOR_SORT_ENABLED);
    set(controller, ATTR_NAME_INCONSISTENCY_REPAIR_POLICY, "ATTR_VALUE_INCONSISTENCY_REPAIR_POLICY_ENABLE");
    set(controller, ATTR_NAME_QUEUE_DEPTH, ATTR_VALUE_QUEUE_DEPTH_8);
    set(controller, ATTR_NAME_MNP_DELAY, "60");
    set(controller, ATTR_NAME_RAID1_WRITE_BUFFERING, ATTR_VALUE_RAID1_WRITE_BUFFERING_TRUE);
    // These two private texts decide whether the last two rows are offered at all; the RAID 1
    // attribute alone would not bring its row up.
    setPrivateText(controller, ATTR_NAME_FIRMWARE_SUPPORTS_CONFIGURING_RAID1_WRITE_BUFFERING,
                   ATTR_VALUE_FIRMWARE_SUPPORTS_CONFIGURING_RAID1_WRITE_BUFFERING_TRUE);
    setPrivateText(controller, ATTR_NAME_FIRMWARE_SUPPORTS_INCONSISTENCY_EVENT_NOTIFICATION_CONTROL,
                   ATTR_VALUE_FIRMWARE_SUPPORTS_INCONSISTENCY_EVENT_NOTIFICATION_CONTROL_TRUE);
    // The repair policy was set to a misspelt value, without the final D, so it matches no choice
    // and disabled is marked current. The event notification was never set and also falls back to
    // disabled. A delay of 60 equals the default, so both marks share one entry.
    const std::vector<std::string> full = {
        "ATTR_NAME_DEGRADED_PERFORMANCE_OPTIMIZATION: ATTR_VALUE_DEGRADED_PERFORMANCE_OPTIMIZATION_ENABLED (current) "
        "ATTR_VALUE_DEGRADED_PERFORMANCE_OPTIMIZATION_DISABLED (default)",
        "ATTR_NAME_ELEVATOR_SORT: ATTR_VALUE_ELEVATOR_SORT_ENABLED (default) (current) "
        "ATTR_VALUE_ELEVATOR_SORT_DISABLED",
        "ATTR_NAME_INCONSISTENCY_REPAIR_POLICY: ATTR_VALUE_INCONSISTENCY_REPAIR_POLICY_ENABLED "
        "ATTR_VALUE_INCONSISTENCY_REPAIR_POLICY_DISABLED (default) (current)",
        "ATTR_NAME_QUEUE_DEPTH: ATTR_VALUE_QUEUE_DEPTH_AUTOMATIC (default) ATTR_VALUE_QUEUE_DEPTH_32 "
        "ATTR_VALUE_QUEUE_DEPTH_16 ATTR_VALUE_QUEUE_DEPTH_8 (current) ATTR_VALUE_QUEUE_DEPTH_4 ATTR_VALUE_QUEUE_DEPTH_2",
        "ATTR_NAME_MNP_DELAY: 60 (default) (current)",
        "ATTR_NAME_RAID1_WRITE_BUFFERING: ATTR_VALUE_RAID1_WRITE_BUFFERING_TRUE (current) "
        "ATTR_VALUE_RAID1_WRITE_BUFFERING_FALSE (default)",
        "ATTR_NAME_SURFACE_ANALYSIS_INCONSISTENCY_EVENT_NOTIFICATION: "
        "ATTR_VALUE_SURFACE_ANALYSIS_INCONSISTENCY_EVENT_NOTIFICATION_TRUE "
        "ATTR_VALUE_SURFACE_ANALYSIS_INCONSISTENCY_EVENT_NOTIFICATION_FALSE (default) (current)",
    };
    EXPECT_EQ(offered(controller), full);

    set(controller, ATTR_NAME_MNP_DELAY, "30");
    std::vector<std::string> otherDelay = full;
    otherDelay[4] = "ATTR_NAME_MNP_DELAY: 30 (current) 60 (default)";
    otherDelay.resize(5);
    // The mask is static state that later tests would see. EXPECT_EQ carries on after a mismatch,
    // so the reset below is reached even when the comparison fails.
    CapabilityMask::Set(CapabilityMask::KORR, true);
    EXPECT_EQ(offered(controller), otherDelay) << "the delay in force first; the mask hides the last two";
    CapabilityMask::Set(CapabilityMask::KORR, false);
}

TEST(AdvancedControllerParameters, EditsOnlyTheNamedBytesOfTheSensedParameters)
{
    struct Case {
        const char *name;
        Arguments arguments;
        std::vector<std::pair<std::size_t, uint8_t>> changed; // empty: no set at all
    };
    // Flags start at 0x24. Degraded optimisation adds 0x08, giving 0x2C; repair off removes 0x04,
    // leaving 0x20; buffering and the event together add 0x50, giving 0x74. The elevator byte is
    // inverted: 1 means off. The queue depth is little-endian, so 8 is sent as 8, 0 and automatic
    // as 0xFFFF.
    const Case cases[] = {
        {"degraded optimisation on keeps the other flags",
         {{ATTR_NAME_DEGRADED_PERFORMANCE_OPTIMIZATION, ATTR_VALUE_DEGRADED_PERFORMANCE_OPTIMIZATION_ENABLED}},
         {{kFlags, 0x2C}}},
        {"inconsistency repair misspelt switches it off",
         {{ATTR_NAME_INCONSISTENCY_REPAIR_POLICY, "ATTR_VALUE_INCONSISTENCY_REPAIR_POLICY_ENABLE"}},
         {{kFlags, 0x20}}},
        {"RAID 1 buffering and the inconsistency event on",
         {{ATTR_NAME_RAID1_WRITE_BUFFERING, ATTR_VALUE_RAID1_WRITE_BUFFERING_TRUE},
          {ATTR_NAME_SURFACE_ANALYSIS_INCONSISTENCY_EVENT_NOTIFICATION,
           ATTR_VALUE_SURFACE_ANALYSIS_INCONSISTENCY_EVENT_NOTIFICATION_TRUE}},
         {{kFlags, 0x74}}},
        {"elevator sort off", {{ATTR_NAME_ELEVATOR_SORT, ATTR_VALUE_ELEVATOR_SORT_DISABLED}}, {{kElevator, 1}}},
        {"queue depth 8",
         {{ATTR_NAME_QUEUE_DEPTH, ATTR_VALUE_QUEUE_DEPTH_8}},
         {{kQueueDepth, 8}, {kQueueDepth + 1, 0}}},
        {"a queue depth of no row is automatic",
         {{ATTR_NAME_QUEUE_DEPTH, "ATTR_VALUE_QUEUE_DEPTH_64"}},
         {{kQueueDepth, 0xFF}, {kQueueDepth + 1, 0xFF}}},
    };
    const Core::DevicePtr controller = discoverController();
    const Bytes sensed = sensedParameters();
    // Armed once for all cases: each sense returns these same bytes, whatever an earlier case set,
    // so the expected changes do not build up from case to case.
    answerBmic("ctl0", kSenseParameters, static_cast<const void *>(sensed.data()), sensed.size());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::OperationReturn result = manage(controller, c.arguments);
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        EXPECT_EQ(bmicOpcodesTo("ctl0"), (std::vector<uint8_t>{kSenseParameters, kSetParameters}));
        EXPECT_EQ(changes(sensed, lastDataOut(kSetParameters)), c.changed);
    }

    const Core::OperationReturn bare = manage(controller, {});
    EXPECT_EQ(text(bare, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    EXPECT_EQ(bmicOpcodesTo("ctl0"), std::vector<uint8_t>{kSenseParameters}) << "no argument: a sense only";
}

TEST(AdvancedControllerParameters, AFailedCommandEndsTheRequest)
{
    struct Case {
        const char *name;
        uint8_t failing;
        std::vector<uint8_t> sent;
    };
    // The expected list ends with the failing opcode, which is itself logged. The delay goes last,
    // so when it fails the parameters set has already been sent.
    const Case cases[] = {
        {"sense", kSenseParameters, {kSenseParameters}},
        {"parameters set", kSetParameters, {kSenseParameters, kSetParameters}},
        {"delay set", kSetMNPDelay, {kSenseParameters, kSetParameters, kSetMNPDelay}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Discovered anew for each case, since the later cases need the commands that failed
        // earlier to succeed again.
        const Core::DevicePtr controller = discoverController();
        failBmic("ctl0", c.failing);
        // Both kinds of argument are given, so without a failure all three commands would be sent.
        const Core::OperationReturn result = manage(
            controller, {{ATTR_NAME_ELEVATOR_SORT, ATTR_VALUE_ELEVATOR_SORT_ENABLED}, {ATTR_NAME_MNP_DELAY, "45"}});
        EXPECT_NE(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        EXPECT_NE(text(result, ATTR_NAME_SCSI_SENSE_KEY), "(absent)");
        EXPECT_EQ(bmicOpcodesTo("ctl0"), c.sent);
    }
}

TEST(AdvancedControllerParameters, KeepsTheDelayWithinZeroTo1440)
{
    struct Case {
        const char *text;
        uint16_t sent;
    };
    // The number is narrowed to 16 bits before it is capped: -1 becomes 65535 and is cut to 1440,
    // while 65581 is 65536 + 45 and ends up as 45. Text that is no number gives 0.
    const Case cases[] = {
        {"0", 0}, {"45", 45}, {"1440", 1440}, {"1441", 1440}, {"2000", 1440}, {"-1", 1440}, {"65581", 45}, {"soon", 0},
    };
    const Core::DevicePtr controller = discoverController();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const Core::OperationReturn result = manage(controller, {{ATTR_NAME_MNP_DELAY, c.text}});
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        EXPECT_EQ(bmicOpcodesTo("ctl0"), (std::vector<uint8_t>{kSenseParameters, kSetMNPDelay}))
            << "the delay alone leaves the parameters unset";
        const Bytes sent = lastDataOut(kSetMNPDelay);
        // An assertion rather than an expectation, because the next line indexes the buffer; a
        // wrong size ends the whole test.
        ASSERT_EQ(sent.size(), 512u);
        // The delay is little-endian in the first two bytes: 1440 is 0x05A0, sent as 0xA0, 0x05.
        // The shift binds tighter than the or.
        EXPECT_EQ(sent[0] | sent[1] << 8, c.sent);
    }
}

TEST(AdvancedControllerParameters, TheNextDiscoveryShowsTheWrittenSettings)
{
    // No sense answer is armed here, so the second discovery reads what the simulated controller
    // kept from the write.
    const Core::DevicePtr controller = discoverController();
    EXPECT_EQ(text(*controller, ATTR_NAME_MNP_DELAY), "30");
    const Core::OperationReturn result =
        manage(controller, {{ATTR_NAME_MNP_DELAY, "45"},
                            {ATTR_NAME_QUEUE_DEPTH, ATTR_VALUE_QUEUE_DEPTH_16},
                            {ATTR_NAME_ELEVATOR_SORT, ATTR_VALUE_ELEVATOR_SORT_DISABLED}});
    EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    EXPECT_EQ(text(*controller, ATTR_NAME_MNP_DELAY), "30") << "attributes wait for the next discovery";
    reenumerate();
    // Fetched again, because the device held above belongs to the earlier discovery.
    const Core::DevicePtr again = firstController();
    EXPECT_EQ(text(*again, ATTR_NAME_MNP_DELAY), "45");
    EXPECT_EQ(text(*again, ATTR_NAME_QUEUE_DEPTH), ATTR_VALUE_QUEUE_DEPTH_16);
    EXPECT_EQ(text(*again, ATTR_NAME_ELEVATOR_SORT), ATTR_VALUE_ELEVATOR_SORT_DISABLED);
}

} // namespace
