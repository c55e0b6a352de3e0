/*
 * Checks the reset that makes a processor run firmware it was already sent, and the conditions
 * under which that reset is offered. The first test downloads an image through the controller,
 * sees the old revision still running, then resets the processor itself and compares the answer,
 * the command and the new revision. The second performs nothing: it compares availability answers
 * over a table. Both discover their devices before looking up a processor.
 */
#include "FlashScene.h"

#include "operations/flash/FlashVocabulary.h"
#include "operations/flash/WriteResetSEP.h"

#include "core/Vocabulary.h"

#include <gtest/gtest.h>

namespace {

using namespace FlashScene;

// As the engine activates the processors that it flashed by unique id.
TEST(WriteResetSEP, ActivatesTheDownloadedImageWithOneTransferWithoutData)
{
    discoverForFlash(R"({"name": "sep", "number": 1, "productId": "Qev26", "firmwareRevision": "1.20"})");
    EXPECT_EQ(availability(processor(1), OPERATION_WRITE_RESET_SEP), "available");
    const std::vector<uint8_t> image = OstrelSim::firmwareImage("1.50", OstrelSim::ImageFormat::SRecord, 1024);
    Arguments arguments = imageArguments(image);
    arguments.push_back({ATTR_NAME_UNIQUE_ID, "AC:SIMCTL001,S:1"});
    ASSERT_TRUE(perform(controller(), flashOperation(), arguments).IsSuccess());
    // The download alone leaves 1.20 running, so the 1.50 seen at the end can come only from the
    // reset.
    EXPECT_EQ(OstrelSim::sepState("sep")->firmwareRevision, "1.20");
    // Drops the download's own requests; otherwise they would show up in the command trail
    // compared below.
    OstrelSim::clearRequestLog();
    const Core::OperationReturn result =
        perform(processor(1), Core::DeviceOperationPtr(new Operations::WriteResetSEP()), {});
    EXPECT_EQ(attributesOf(result), (Attributes{{ATTR_NAME_STATUS, ATTR_VALUE_STATUS_SUCCESS},
                                                {ATTR_NAME_UNIQUE_ID, "AC:SIMCTL001,S:1"},
                                                {ATTR_NAME_OPERATION_NAME, OPERATION_WRITE_RESET_SEP}}));
    // 15 is 0x0F, the WRITE BUFFER mode that activates deferred microcode. Comparing the whole
    // vector also rules out a second command.
    EXPECT_EQ(commandTrail(), std::vector<std::string>{"wb sep 15 0 0"});
    EXPECT_EQ(OstrelSim::sepState("sep")->firmwareRevision, "1.50");
}

TEST(WriteResetSEP, IsRefusedWhereTheProductCannotBeResetOrTheFirmwareIsTooOld)
{
    struct Case {
        const char *name;
        int number;
        // Appended to the controller's JSON members, so a text that is not empty starts with a
        // comma.
        const char *controllerKeys;
        const char *answer;
    };
    // Processors 5 and 6 are the same product at 1.1 and 1.2, which brackets the minimum revision.
    // The last case takes number 6 again, so only the controller's firmware separates it from the
    // available one.
    const Case cases[] = {
        {"mode-0x0E product", 2, "", ATTR_VALUE_UNAVAILABLE_REASON_SEP_CANNOT_BE_RESET},
        {"mode-7 product", 3, "", ATTR_VALUE_UNAVAILABLE_REASON_SEP_CANNOT_BE_RESET},
        {"product not in the tables", 4, "", ATTR_VALUE_UNAVAILABLE_REASON_SEP_CANNOT_BE_RESET},
        {"below its minimum revision", 5, "", ATTR_VALUE_UNAVAILABLE_REASON_SEP_FIRMWARE_BELOW_MINIMUM_REVISION},
        {"at its minimum revision", 6, "", "available"},
        {"controller firmware too old", 6, R"(, "firmwareRevision": "1.50")",
         ATTR_VALUE_UNAVAILABLE_REASON_REQUIRE_CONTROLLER_FIRMWARE_UPGRADE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        discoverForFlash(R"({"name": "card", "number": 2, "productId": "QUARN EXP Card", "firmwareRevision": "1.20"},
                            {"name": "w960", "number": 3, "productId": "W960", "firmwareRevision": "1.20"},
                            {"name": "mystery", "number": 4, "productId": "MYSTERY", "firmwareRevision": "1.20"},
                            {"name": "low", "number": 5, "productId": "Qev22", "firmwareRevision": "1.1"},
                            {"name": "good", "number": 6, "productId": "Qev22", "firmwareRevision": "1.2"})",
                         c.controllerKeys);
        EXPECT_EQ(availability(processor(c.number), OPERATION_WRITE_RESET_SEP), c.answer);
    }
}

} // namespace
