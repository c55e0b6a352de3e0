/*
 * Tests the operation that writes the configuration mode of a SEP, against a simulated controller.
 * A fleet with one SEP is loaded and discovered, the operation is performed on that device, and
 * the simulator's request log shows which CDB was sent. Further tests follow the written mode
 * through the separate read operation into the device's attributes, and from there into the values
 * that the write offers. The request log and the injected faults belong to the simulator rather
 * than to a test, so the log is cleared before the requests that are to be counted.
 */
#include "tests/operations/settings/SettingsScene.h"
#include "tests/support/DiscoveryScene.h"

#include "operations/settings/WriteSetSEPConfigurationMode.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/common/SEPVocabulary.h"
#include "operations/discovery/DiscoverSEP.h"
#include "operations/discovery/ReadSEPConfigurationMode.h"
#include "operations/discovery/SchemaHooks.h"

#include "core/Vocabulary.h"

#include <gtest/gtest.h>

namespace {

using namespace SettingsScene;

// A controller with one SEP of a product that has configuration modes; the fleet gives its modes.
Core::DevicePtr discoverProcessor(const std::string &modes)
{
    // The hooks and the discovery operation have to be in place before the enumeration that finds
    // the SEP. The modes text is spliced into the JSON object after the firmware revision, so it
    // must begin with a comma.
    Operations::InstallSchemaHooks();
    DiscoveryScene::attachOnArrayControllers<Operations::DiscoverSEP>(OPERATION_DISCOVER_SEPS);
    DiscoveryScene::loadFleet(DiscoveryScene::simctl001With(
        R"(, "seps": [{"name": "sep", "number": 5, "productId": "KLV 24", "firmwareRevision": "2.10")" + modes + "}]"));
    DiscoveryScene::reenumerate();
    // Drops the requests of discovery, so that the log starts with what the test itself sends.
    OstrelSim::clearRequestLog();
    return DiscoveryScene::deviceWith(ATTR_VALUE_TYPE_SEP, ATTR_NAME_DEVICE_NUMBER, "5");
}

// A fresh operation for each use: perform adds the arguments to the object it is given, and a
// shared one would carry them from case to case.
Core::DeviceOperationPtr setMode()
{
    return Core::DeviceOperationPtr(new Operations::WriteSetSEPConfigurationMode());
}

// Does not check the range, so mode(8) gives a well-formed text that names no mode, which a
// refusal case needs.
std::string mode(int number)
{
    return "ATTR_VALUE_CONFIGURATION_MODE_" + std::to_string(number);
}

TEST(SEPConfigurationModeTest, SendsTheNamedModeAndRefusesEveryOtherText)
{
    struct Case {
        const char *name;
        Arguments arguments;
        const char *status;
        std::vector<uint8_t> cdb; // empty when nothing is sent
    };
    // The mode number travels in byte 2 of the CDB, so mode 5 gives 0x27, 0, 5 and mode 0 gives
    // 0x27, 0, 0. Mode 0 shows that zero is sent like the others and not taken for a missing
    // argument.
    const Case cases[] = {
        {"mode 5",
         {{ATTR_NAME_CONFIGURATION_MODE, mode(5)}},
         ATTR_VALUE_STATUS_SUCCESS,
         {0x27, 0, 5, 0, 0, 0, 0x10, 0, 0, 0}},
        {"mode 0",
         {{ATTR_NAME_CONFIGURATION_MODE, mode(0)}},
         ATTR_VALUE_STATUS_SUCCESS,
         {0x27, 0, 0, 0, 0, 0, 0x10, 0, 0, 0}},
        {"mode 8 is none of the eight",
         {{ATTR_NAME_CONFIGURATION_MODE, mode(8)}},
         ATTR_VALUE_STATUS_ARGUMENT_INVALID,
         {}},
        {"the NVRAM value's text",
         {{ATTR_NAME_CONFIGURATION_MODE, "ATTR_VALUE_NVRAM_CONFIGURATION_MODE_2"}},
         ATTR_VALUE_STATUS_ARGUMENT_INVALID,
         {}},
        {"empty text", {{ATTR_NAME_CONFIGURATION_MODE, ""}}, ATTR_VALUE_STATUS_ARGUMENT_INVALID, {}},
        {"no mode", {}, ATTR_VALUE_STATUS_ARGUMENT_MISSING, {}},
    };
    const Core::DevicePtr sep = discoverProcessor(R"(, "configurationMode": {"nvram": 1, "current": 1})");
    ASSERT_NE(sep.get(), nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one device, so without this the refused cases would find the request of
        // mode 0 in the log.
        OstrelSim::clearRequestLog();
        const Core::OperationReturn result = perform(sep, setMode(), c.arguments);
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), c.status);
        // A refusal must name the argument at fault and must come before anything reaches the
        // controller.
        if (c.cdb.empty()) {
            EXPECT_EQ(text(result, ATTR_NAME_ARGUMENT_NAME), ATTR_NAME_CONFIGURATION_MODE);
            EXPECT_TRUE(OstrelSim::requestLog().empty());
            continue;
        }
        const std::vector<OstrelSim::LogEntry> log = OstrelSim::requestLog();
        // An assertion rather than an expectation, because log[0] is read next.
        ASSERT_EQ(log.size(), 1u) << "once, without retries";
        EXPECT_EQ(log[0].cdb, c.cdb);
        // The mode is carried by the CDB alone, with no data phase.
        EXPECT_EQ(log[0].dataLength, 0u);
    }
}

TEST(SEPConfigurationModeTest, TheReadShowsTheNewNvramModeBesideTheCurrentOne)
{
    // The stored modes 1 and 3 and the written mode 6 all differ, so the values read back show
    // which one was changed: NVRAM goes from 1 to 6 while current stays 3.
    const Core::DevicePtr sep = discoverProcessor(R"(, "configurationMode": {"nvram": 1, "current": 3})");
    ASSERT_NE(sep.get(), nullptr);
    ASSERT_EQ(text(perform(sep, setMode(), {{ATTR_NAME_CONFIGURATION_MODE, mode(6)}}), ATTR_NAME_STATUS),
              ATTR_VALUE_STATUS_SUCCESS);
    EXPECT_EQ(DiscoveryScene::attributeOrAbsent(sep, ATTR_NAME_NVRAM_CONFIGURATION_MODE), "(absent)")
        << "the write publishes nothing";
    // The attributes change through this read, and the capability below takes its current mark
    // from them.
    sep->Perform(Core::DeviceOperationPtr(new Operations::ReadSEPConfigurationMode()));
    EXPECT_EQ(DiscoveryScene::attributeOrAbsent(sep, ATTR_NAME_NVRAM_CONFIGURATION_MODE),
              "ATTR_VALUE_NVRAM_CONFIGURATION_MODE_6");
    EXPECT_EQ(DiscoveryScene::attributeOrAbsent(sep, ATTR_NAME_CURRENT_CONFIGURATION_MODE),
              "ATTR_VALUE_CURRENT_CONFIGURATION_MODE_3");
    // Values are offered in number order from 0, so index 6 is mode 6. It lacks the default mark,
    // which belongs to mode 0.
    EXPECT_EQ(offeredValues(setMode()->GetCapability(sep), ATTR_NAME_CONFIGURATION_MODE)[6], mode(6) + " (current)");
}

TEST(SEPConfigurationModeTest, MarksTheNvramModeCurrent)
{
    struct Case {
        const char *name;
        const char *nvram; // null: not read
        int current;       // -1: none
    };
    // Without the attribute, mode 0 counts as current and carries both marks. A text that matches
    // none of the eight marks nothing, which -1 expresses because the loop below runs from 0 to 7.
    const Case cases[] = {
        {"not read", nullptr, 0},
        {"NVRAM mode 6", "ATTR_VALUE_NVRAM_CONFIGURATION_MODE_6", 6},
        {"an NVRAM text outside the eight", "ATTR_VALUE_NVRAM_CONFIGURATION_MODE_9", -1},
    };
    const Core::DevicePtr sep = discoverProcessor(R"(, "configurationMode": {"nvram": 1, "current": 1})");
    ASSERT_NE(sep.get(), nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the previous case set, since the device is reused and a null nvram must
        // mean an absent attribute.
        sep->RemoveAttribute(ATTR_NAME_NVRAM_CONFIGURATION_MODE);
        if (c.nvram != nullptr)
            sep->SetAttribute(Core::Attribute(ATTR_NAME_NVRAM_CONFIGURATION_MODE, c.nvram));
        std::vector<std::string> expected;
        // The suffixes follow the order of offeredValues, default before current: the first case
        // expects mode 0 to end in " (default) (current)".
        for (int number = 0; number < 8; ++number)
            expected.push_back(mode(number) + (number == 0 ? " (default)" : "") +
                               (number == c.current ? " (current)" : ""));
        EXPECT_EQ(offeredValues(setMode()->GetCapability(sep), ATTR_NAME_CONFIGURATION_MODE), expected);
    }
}

TEST(SEPConfigurationModeTest, IsOfferedWhereTheReadIsAndReportsARefusal)
{
    const Core::DevicePtr sep = discoverProcessor(R"(, "configurationMode": {"nvram": 1, "current": 1})");
    ASSERT_NE(sep.get(), nullptr);
    EXPECT_TRUE(setMode()->GetFilter()->Apply(sep).IsAvailable());
    // Replaces the 2.10 that discovery published. The filter judges by this attribute, so the same
    // device turns from available to not applicable.
    sep->SetAttribute(Core::Attribute(ATTR_NAME_FIRMWARE_REVISION, "1.90"));
    const Core::FilterReturn older = setMode()->GetFilter()->Apply(sep);
    EXPECT_EQ(text(older, ATTR_NAME_UNAVAILABLE_REASON), ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);

    // Matches code 0x27 on the SEP alone and answers with SCSI status 2 and sense data. The result
    // reports these in decimal, so the additional sense code 0x44 is expected as "68".
    OstrelSim::injectFault({.match = {.device = "sep", .code = 0x27}, .scsiStatus = 2, .sense = {4, 0x44, 0}});
    const Core::OperationReturn refused = perform(sep, setMode(), {{ATTR_NAME_CONFIGURATION_MODE, mode(2)}});
    EXPECT_EQ(text(refused, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILURE);
    EXPECT_EQ(text(refused, ATTR_NAME_SCSI_SENSE_KEY), "4");
    EXPECT_EQ(text(refused, ATTR_NAME_SCSI_ASC), "68");
}

} // namespace
