/*
 * Exercises two maintenance commands on the simulated controller ctl0: switching its active ROM
 * image and resetting it softly. The first tests perform them, with and without an injected fault,
 * and compare the answer with what the simulator counted, which separates a command that was
 * refused from one that was carried out and then reported as failed. The last two only ask the
 * filters, after setting or removing the attribute that decides.
 */
#include "tests/operations/flash/ControllerScene.h"
#include "tests/operations/flash/FlashScene.h"

#include "operations/flash/ControllerFlashVocabulary.h"
#include "operations/flash/FlashVocabulary.h"
#include "operations/flash/RegisterFlashOperations.h"
#include "operations/flash/WriteSoftResetArrayController.h"
#include "operations/flash/WriteToggleActiveRomImage.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/common/Vocabulary.h"
#include "operations/discovery/SchemaHooks.h"

#include "core/AttributePublisher.h"
#include "core/WriteLedger.h"
#include "core/Vocabulary.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

namespace {

using namespace ControllerScene;

// These opcodes serve both to aim an injected fault and to recognise the command in the request
// log.
constexpr uint8_t TOGGLE = 0xFC;
constexpr uint8_t SOFT_RESET = 0x40;

// One text for both outcomes, so that an expected reason and "available" fit the same table
// column.
std::string reasonOf(const Core::FilterReturn &answer)
{
    return answer.IsAvailable() ? "available" : answer.GetAttribute(ATTR_NAME_UNAVAILABLE_REASON).c_str();
}

class ControllerMaintenanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerFlashOperations();
        controller_ = discoverController();
    }

    // Null only removes the state, which stands for a controller that reports none.
    void setState(const char *state)
    {
        controller_->RemoveAttribute(ATTR_NAME_CONTROLLER_STATE);
        if (state != nullptr)
            Core::AttributePublisher::Publish(*controller_, Core::Attribute(ATTR_NAME_CONTROLLER_STATE, state));
    }

    Core::DevicePtr controller_;
    Core::DeviceOperationPtr toggle_{new Operations::WriteToggleActiveRomImage()};
    Core::DeviceOperationPtr reset_{new Operations::WriteSoftResetArrayController()};
};

TEST_F(ControllerMaintenanceTest, TheToggleSwitchesTheActiveRomAndReportsARefusal)
{
    // The argument is one the toggle has no use for; it must neither fail the operation nor reach
    // the request, whose parameter stays 0.
    const auto done = FlashScene::attributesOf(perform(controller_, toggle_, {{"ATTR_NAME_IGNORED", "1"}}));
    EXPECT_EQ(done.at(ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    EXPECT_EQ(OstrelSim::controllerState("ctl0")->activeRom, 1);
    const auto requests = bmicRequestsTo("ctl0");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].opcode, TOGGLE);
    EXPECT_EQ(requests[0].parameter, 0u);

    // Armed after the first toggle, so it meets the second. The ROM number is 1 by then and has to
    // stay 1; a toggle that was carried out despite the refusal would have moved it.
    refuseOnce(TOGGLE, 0);
    const auto refused = FlashScene::attributesOf(perform(controller_, toggle_, {}));
    EXPECT_EQ(refused.at(ATTR_NAME_STATUS), ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR);
    EXPECT_EQ(OstrelSim::controllerState("ctl0")->activeRom, 1);
}

TEST_F(ControllerMaintenanceTest, ASoftResetTheControllerRejectsAnswersItsFailure)
{
    refuseOnce(SOFT_RESET, 0);
    const auto refused = FlashScene::attributesOf(perform(controller_, reset_, {}));
    EXPECT_NE(refused.at(ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    EXPECT_EQ(refused.at(ATTR_NAME_SCSI_STATUS), "2");
    EXPECT_EQ(OstrelSim::controllerState("ctl0")->softResets, 0u);

    // The fault was used up by the first attempt, so the same operation object now succeeds and
    // the count goes from 0 to 1.
    perform(controller_, reset_, {});
    EXPECT_EQ(OstrelSim::controllerState("ctl0")->softResets, 1u);

    // Here the request fails in the library, not with a status from the controller. The operation
    // must still answer a failure, and the reset count stays at 1.
    OstrelSim::Fault refusal;
    refusal.match = {OstrelSim::Function::ControlObject, "ctl0", 0x8001, SOFT_RESET};
    refusal.libraryStatus = 0x80000004;
    OstrelSim::injectFault(refusal);
    EXPECT_NE(FlashScene::attributesOf(perform(controller_, reset_, {})).at(ATTR_NAME_STATUS),
              ATTR_VALUE_STATUS_SUCCESS);
    EXPECT_EQ(OstrelSim::controllerState("ctl0")->softResets, 1u);
}

// A reset the controller carried out but answered with a failing status changed it: the tree is
// read again afterwards, as after any write that was taken. One it refused changed nothing.
TEST_F(ControllerMaintenanceTest, AResetAnsweredWithAFailingStatusLeavesTheTreeReadAgain)
{
    struct Case {
        const char *name;
        OstrelSim::Fault fault;
        unsigned resets;
        bool readAgain;
    };
    const OstrelSim::Match reset{OstrelSim::Function::ControlObject, "ctl0", 0x8001, SOFT_RESET};
    // Both rows answer a failure. With command status 4 the simulator still performs the reset, so
    // the count rises by 1 and more requests follow; with CHECK CONDITION the count stays and the
    // reset is the only request.
    const Case cases[] = {
        {"carried out, command status 4", {.match = reset, .commandStatus = 4}, 1, true},
        {"refused, CHECK CONDITION", {.match = reset, .scsiStatus = 2, .sense = {5, 0x2C, 0}}, 0, false},
    };
    // The tree's refresh, as the module installs it, for this case alone.
    struct Refresh {
        // Installed by the constructor and removed by the destructor, so the refresh is also taken
        // out when an ASSERT leaves the test early.
        Refresh() { Operations::InstallSchemaHooks(); }
        ~Refresh() { Core::WriteLedger::SetRefresh(nullptr); }
    } refresh;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The simulator's count runs on from row to row, so only the difference belongs to this
        // row.
        const unsigned before = OstrelSim::controllerState("ctl0")->softResets;
        OstrelSim::clearRequestLog();
        OstrelSim::injectFault(c.fault);

        const auto answer = FlashScene::attributesOf(perform(controller_, reset_, {}));

        EXPECT_NE(answer.at(ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        EXPECT_EQ(OstrelSim::controllerState("ctl0")->softResets - before, c.resets);
        const auto requests = bmicRequestsTo("ctl0");
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.front().opcode, SOFT_RESET);
        // The reset itself is the first entry, so any entry after it comes from reading the tree
        // again.
        EXPECT_EQ(requests.size() > 1, c.readAgain) << "requests after the reset: " << requests.size() - 1;
    }
}

TEST_F(ControllerMaintenanceTest, TheToggleIsWithheldOnlyWhereTheControllerSaysItHasNoRecoveryRom)
{
    struct Case {
        const char *name;
        const char *flag; // null: never read
        const char *reason;
    };
    // A missing flag counts as support: only an explicit false withholds the toggle.
    const Case cases[] = {
        {"no flag", nullptr, "available"},
        {"supported", ATTR_VALUE_RECOVERY_ROM_SUPPORTED_TRUE, "available"},
        {"not supported", ATTR_VALUE_RECOVERY_ROM_SUPPORTED_FALSE,
         ATTR_VALUE_UNAVAILABLE_REASON_RECOVERY_ROM_NOT_SUPPORTED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one controller, so the flag of the previous row has to go before this one
        // is judged.
        controller_->RemovePrivateAttribute(ATTR_NAME_RECOVERY_ROM_SUPPORTED);
        if (c.flag != nullptr)
            Core::AttributePublisher::Publish(
                *controller_, Core::PrivateAttribute(ATTR_NAME_RECOVERY_ROM_SUPPORTED, Common::Any(c.flag)));
        EXPECT_EQ(reasonOf(toggle_->GetFilter()->Apply(controller_)), c.reason);
    }
}

TEST_F(ControllerMaintenanceTest, TheSoftResetIsOfferedOnlyWithoutAStateOrOnAMissingController)
{
    struct Case {
        const char *state;
        const char *reason;
    };
    // Having no state and being reported as not present both allow the reset. A controller that
    // reports another state, here a cache problem, is refused with the unknown reason.
    const Case cases[] = {
        {nullptr, "available"},
        {ATTR_VALUE_CONTROLLER_STATE_CONTROLLER_NOT_PRESENT, "available"},
        {ATTR_VALUE_CONTROLLER_STATE_CACHE_PROBLEM, ATTR_VALUE_UNAVAILABLE_REASON_UNKNOWN},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state == nullptr ? "no state" : c.state);
        setState(c.state);
        EXPECT_EQ(reasonOf(reset_->GetFilter()->Apply(controller_)), c.reason);
    }
}

} // namespace
