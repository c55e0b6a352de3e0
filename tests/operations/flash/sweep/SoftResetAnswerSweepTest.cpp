#include "tests/operations/flash/ControllerScene.h"
#include "tests/support/DiscoveryScene.h"
#include "tests/support/WriteFaultSweep.h"

#include "operations/flash/WriteSoftResetArrayController.h"

#include "foundation/RecordingClock.h"

#include <gtest/gtest.h>

#include <string>

namespace {

Core::DevicePtr &controller()
{
    static Core::DevicePtr discovered;
    return discovered;
}

// A reset leaves nothing a discovery reads: the controller counts it.
std::string resets()
{
    return "soft resets " + std::to_string(OstrelSim::controllerState("ctl0")->softResets);
}

// A soft reset answers success only when the controller took it.
TEST(SoftResetAnswerSweep, ASuccessIsAReset)
{
    Common::RecordingClock clock;
    sweep::sweepAnswers({"soft reset of ctl0", [] { controller() = ControllerScene::discoverController(); },
                         [] {
                             return ControllerScene::perform(
                                 controller(), Core::DeviceOperationPtr(new Operations::WriteSoftResetArrayController()),
                                 {});
                         },
                         resets},
                        [] { DiscoveryScene::reenumerate(); });
}

} // namespace
