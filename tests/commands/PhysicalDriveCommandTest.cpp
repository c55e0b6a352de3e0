/*
 * Checks how a drive number wider than a byte is spread over a BMIC request, and that a retry
 * repeats the request exactly. Each case runs a command against the simulated controller, which
 * fails the first sending and answers the second; the request log then shows both.
 */
#include "SimulatedController.h"

#include "commands/ReadCommandTraits.h"
#include "commands/SenseMNPStatistics.h"
#include "commands/SensePhysicalDriveCommand.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class PhysicalDriveCommandTest : public SimulatedControllerTest {};

TEST_F(PhysicalDriveCommandTest, TheDriveNumberIsPackedOnceAndResentUnchangedOnRetries)
{
    // The low byte 0x05 goes to the top byte of the parameter and the high byte 0x01 to the upper
    // byte of the index. Reversal makes 0x05000000 into 0x00000005; reversing again on the retry
    // would bring back 0x05000000 and fail the check of the second request.
    constexpr uint16_t drive = 0x0105;
    struct Case {
        const char *name;
        uint8_t opcode;
        uint8_t optionByte;
        std::function<bool(BMICDevice &)> run;
        uint32_t parameter;
    };
    const Case cases[] = {
        {"identify, facet wants the bytes reversed", 0x15, 1,
         [](BMICDevice &d) { return SensePhysicalDriveCommand<IdentifyPhysicalDriveTrait, 1>(drive, 0).execute(d); },
         0x00000005},
        {"identify, plain facet", 0x15, 0,
         [](BMICDevice &d) { return SensePhysicalDriveCommand<IdentifyPhysicalDriveTrait, 1>(drive, 0).execute(d); },
         0x05000000},
        {"inquiry is never reversed", 0x92, 1,
         [](BMICDevice &d) {
             return SensePhysicalDriveCommand<PassThroughSpecialInquiryTrait, 0>(drive, 0).execute(d);
         },
         0x05000000},
        {"MNP statistics carry two selectors", 0xA0, 1,
         [](BMICDevice &d) { return SenseMNPStatistics(drive, 0, 2).execute(d); }, 0x05000200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // This drops the previous row's faults, scripts and log and may change the handle, so the
        // facet is made afterwards.
        resetSimulator();
        unitAttention(c.opcode); // so the command is sent twice
        script(c.opcode, {});
        ConcreteBMICDevice controller = facet(32, 128, c.optionByte);

        EXPECT_TRUE(c.run(controller));
        const auto requests = bmicRequests();
        ASSERT_EQ(requests.size(), 2u);
        for (const OstrelSim::LogEntry &request : requests) {
            EXPECT_EQ(request.opcode, c.opcode);
            EXPECT_EQ(request.parameter, c.parameter);
            EXPECT_EQ(request.bmicIndex, 0x0100) << "the high byte of the number";
        }
    }
}

} // namespace
