/*
 * Performs the controller information read against a simulated controller and checks the
 * attributes it publishes and the BMIC opcodes that reach the simulator. Most tests load a fleet,
 * script replies and call readTheController, which enumerates once and then repeats the read with
 * an empty request log. Replies scripted before that call serve the enumeration's read as well,
 * while whatever the callback sets up affects the repeated read alone. The fleet, the request log,
 * the capability mask and the rescan switch are shared state outside the tests. The last two tests
 * check what the enumeration's own read published.
 */
#include "tests/support/DiscoveryScene.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/discovery/ReadArrayControllerInfo.h"
#include "operations/discovery/boards/BoardIds.h"
#include "operations/discovery/switches/BusRescanSwitch.h"
#include "operations/discovery/switches/CapabilityMask.h"

#include "commands/payloads/CacheConfigStatus.h"
#include "commands/payloads/ControllerParameters.h"
#include "commands/payloads/LogicalDriveConfig.h"
#include "commands/payloads/SenseExpansionAbility.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;

// Stands for a missing attribute, so that a missing one and an empty one compare as different.
const char absent[] = "(absent)";

// Looks at public attributes only; private ones are read through privateText.
std::string text(const Core::DevicePtr &device, const char *name)
{
    return device->HasAttribute(name) ? attribute(device, name) : absent;
}

// Reenumerates the fleet, then performs the read once more on its one controller with a clean
// request log (and what the test prepares for that read alone), and gives that read's result.
void readTheController(
    Core::DevicePtr &controller, Core::OperationReturn &result, const std::function<void()> &beforeTheRead = [] {})
{
    reenumerate();
    const Core::DeviceList controllers = devicesOfType(ATTR_VALUE_TYPE_ARRAY_CONTROLLER);
    // A fatal assertion only leaves this function, which is why the results travel through
    // reference parameters and the callers wrap the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(controllers.size(), 1u);
    // Assigned before the callback runs, because some callbacks change this very controller
    // through the caller's variable.
    controller = *controllers.begin();
    // Without this the commands of the enumeration would count as commands of the read, and the
    // checks for commands that were not sent would fail.
    OstrelSim::clearRequestLog();
    beforeTheRead();
    result = controller->Perform(controller->GetOperation(OPERATION_READ_ARRAY_CONTROLLER_INFO));
}

// A fleet description here, not a board id. It has no logical drives, so a read of it sends no
// 0x50. The multipath, zoning and serial number values are the ones the first test expects back.
const char *const kolvish = R"({"controllers": [{"name": "ctl0", "board": "KOLVISH", "multiPath": true,
    "zoning": true, "serialNumber": "A", "pci": {"bus": 3, "device": 0, "function": 0}}]})";

TEST(ReadArrayControllerInfo, AHealthyControllerIsOkWithItsFamilyAndFlags)
{
    loadFleet(kolvish);
    attachDiscovery();
    Core::DevicePtr controller;
    Core::OperationReturn result;
    ASSERT_NO_FATAL_FAILURE(readTheController(controller, result));

    EXPECT_STREQ(result.GetAttribute(ATTR_NAME_STATUS).c_str(), ATTR_VALUE_STATUS_SUCCESS);
    EXPECT_EQ(text(controller, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_OK);
    // A healthy controller has no state attribute at all, rather than one with a neutral value.
    EXPECT_EQ(text(controller, ATTR_NAME_CONTROLLER_STATE), absent);
    EXPECT_EQ(privateText(controller, ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY),
              ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_VANDREL);
    EXPECT_EQ(privateText(controller, ATTR_NAME_MULTI_PATH_SUPPORTED), ATTR_VALUE_MULTI_PATH_SUPPORTED_TRUE);
    EXPECT_EQ(text(controller, ATTR_NAME_ZONING_ENABLED), ATTR_VALUE_ZONING_ENABLED_TRUE);
    EXPECT_EQ(text(controller, ATTR_NAME_CONTROLLER_SERIAL_NUMBER), "A");
    for (uint8_t opcode : {0x11, 0x66, 0xC1, 0x64, 0x70, 0x72})
        EXPECT_TRUE(sentTo("ctl0", opcode)) << int(opcode);
    EXPECT_FALSE(sentTo("ctl0", 0x82));
}

TEST(ReadArrayControllerInfo, SendsItsCommandsInTheirOrder)
{
    loadFleet(kolvish);
    attachDiscovery();
    Core::DevicePtr controller;
    Core::OperationReturn result;
    ASSERT_NO_FATAL_FAILURE(readTheController(controller, result));
    // Comparing whole vectors also catches a command that is sent twice or one that is added.
    EXPECT_EQ(bmicOpcodesTo("ctl0"), (std::vector<uint8_t>{0x11, 0x66, 0xC1, 0x64, 0x70, 0x72}));
}

TEST(ReadArrayControllerInfo, AFailedCommandSkipsEveryLaterOneAndLeavesACommunicationError)
{
    // Each row's notSent is the rest of the normal sequence after the failing opcode: when 0xC1
    // fails, 0x64, 0x70 and 0x72 must not follow.
    struct Case {
        uint8_t failing;
        std::vector<uint8_t> notSent;
    };
    const Case cases[] = {
        {0x11, {0x66, 0xC1, 0x64, 0x70, 0x72}},
        {0x66, {0xC1, 0x64, 0x70, 0x72}},
        {0xC1, {0x64, 0x70, 0x72}},
        {0x64, {0x70, 0x72}},
        {0x70, {0x72}},
        {0x72, {}},
    };
    attachDiscovery();
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.failing));
        // Every case needs a fleet without the previous case's failure: were 0x11 still failing in
        // the second case, 0x66 would never be sent.
        loadFleet(kolvish);
        Core::DevicePtr controller;
        Core::OperationReturn result;
        // The failure is scripted in the callback so that the enumeration still finds a healthy
        // controller and only the read under test meets the error.
        ASSERT_NO_FATAL_FAILURE(readTheController(controller, result, [&] {
            failBmic("ctl0", c.failing, {5, 0x24, 0x01});
        }));

        EXPECT_STREQ(result.GetAttribute(ATTR_NAME_STATUS).c_str(), ATTR_VALUE_STATUS_FAILURE);
        EXPECT_STREQ(result.GetAttribute(ATTR_NAME_SCSI_SENSE_KEY).c_str(), "5");
        // The sense data is published in decimal, so the scripted 0x24 reads as 36.
        EXPECT_STREQ(result.GetAttribute(ATTR_NAME_SCSI_ASC).c_str(), "36");
        EXPECT_EQ(text(controller, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_NOT_OK);
        EXPECT_EQ(text(controller, ATTR_NAME_CONTROLLER_STATE),
                  ATTR_VALUE_CONTROLLER_STATE_CONTROLLER_COMMUNICATION_ERROR);
        // Shows that the read got as far as the failing command; otherwise the absence of the
        // later ones would prove nothing.
        EXPECT_TRUE(sentTo("ctl0", c.failing));
        for (uint8_t later : c.notSent)
            EXPECT_FALSE(sentTo("ctl0", later)) << int(later);
    }
}

TEST(ReadArrayControllerInfo, ReportsTheStateThatAppliesLast)
{
    // The state is what the controller should report at the end of the read, with "(absent)" for
    // none. The operation itself succeeds in each of these cases.
    struct Case {
        const char *name;
        const char *board;
        const char *firmware;
        std::function<void()> prepare;
        std::string state;
        bool groupsRead;
    };
    // This reply and the next are captured by reference in the cases below, so they have to live
    // until the loop has finished.
    _IDENTIFY_CONTROLLER cachelessMode = identifyReply("2.50");
    // This one flag bit, on top of an otherwise ordinary identify reply, is what selects the
    // unsupported mode state.
    cachelessMode.dwEvenMoreControllerFlags = 0x100;
    _CACHE_CONFIG_STATUS readError{};
    // The flag together with a nonzero disable code describes a cache that could not be read. That
    // is a finding to report, unlike a failed 0xC1 command, which would end the read.
    readError.dwCacheFlags = 0x04;
    readError.wCacheDisableCode = 17;
    // The firmware rows show that the revision is not compared as a loose number: "2.04" on the
    // listed board asks for an upgrade, while "2.4 " on the same board leaves no state.
    const Case cases[] = {
        {"firmware 2.04 of a listed controller", "QUORREL", "2.04", [] {},
         ATTR_VALUE_CONTROLLER_STATE_VANDREL_204_FIRMWARE_NEEDS_UPGRADE, true},
        {"only exactly 2.04", "QUORREL", "2.4 ", [] {}, absent, true},
        {"the cacheless mode", "KOLVISH", "2.50", [&] { answerBmic("ctl0", 0x11, cachelessMode); },
         ATTR_VALUE_CONTROLLER_STATE_UNSUPPORTED_QVN_MODE, true},
        {"a cache read error, and the read goes on", "KOLVISH", "2.50", [&] { answerBmic("ctl0", 0xC1, readError); },
         ATTR_VALUE_CONTROLLER_STATE_CACHE_PROBLEM, true},
    };
    attachDiscovery();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loadFleet(std::string(R"({"controllers": [{"name": "ctl0", "board": ")") + c.board +
                  R"(", "firmwareRevision": ")" + c.firmware +
                  R"(", "pci": {"bus": 3, "device": 0, "function": 0}}]})");
        // Runs after the load, so that the reply belongs to the new fleet, and before the
        // enumeration, so that both reads see the same controller.
        c.prepare();
        Core::DevicePtr controller;
        Core::OperationReturn result;
        ASSERT_NO_FATAL_FAILURE(readTheController(controller, result));

        EXPECT_STREQ(result.GetAttribute(ATTR_NAME_STATUS).c_str(), ATTR_VALUE_STATUS_SUCCESS);
        EXPECT_EQ(text(controller, ATTR_NAME_CONTROLLER_STATE), c.state);
        // The device status follows from the state: with any state it is not OK, even though the
        // operation returned success.
        EXPECT_EQ(text(controller, ATTR_NAME_STATUS),
                  c.state == absent ? ATTR_VALUE_STATUS_OK : ATTR_VALUE_STATUS_NOT_OK);
        // 0x72 is the last command of the normal sequence, so seeing it shows that the state did
        // not cut the read short.
        EXPECT_EQ(sentTo("ctl0", 0x72), c.groupsRead);
    }
}

TEST(ReadArrayControllerInfo, AGenericControllerIsNotRecognizedAndNotAsked)
{
    // The id is composed from a vendor id and a number instead of a board name, to get a
    // controller that the read does not recognize.
    const std::string unknownBoard = std::to_string(Boards::boardId(Boards::kServerLineVendorId, 0x41));
    loadFleet(R"({"controllers": [{"name": "ctl0", "boardId": )" + unknownBoard +
              R"(, "pci": {"bus": 3, "device": 0, "function": 0}}]})");
    // Has to be on before the enumeration inside readTheController, because the fleet's only
    // controller is a generic one.
    CapabilityMask::Set(CapabilityMask::GENERIC_CONTROLLER, true);
    attachDiscovery();
    Core::DevicePtr controller;
    Core::OperationReturn result;
    ASSERT_NO_FATAL_FAILURE(readTheController(controller, result));

    // Not recognizing the controller is an answer and not an error: the read succeeds and reports
    // the state without sending a single BMIC command.
    EXPECT_STREQ(result.GetAttribute(ATTR_NAME_STATUS).c_str(), ATTR_VALUE_STATUS_SUCCESS);
    EXPECT_EQ(text(controller, ATTR_NAME_CONTROLLER_STATE), ATTR_VALUE_CONTROLLER_STATE_CONTROLLER_NOT_RECOGNIZED);
    EXPECT_EQ(privateText(controller, ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY),
              ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_UNKNOWN);
    EXPECT_TRUE(bmicOpcodesTo("ctl0").empty());
}

TEST(ReadArrayControllerInfo, TheFamilyAndTheLocationChooseTheCommands)
{
    // The callback changes the name or the location after discovery, so the enumeration sees an
    // ordinary controller and only the repeated read takes the other path.
    struct Case {
        const char *name;
        const char *board;
        const char *controllerName; // replaces the discovered one; null keeps it
        bool located;
        std::string family;
        std::vector<uint8_t> sent;
    };
    // Compared with the full sequence of six, the first row loses only 0x72, while the row without
    // a location loses 0x64, 0x70 and 0x72. The renamed controller keeps all six, so a missing
    // family does not shorten the read.
    const Case cases[] = {
        {"a Qev Movrick controller is not asked for its MNP status",
         "MORVANE",
         nullptr,
         true,
         ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_QEV_MOVRICK,
         {0x11, 0x66, 0xC1, 0x64, 0x70}},
        {"a name without a family is read in full",
         "KOLVISH",
         ATTR_VALUE_CONTROLLER_NAME_CORVEL_LSI,
         true,
         "",
         {0x11, 0x66, 0xC1, 0x64, 0x70, 0x72}},
        {"without a location neither the local nor the remote groups",
         "KOLVISH",
         nullptr,
         false,
         ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_VANDREL,
         {0x11, 0x66, 0xC1}},
    };
    attachDiscovery();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loadFleet(std::string(R"({"controllers": [{"name": "ctl0", "board": ")") + c.board +
                  R"(", "pci": {"bus": 3, "device": 0, "function": 0}}]})");
        Core::DevicePtr controller;
        Core::OperationReturn result;
        // The controller is captured by reference and is still null at this point;
        // readTheController fills it in before it calls back.
        ASSERT_NO_FATAL_FAILURE(readTheController(controller, result, [&] {
            if (c.controllerName != nullptr)
                Core::AttributePublisher::Publish(*controller,
                                                  Core::Attribute(ATTR_NAME_CONTROLLER_NAME, c.controllerName));
            if (!c.located)
                Core::AttributePublisher::Unpublish(*controller, ATTR_NAME_LOCATION);
        }));

        EXPECT_STREQ(result.GetAttribute(ATTR_NAME_STATUS).c_str(), ATTR_VALUE_STATUS_SUCCESS);
        // The enumeration's read already published a family under the discovered name. An empty
        // one for the renamed controller shows that the repeated read does not leave the old value
        // standing.
        EXPECT_EQ(privateText(controller, ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY), c.family);
        EXPECT_EQ(bmicOpcodesTo("ctl0"), c.sent);
    }
}

TEST(ReadArrayControllerInfo, ALogicalDriveOfANewerConfigurationModuleStopsTheGroups)
{
    attachDiscovery();
    // The same configuration is read with the alignment capability off and on, and only the
    // capability decides whether the newer module version is accepted.
    for (bool alignment : {false, true}) {
        SCOPED_TRACE(alignment ? "alignment on" : "alignment off");
        // The logical drive is needed to make the read ask for a configuration with 0x50.
        loadFleet(
            R"({"controllers": [{"name": "ctl0", "board": "KOLVISH", "pci": {"bus": 3, "device": 0, "function": 0},
            "physicalDrives": [{"number": 0}], "logicalDrives": [{"number": 0, "drives": [0]}]}]})");
        _LOGICAL_DRIVE_CONFIG configuration{};
        configuration.wAssignedDrives = 1;
        // Version 11 is too new for the read while the alignment capability is off, and accepted
        // while it is on.
        configuration.bConfigModMajorVer = 11;
        answerBmic("ctl0", 0x50, configuration);
        CapabilityMask::Set(CapabilityMask::LD_ALIGNMENT, alignment);
        Core::DevicePtr controller;
        Core::OperationReturn result;
        ASSERT_NO_FATAL_FAILURE(readTheController(controller, result));

        EXPECT_TRUE(sentTo("ctl0", 0x50));
        // 0x50 goes out in both runs, but with the capability off the read stops before 0x66, the
        // first of the commands that follow.
        EXPECT_EQ(sentTo("ctl0", 0x66), alignment);
        EXPECT_EQ(text(controller, ATTR_NAME_CONTROLLER_STATE),
                  alignment ? absent : ATTR_VALUE_CONTROLLER_STATE_NEED_UPDATED_STORAGEMOD_VERSION);
        // The disabled configuration status stays OK in both runs; the version problem shows in
        // the controller state alone.
        EXPECT_EQ(text(controller, ATTR_NAME_CONTROLLER_DISABLED_CONFIG_STATUS),
                  ATTR_VALUE_CONTROLLER_DISABLED_CONFIG_STATUS_OK);
    }
}

TEST(ReadArrayControllerInfo, TheHbaModeQueryFailsWithoutFailingTheRead)
{
    // The flags go into the controller parameters reply, and either bit 2 or bit 3 turns the mode
    // on: 0x04 and 0x08 each give true, while 0x03 sets only bits 0 and 1 and gives false.
    struct Case {
        const char *name;
        uint8_t nvramFlags;
        bool queryFails;
        std::string enabled;
    };
    const Case cases[] = {
        {"NVRAM bit 2", 0x04, false, ATTR_VALUE_HBA_MODE_ENABLED_TRUE},
        {"NVRAM bit 3", 0x08, false, ATTR_VALUE_HBA_MODE_ENABLED_TRUE},
        {"neither bit", 0x03, false, ATTR_VALUE_HBA_MODE_ENABLED_FALSE},
        {"a failed query keeps the earlier answer", 0x04, true, ATTR_VALUE_HBA_MODE_ENABLED_TRUE},
    };
    attachDiscovery();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loadFleet(kolvish);
        _IDENTIFY_CONTROLLER identify = identifyReply("2.50");
        // Bit 25 announces that the controller supports the mode. It also makes the read send an
        // extra 0x64 right after 0x11.
        identify.dwYetMoreControllerFlags = 1U << 25;
        answerBmic("ctl0", 0x11, identify);
        _CONTROLLER_PARAMETERS parameters{};
        parameters.bNVRAMFlags = c.nvramFlags;
        answerBmic("ctl0", 0x64, parameters);
        Core::DevicePtr controller;
        Core::OperationReturn result;
        // The reenumeration's own read has published the answer once already.
        ASSERT_NO_FATAL_FAILURE(readTheController(controller, result, [&] {
            // The count of 1 limits the failure to the first 0x64, which is the mode query. The
            // second 0x64 belongs to the normal sequence, and its failure would fail the whole
            // read.
            if (c.queryFails)
                failBmic("ctl0", 0x64, {5, 0x24, 0}, 1);
        }));

        EXPECT_STREQ(result.GetAttribute(ATTR_NAME_STATUS).c_str(), ATTR_VALUE_STATUS_SUCCESS);
        EXPECT_EQ(text(controller, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_OK);
        EXPECT_EQ(text(controller, ATTR_NAME_HBA_MODE_SUPPORTED), ATTR_VALUE_HBA_MODE_SUPPORTED_TRUE);
        // In the failing case the value can only come from the enumeration's read, so this shows
        // that a failed query does not withdraw it.
        EXPECT_EQ(text(controller, ATTR_NAME_HBA_MODE_ENABLED), c.enabled);
        // 0x64 appears twice: once for the mode query and once in its usual place after 0xC1.
        EXPECT_EQ(bmicOpcodesTo("ctl0"), (std::vector<uint8_t>{0x11, 0x64, 0x66, 0xC1, 0x64, 0x70, 0x72}));
    }
}

TEST(ReadArrayControllerInfo, TransformationMemoryComesFromTheExpansionAbilityWhereTheControllerHasIt)
{
    // Here asked tells whether 0x59 is sent at all. A size of 0 can mean that the query failed or
    // that it was never made, so the two are checked separately.
    struct Case {
        const char *name;
        const char *board;
        bool expansionFails;
        bool asked;
        std::string transformation;
    };
    const Case cases[] = {
        {"a listed controller without batteries", "DRAVITH", false, true, "40000"},
        {"its expansion query fails", "DRAVITH", true, true, "0"},
        {"another controller without batteries", "KOLVISH", false, false, "0"},
    };
    attachDiscovery();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loadFleet(std::string(R"({"controllers": [{"name": "ctl0", "board": ")") + c.board +
                  R"(", "pci": {"bus": 3, "device": 0, "function": 0}}]})");
        // All three cases get the same cache reply, so only the board and the outcome of the
        // expansion query make the difference.
        _CACHE_CONFIG_STATUS cache{};
        cache.dwCacheFlags = 0x01;
        cache.bBoardPresent = 1;
        cache.wTotalMemorySize = 512;
        answerBmic("ctl0", 0xC1, cache);
        _SENSE_EXPANSION_ABILITY expansion{};
        // The published size is twice this number: 20000 becomes "40000".
        expansion.dwExpansionMemorySize = 20000;
        answerBmic("ctl0", 0x59, expansion);
        // Scripted after the answer to the same opcode and expected to win over it. It is in place
        // before the enumeration, so no earlier read can have left 40000 behind.
        if (c.expansionFails)
            failBmic("ctl0", 0x59);
        Core::DevicePtr controller;
        Core::OperationReturn result;
        ASSERT_NO_FATAL_FAILURE(readTheController(controller, result));

        EXPECT_STREQ(result.GetAttribute(ATTR_NAME_STATUS).c_str(), ATTR_VALUE_STATUS_SUCCESS);
        // A failed expansion query costs only the size; neither the operation nor the controller's
        // status suffers.
        EXPECT_EQ(text(controller, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_OK);
        EXPECT_EQ(sentTo("ctl0", 0x59), c.asked);
        EXPECT_EQ(text(controller, ATTR_NAME_TRANSFORMATION_CACHE_SIZE), c.transformation);
    }
}

TEST(ReadArrayControllerInfo, RescansTheControllerFirstWhileTheSwitchIsOn)
{
    loadFleet(kolvish);
    attachDiscovery();
    // One loaded fleet serves both runs, so the switch is the only thing that changes between
    // them.
    for (bool rescan : {true, false}) {
        SCOPED_TRACE(rescan);
        Operations::SetBusRescanEnabled(rescan);
        Core::DevicePtr controller;
        Core::OperationReturn result;
        ASSERT_NO_FATAL_FAILURE(readTheController(controller, result));
        const std::vector<OstrelSim::LogEntry> log = OstrelSim::requestLog();
        // The log was cleared just before the read, so its first entry is the read's first
        // request. Looking only there checks that the rescan comes before every other command. The
        // empty check protects front().
        const bool rescanned =
            !log.empty() && log.front().function == OstrelSim::Function::SetObjectInfo && log.front().code == 0x6001;
        EXPECT_EQ(rescanned, rescan);
    }
}

TEST(ReadArrayControllerInfo, KeepsTheLargestSafeStripeInSixtyFourBits)
{
    loadFleet(kolvish);
    _IDENTIFY_CONTROLLER identify = identifyReply("2.50");
    // 2097152 MB are 2^21 times 2048 sectors of 512 bytes, which makes 2^32 or 4294967296. That is
    // one more than 32 bits can hold, so a product computed in 32 bits would wrap to 0.
    identify.dwMaximumSafeFullStripeSizeMB = 2097152;
    answerBmic("ctl0", 0x11, identify);
    attachDiscovery();
    Core::DevicePtr controller;
    Core::OperationReturn result;
    ASSERT_NO_FATAL_FAILURE(readTheController(controller, result));
    EXPECT_EQ(controller->GetPrivateAttribute(ATTR_NAME_MAX_SAFE_FULL_STRIPE_SIZE).as<unsigned long long>(),
              4294967296ULL);
}

// Only a controller that is not present loses the operation. After a communication error it stays
// available, so the read can be tried again.
TEST(ReadArrayControllerInfo, IsNotOfferedForAControllerThatIsGone)
{
    loadFleet(kolvish);
    attachDiscovery();
    reenumerate();
    const Core::DevicePtr controller = *devicesOfType(ATTR_VALUE_TYPE_ARRAY_CONTROLLER).begin();
    Operations::ReadArrayControllerInfo read;
    for (const char *state : {ATTR_VALUE_CONTROLLER_STATE_CONTROLLER_NOT_PRESENT,
                              ATTR_VALUE_CONTROLLER_STATE_CONTROLLER_COMMUNICATION_ERROR}) {
        SCOPED_TRACE(state);
        Core::AttributePublisher::Publish(*controller, Core::Attribute(ATTR_NAME_CONTROLLER_STATE, state));
        // Only the filter is applied. Performing the read could change the state that the test has
        // just published.
        const Core::FilterReturn answer = read.GetFilter()->Apply(controller);
        // Converted to a string so that the contents are compared and not the two pointers.
        const bool gone = std::string(state) == ATTR_VALUE_CONTROLLER_STATE_CONTROLLER_NOT_PRESENT;
        EXPECT_EQ(answer.IsAvailable(), !gone);
        EXPECT_STREQ(answer.GetAttribute(ATTR_NAME_UNAVAILABLE_REASON).c_str(),
                     gone ? ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE : "");
    }
}

} // namespace

// Each RAID feature of a fleet's controller reaches the read through IDENTIFY CONTROLLER (and the
// enabled predictive spare rebuild through the controller parameters), and only that one.
TEST(ReadArrayControllerInfo, ReadsTheRaidFeaturesTheFleetAnnounces)
{
    // The key is the feature's name in the fleet description. The flag isPublic says whether the
    // attribute is looked up among the public or the private ones, and on and off are the exact
    // values expected.
    struct Case {
        const char *key;
        const char *name;
        bool isPublic;
        const char *on;
        const char *off;
    };
    const Case cases[] = {
        {"ufq", ATTR_NAME_UFQ_SUPPORTED, false, ATTR_VALUE_UFQ_SUPPORTED_TRUE, ATTR_VALUE_UFQ_SUPPORTED_FALSE},
        {"mpg", ATTR_NAME_MPG_SUPPORTED, false, ATTR_VALUE_MPG_SUPPORTED_TRUE, ATTR_VALUE_MPG_SUPPORTED_FALSE},
        {"splitMirror", ATTR_NAME_SPLIT_MIRROR_SUPPORTED, false, ATTR_VALUE_SPLIT_MIRROR_SUPPORTED_TRUE,
         ATTR_VALUE_SPLIT_MIRROR_SUPPORTED_FALSE},
        {"onlineSplitMirror", ATTR_NAME_ONLINE_SPLIT_MIRROR_SUPPORTED, false,
         ATTR_VALUE_ONLINE_SPLIT_MIRROR_SUPPORTED_TRUE, ATTR_VALUE_ONLINE_SPLIT_MIRROR_SUPPORTED_FALSE},
        {"nwayMirroring", ATTR_NAME_NWAY_MIRRORING_SUPPORTED, false, ATTR_VALUE_NWAY_MIRRORING_SUPPORTED_TRUE,
         ATTR_VALUE_NWAY_MIRRORING_SUPPORTED_FALSE},
        {"largePhysicalDrives", ATTR_NAME_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED, false,
         ATTR_VALUE_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED_TRUE,
         ATTR_VALUE_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED_FALSE},
        {"raid6", ATTR_NAME_IS_VKT_SUPPORTED, true, ATTR_VALUE_IS_VKT_SUPPORTED_TRUE,
         ATTR_VALUE_IS_VKT_SUPPORTED_FALSE},
        {"predictiveSpareRebuild", ATTR_NAME_PREDICTIVE_SPARE_REBUILD_SUPPORTED, false,
         ATTR_VALUE_PREDICTIVE_SPARE_REBUILD_SUPPORTED_TRUE, ATTR_VALUE_PREDICTIVE_SPARE_REBUILD_SUPPORTED_FALSE},
    };
    // Each of these is switched on alone in a fleet of its own, and the key of each must also
    // appear in the table above.
    const char *const features[] = {"ufq",           "mpg",
                                    "splitMirror",   "onlineSplitMirror",
                                    "nwayMirroring", "largePhysicalDrives",
                                    "raid6",         "predictiveSpareRebuild"};
    // Compares the counts only, so a new feature cannot be added to one list and forgotten in the
    // other; the spelling has to be kept equal by hand.
    static_assert(std::size(features) == std::size(cases));
    // An attribute that was never published reads as "(absent)" and so matches neither the on
    // value nor the off value.
    const auto read = [](const Case &c, const Core::DevicePtr &controller) {
        if (c.isPublic)
            return text(controller, c.name);
        return controller->HasPrivateAttribute(c.name) ? privateText(controller, c.name) : absent;
    };
    for (const char *feature : features) {
        SCOPED_TRACE(feature);
        // The fragment starts with a comma because it continues an existing controller object, for
        // example with "raid": {"ufq": true}.
        loadFleet(simctl001With(R"(, "raid": {")" + std::string(feature) + R"(": true})"));
        attachDiscovery();
        reenumerate();
        const Core::DevicePtr controller = firstController();
        for (const Case &c : cases) {
            SCOPED_TRACE(c.key);
            // With eight features against eight attributes, this also catches a feature that is
            // read from another one's bit: apart from its own attribute, each has to be off.
            EXPECT_EQ(read(c, controller), std::string(feature) == c.key ? c.on : c.off);
        }
    }
}

TEST(ReadArrayControllerInfo, ReadsTheDrivesPerArrayAndTheEnabledPredictiveSpareRebuild)
{
    // The raid text is the whole object for the fleet description, and "{}" leaves each setting at
    // its default.
    struct Case {
        const char *name;
        const char *raid;
        unsigned short drivesPerArray;
        const char *predictiveSpareRebuild;
    };
    const Case cases[] = {
        {"no keys: as many as the controller's drives", "{}", 128, absent},
        {"sixteen per array", R"({"drivesPerArray": 16})", 16, absent},
        {"the rebuild supported", R"({"predictiveSpareRebuild": true})", 128,
         ATTR_VALUE_PREDICTIVE_SPARE_REBUILD_DISABLED},
        {"the rebuild enabled", R"({"predictiveSpareRebuild": true, "predictiveSpareRebuildEnabled": true})", 128,
         ATTR_VALUE_PREDICTIVE_SPARE_REBUILD_ENABLED},
        // The setting counts only where the firmware supports the rebuild.
        {"enabled without support", R"({"predictiveSpareRebuildEnabled": true})", 128, absent},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loadFleet(simctl001With(R"(, "raid": )" + std::string(c.raid)));
        attachDiscovery();
        reenumerate();
        const Core::DevicePtr controller = firstController();
        EXPECT_EQ(controller->GetPrivateAttribute(ATTR_NAME_MAX_DRIVES_PER_ARRAY).as<unsigned short>(),
                  c.drivesPerArray);
        // Whether the attribute exists is part of the answer: without firmware support it must be
        // missing, and with support it must say enabled or disabled.
        EXPECT_EQ(controller->HasPrivateAttribute(ATTR_NAME_PREDICTIVE_SPARE_REBUILD)
                      ? privateText(controller, ATTR_NAME_PREDICTIVE_SPARE_REBUILD)
                      : absent,
                  c.predictiveSpareRebuild);
    }
}
