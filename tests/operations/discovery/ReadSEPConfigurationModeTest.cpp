/*
 * Checks how a SEP's configuration modes are read from a simulated controller: what is published
 * on the device, which request goes out and which devices are offered the operation. Each case
 * loads its own fleet with one processor, discovers it, asks the filter and, in the first test,
 * performs the operation. The request log is shared simulator state, emptied after discovery so
 * that later entries come from the steps under test.
 */
#include "tests/support/DiscoveryScene.h"

#include "operations/discovery/DiscoverSEP.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/discovery/ReadSEPConfigurationMode.h"
#include "operations/discovery/ReadSEPConfigurationModeFilter.h"
#include "operations/common/SEPVocabulary.h"
#include "operations/discovery/SchemaHooks.h"

#include "core/Vocabulary.h"

#include <gtest/gtest.h>

namespace {

// The JSON must carry the number 5, since the processor is looked up by it. Nothing here performs
// DiscoverSEP directly, so it has to be attached before the reenumeration.
Core::DevicePtr discoverProcessor(const std::string &sep)
{
    Operations::InstallSchemaHooks();
    DiscoveryScene::attachOnArrayControllers<Operations::DiscoverSEP>(OPERATION_DISCOVER_SEPS);
    DiscoveryScene::loadFleet(DiscoveryScene::simctl001With(R"(, "seps": [)" + sep + "]"));
    DiscoveryScene::reenumerate();
    OstrelSim::clearRequestLog();
    return DiscoveryScene::deviceWith(ATTR_VALUE_TYPE_SEP, ATTR_NAME_DEVICE_NUMBER, "5");
}

std::string answerOn(const Core::DevicePtr &device)
{
    const Core::FilterReturn answer = ReadSEPConfigurationModeFilter().Evaluate(device);
    return answer.IsAvailable() ? "available" : answer.GetAttribute(ATTR_NAME_UNAVAILABLE_REASON).c_str();
}

TEST(ReadSEPConfigurationMode, PublishesTheModesThatHaveNamesOnTheProcessor)
{
    struct Case {
        const char *name;
        const char *modes;
        const char *status;
        const char *nvram;
        const char *current;
    };
    // The modes are published independently: 9 has no name and leaves the NVRAM attribute absent,
    // while 7 still appears and the status stays a success.
    const Case cases[] = {
        {"both modes", R"("configurationMode": {"nvram": 3, "current": 1})", ATTR_VALUE_STATUS_SUCCESS,
         "ATTR_VALUE_NVRAM_CONFIGURATION_MODE_3", "ATTR_VALUE_CURRENT_CONFIGURATION_MODE_1"},
        {"NVRAM mode without a name", R"("configurationMode": {"nvram": 9, "current": 7})", ATTR_VALUE_STATUS_SUCCESS,
         "(absent)", "ATTR_VALUE_CURRENT_CONFIGURATION_MODE_7"},
        {"processor that does not know the command", R"("sepType": 3)", ATTR_VALUE_STATUS_FAILURE, "(absent)",
         "(absent)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::DevicePtr sep =
            discoverProcessor(R"({"number": 5, "productId": "QUARN 3G SAS PTM", "firmwareRevision": "2.10", )" +
                              std::string(c.modes) + "}");
        ASSERT_NE(sep.get(), nullptr);
        EXPECT_EQ(answerOn(sep), "available");
        const Core::OperationReturn result =
            sep->Perform(Core::DeviceOperationPtr(new Operations::ReadSEPConfigurationMode()));
        EXPECT_EQ(result.GetAttribute(ATTR_NAME_STATUS), c.status);
        EXPECT_EQ(DiscoveryScene::attributeOrAbsent(sep, ATTR_NAME_NVRAM_CONFIGURATION_MODE), c.nvram);
        EXPECT_EQ(DiscoveryScene::attributeOrAbsent(sep, ATTR_NAME_CURRENT_CONFIGURATION_MODE), c.current);
        const std::vector<OstrelSim::LogEntry> log = OstrelSim::requestLog();
        // A single entry shows that asking the filter sent nothing and that even the failing case
        // sent its request. The assertion also guards log[0].
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].cdb, (std::vector<uint8_t>{0x26, 0, 0, 0, 0, 0, 0x11, 0, 4, 0}));
        EXPECT_EQ(log[0].dataLength, 4u);
    }
}

TEST(ReadSEPConfigurationMode, IsOfferedOnlyWhereTheProductAndFirmwareHaveTheModes)
{
    struct Case {
        const char *productId;
        const char *revision;
        const char *answer;
    };
    // Product and revision both count: the same QUARN processor is accepted at 2.10 and refused at
    // 1.90, while Qev26 is refused even at 2.10.
    const Case cases[] = {
        {"QUARN 3G SAS PTM", "2.10", "available"},
        {"KLV 24", "2.00", "available"},
        {"QUARN 3G SAS PTM", "1.90", "ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE"},
        {"Qev26", "2.10", "ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.productId) + " " + c.revision);
        const Core::DevicePtr sep = discoverProcessor(R"({"number": 5, "productId": ")" + std::string(c.productId) +
                                                      R"(", "firmwareRevision": ")" + c.revision + R"("})");
        ASSERT_NE(sep.get(), nullptr);
        EXPECT_EQ(answerOn(sep), c.answer);
    }
    // The filter accepts the controller itself as well, here the one from the fleet of the last
    // case.
    EXPECT_EQ(answerOn(DiscoveryScene::firstController()), "available");
}

} // namespace
