/*
 * Runs commands through Operations::runBmicCommand and Operations::runScsiCommand against a
 * simulated controller and checks what they leave in a Core::OperationReturn. Each test first
 * plants replies or faults in the simulator, then runs a command, and finally compares the return
 * value, the result's attributes and the number of requests sent. The result object is the state
 * that links commands into a chain: once it holds a failure, later commands given the same object
 * are not sent. A test that wants a command to go out therefore has to start with a fresh result.
 */
#include "SimulatedController.h"

#include "commands/CommandRunners.h"
#include "commands/WriteCommandTraits.h"
#include "commands/ControllerCommand.h"
#include "core/OperationReturn.h"
#include "core/Vocabulary.h"
#include "transport/ConcreteSCSIDevice.h"
#include "transport/QRIVScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

namespace {

using Attributes = std::map<std::string, std::string>;

// Flattens the result into a sorted map so that one comparison covers names and values together,
// and an unexpected extra attribute fails the test as well as a missing one. If a name occurred
// twice, the later value would win.
Attributes attributesOf(const Core::OperationReturn &result)
{
    Attributes attributes;
    for (auto it = result.BeginAttributes(); it != result.EndAttributes(); ++it) {
        attributes[(*it).first.c_str()] = (*it).second.toString().c_str();
    }
    return attributes;
}

// Scripts and faults are matched on the opcode, so this must equal the one Pause sends; otherwise
// the planted scene would not touch the command under test.
constexpr uint8_t pauseOpcode = 0x98;
using Pause = NoTransferControllerCommand<PauseBackgroundActivityTrait>;

class CommandRunnersTest : public SimulatedControllerTest {};

TEST_F(CommandRunnersTest, AFailedCommandLeavesItsDetailsAndStatusInTheResult)
{
    struct Case {
        const char *name;
        // Plants the replies and faults for one case. It runs after the reset, which would
        // otherwise wipe what it planted.
        std::function<void()> scene;
        bool returned;
        Attributes attributes;
    };
    const Case cases[] = {
        {"success leaves the result untouched",
         [] { script(pauseOpcode, {}); },
         true,
         {{ATTR_NAME_STATUS, ATTR_VALUE_STATUS_SUCCESS}}},
        {"library error",
         [] {
             OstrelSim::Fault fault;
             fault.match = bmic(pauseOpcode);
             // The attribute prints this status as a signed 32-bit number: 0x80000004 is
             // 2147483652, and less 4294967296 that gives the expected -2147483644.
             fault.libraryStatus = 0x80000004;
             OstrelSim::injectFault(fault);
         },
         false,
         {{ATTR_NAME_LOW_LEVEL_STATUS, "-2147483644"}, {ATTR_NAME_STATUS, "ATTR_VALUE_STATUS_COMMUNICATION_ERROR"}}},
        {"check condition that no status row names",
         [] { failOnce(pauseOpcode); },
         false,
         {{ATTR_NAME_SCSI_COMMAND_STATUS, "1"},
          {ATTR_NAME_SCSI_STATUS, "2"},
          {ATTR_NAME_SCSI_SENSE_KEY, "5"},
          {ATTR_NAME_SCSI_ASC, "36"},
          {ATTR_NAME_SCSI_ASCQ, "0"},
          {ATTR_NAME_STATUS, ATTR_VALUE_STATUS_FAILURE}}},
        {"check condition that a status row accepts",
         [] {
             // The row has to repeat the exact values failOnce produces: command status 1, SCSI
             // status 2, sense key 5, ASC 0x24 and ASCQ 0. Attributes are printed in decimal, so
             // 0x24 appears as 36. The details are still published although the command now counts
             // as a success.
             SCSIStatus::addStatusRow(1, 2, 5, 0x24, 0, ATTR_VALUE_STATUS_SUCCESS);
             failOnce(pauseOpcode);
         },
         true,
         {{ATTR_NAME_SCSI_COMMAND_STATUS, "1"},
          {ATTR_NAME_SCSI_STATUS, "2"},
          {ATTR_NAME_SCSI_SENSE_KEY, "5"},
          {ATTR_NAME_SCSI_ASC, "36"},
          {ATTR_NAME_SCSI_ASCQ, "0"},
          {ATTR_NAME_STATUS, ATTR_VALUE_STATUS_SUCCESS}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        resetSimulator();
        c.scene();
        ConcreteBMICDevice controller = facet();
        // Made anew for each case, because a failure kept from the case before would make the
        // runner skip this command.
        Core::OperationReturn result;
        Pause pause(1, 0);

        EXPECT_EQ(Operations::runBmicCommand(pause, &controller, result), c.returned);
        EXPECT_EQ(attributesOf(result), c.attributes);
        // One request even in the failing cases: none of these faults leads to a second attempt.
        EXPECT_EQ(bmicRequests().size(), 1u);
    }
}

TEST_F(CommandRunnersTest, AChainStopsSendingOnceItsResultHoldsAFailure)
{
    failOnce(pauseOpcode);
    // Gives the resume a good answer, so a resume that was wrongly sent would also return true.
    // Only the request count and the unchanged attributes tell skipping from sending.
    script(0x99, {});
    ConcreteBMICDevice controller = facet();
    Core::OperationReturn result;

    Pause pause(1, 0);
    EXPECT_FALSE(Operations::runBmicCommand(pause, &controller, result));
    const Attributes afterFailure = attributesOf(result);
    NoTransferControllerCommand<ResumeBackgroundActivityTrait> resume(1, 0);
    EXPECT_TRUE(Operations::runBmicCommand(resume, &controller, result)) << "a skipped command reads as gone well";
    EXPECT_EQ(attributesOf(result), afterFailure);
    EXPECT_EQ(bmicRequests().size(), 1u) << "the resume was never sent";
}

TEST_F(CommandRunnersTest, ASCSICommandPublishesItsFailureTheSameWay)
{
    OstrelSim::Fault fault;
    // A SCSI request is matched by device name and control code, where the BMIC tests match by
    // opcode. ASC 0x29 comes back as decimal 41.
    fault.match.device = controllerName;
    fault.match.controlCode = 0x8002;
    fault.scsiStatus = 2;
    fault.sense = {6, 0x29, 0};
    OstrelSim::injectFault(fault);
    ConcreteSCSIDevice controller(handle_);

    Core::OperationReturn result;
    QRIVScan rescan;
    EXPECT_FALSE(Operations::runScsiCommand(rescan, &controller, result));
    EXPECT_EQ(attributesOf(result), (Attributes{{ATTR_NAME_SCSI_COMMAND_STATUS, "1"},
                                                {ATTR_NAME_SCSI_STATUS, "2"},
                                                {ATTR_NAME_SCSI_SENSE_KEY, "6"},
                                                {ATTR_NAME_SCSI_ASC, "41"},
                                                {ATTR_NAME_SCSI_ASCQ, "0"},
                                                {ATTR_NAME_STATUS, ATTR_VALUE_STATUS_FAILURE}}));
    // A new command object with the old result shows that the skip depends on the result and not
    // on the command.
    QRIVScan again;
    EXPECT_TRUE(Operations::runScsiCommand(again, &controller, result));
    const auto log = OstrelSim::requestLog();
    // Counts just the entries with the SCSI control code, so other requests in the log cannot
    // disturb the check.
    EXPECT_EQ(
        std::count_if(log.begin(), log.end(), [](const OstrelSim::LogEntry &entry) { return entry.code == 0x8002; }), 1)
        << "one attempt, then the chain is skipped";
}

TEST_F(CommandRunnersTest, ADeviceWithoutAFacetFailsWithoutSending)
{
    Core::OperationReturn result;
    Pause pause(1, 0);
    // The cast gives the null pointer its device type. The failure carries a status and no SCSI or
    // low-level details, since no request was made that could supply them.
    EXPECT_FALSE(Operations::runBmicCommand(pause, static_cast<BMICDevice *>(nullptr), result));
    EXPECT_EQ(attributesOf(result), (Attributes{{ATTR_NAME_STATUS, ATTR_VALUE_STATUS_FAILURE}}));
    EXPECT_TRUE(bmicRequests().empty());
}

} // namespace
