/*
 * Checks how the command base classes execute, mostly with small commands defined here and run
 * against simulated device facets. A test injects faults or scripts replies, then calls execute,
 * which leads to the command's issue override and from there to the device. The result is compared
 * along with the stored status, the request log, the recorded sleeps or the debug log. BMIC
 * commands retry on certain sense data, a SCSI command goes out once, and an ATA command receives
 * only after a successful issue. Simulator state outlasts a loop pass, so the tables that inject
 * faults clear them first.
 */
#include "tests/support/DebugLogCapture.h"
#include "SimulatedLibrary.h"

#include "foundation/RecordingClock.h"
#include "transport/ATACommand.h"
#include "transport/BmicCommand.h"
#include "transport/ConcreteBMICDevice.h"
#include "transport/ConcreteOstrelDevice.h"
#include "transport/ConcretePassThruDevice.h"
#include "transport/ConcreteSCSIDevice.h"
#include "transport/QRIVScan.h"
#include "transport/ScsiCommand.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace TransportTest {
namespace {

using namespace std::chrono_literals;

// SENSE CONTROLLER PARAMETERS, or the same opcode pretending to send data.
class ControllerParameters : public BmicCommand {
public:
    explicit ControllerParameters(uint32_t direction = 0) : direction_(direction) {}
    // Compared with the request log to show that each retry calls issue again and sends exactly
    // one request.
    int issues = 0;

protected:
    bool issue(BMICDevice &device, BmicRequest &request) override
    {
        ++issues;
        request.opcode = 0x64;
        request.direction = direction_;
        request.data = reply_;
        request.dataLength = sizeof reply_;
        return device.send(request);
    }

private:
    uint32_t direction_;
    unsigned char reply_[512] = {};
};

// INQUIRY, or a six-byte command of another transfer kind.
class Inquiry : public ScsiCommand {
public:
    explicit Inquiry(uint32_t direction = 0) : direction_(direction) {}

protected:
    // A SCSI status other than 0 makes issue answer false even if the device accepted the request,
    // so a check condition (status 2) fails the command.
    bool issue(SCSIDevice &device, ScsiRequest &request) override
    {
        request.cdb = cdb_;
        request.cdbLength = sizeof cdb_;
        request.direction = direction_;
        request.data = reply_;
        request.dataLength = sizeof reply_;
        return device.send(request) && request.scsiStatus == 0;
    }

private:
    uint32_t direction_;
    const unsigned char cdb_[6] = {0x12, 0, 0, 0, 0x24, 0};
    unsigned char reply_[36] = {};
};

// ATA command that puts 0xEC, IDENTIFY DEVICE, in byte 14 of the block. It sends the request in
// any case; a value in answer then replaces the device's result, so a test can choose the outcome
// that execute sees.
class IdentifyBlock : public ATACommand {
public:
    bool received = false;
    std::optional<bool> answer; // what issue answers in place of the device's result

protected:
    bool issue(OstrelDevice &device, OstrelRequest &request) override
    {
        request.commandBlock[14] = 0xEC;
        request.direction = 0;
        request.data = reply_;
        request.dataLength = sizeof reply_;
        const bool sent = device.send(request);
        return answer.value_or(sent);
    }
    void afterReceive() override { received = true; }

private:
    unsigned char reply_[512] = {};
};

// Scripts a standing 36-byte zero reply for opcode 0x12, the size of Inquiry's buffer, so that its
// executions succeed unless a test injects a fault.
class CommandTest : public SimulatedLibrary {
protected:
    void SetUp() override
    {
        SimulatedLibrary::SetUp();
        OstrelSim::ScriptedReply inquiry;
        inquiry.match.code = 0x12;
        inquiry.data.assign(36, 0);
        inquiry.times = OstrelSim::kAlways;
        OstrelSim::scriptReply(inquiry);
    }

    Common::RecordingClock clock_;
    TestSupport::DebugLogCapture debugLog_;
};

TEST_F(CommandTest, BmicCommandRetriesWhileTheControllerIsNotReady)
{
    struct Case {
        const char *name;
        OstrelSim::Sense sense;
        uint32_t faultTimes;
        uint8_t retryLimit;
        std::size_t sends;
        // A pause follows every attempt that asks for a retry, the last one included, unless
        // retries are off.
        std::size_t pauses;
        bool result;
    };
    // The limit counts retries, not sends: 60 allows 1 + 60 = 61 requests, 3 allows 4, and 0
    // leaves the first alone. With a fault that lasts two requests the third succeeds, giving 3
    // sends and 2 pauses. In these rows key 6 is retried, and so is ASC 0x04 under key 2 or 5,
    // while ASC 0x3A and 0x24 end the command at once.
    const Case cases[] = {
        {"unit attention every time", {6, 0x29, 0, 0}, OstrelSim::kAlways, 60, 61, 61, false},
        {"not ready, becoming ready", {2, 0x04, 1, 0}, OstrelSim::kAlways, 60, 61, 61, false},
        {"illegal request, becoming ready", {5, 0x04, 0, 0}, OstrelSim::kAlways, 60, 61, 61, false},
        {"no medium is final", {2, 0x3A, 0, 0}, OstrelSim::kAlways, 60, 1, 0, false},
        {"invalid field is final", {5, 0x24, 0, 0}, OstrelSim::kAlways, 60, 1, 0, false},
        {"retry limit 0", {6, 0x29, 0, 0}, OstrelSim::kAlways, 0, 1, 0, false},
        {"retry limit 3", {6, 0x29, 0, 0}, OstrelSim::kAlways, 3, 4, 4, false},
        {"ready after two", {6, 0x29, 0, 0}, 2, 60, 3, 2, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Faults with kAlways don't run out, so one left from the row before would decide this row
        // too.
        OstrelSim::clearFaults();
        OstrelSim::clearRequestLog();
        debugLog_.clear();
        // The clock keeps its sleeps across rows, so the count so far marks where this row's
        // begin.
        const std::size_t sleepsBefore = clock_.sleeps().size();
        checkCondition(OSTREL_CONTROL_BMIC, c.sense, c.faultTimes);
        ConcreteBMICDevice controller(permittingController(), 0, 32, 128);
        ControllerParameters command;
        command.setRetryLimit(c.retryLimit);

        EXPECT_EQ(command.execute(controller), c.result);

        EXPECT_EQ(controlRequests().size(), c.sends);
        EXPECT_EQ(command.issues, static_cast<int>(c.sends));
        const auto sleeps = clock_.sleeps();
        // Takes the sleeps added by this execute alone; comparing them with a vector of 2000ms
        // entries checks the number and the length of the pauses together.
        const std::vector<std::chrono::milliseconds> newSleeps(sleeps.begin() + sleepsBefore, sleeps.end());
        EXPECT_EQ(newSleeps, std::vector<std::chrono::milliseconds>(c.pauses, 2000ms));
        EXPECT_EQ(debugLog_.count("BMIC COMMAND RETRY"), c.pauses);
    }
}

TEST_F(CommandTest, OutcomeOfAnExecutionDecidesTheResult)
{
    enum class Kind { Bmic, Scsi };
    struct Case {
        const char *name;
        Kind kind;
        uint32_t direction;
        OstrelSim::Fault fault;
        bool result;
        // False when the library refused the request, as in the two reads with an underrun; a
        // check condition still counts as reached.
        bool reached;
        uint32_t lowLevelStatus;
        uint16_t commandStatus;
        uint8_t scsiStatus, key, asc, ascq;
        const char *text;
    };
    // Fails a command that reads (direction 0), with the library status kept, but is forgiven for
    // one that writes (BMIC 1, SCSI 2), where the low-level status must then read 0.
    OstrelSim::Fault underrun;
    underrun.libraryStatus = OSTREL_STATUS_BUFFER_UNDERRUN;
    OstrelSim::Fault commandStatus2;
    commandStatus2.commandStatus = 2;
    OstrelSim::Fault commandStatus4;
    commandStatus4.commandStatus = 4;
    // Sets the SCSI status and sense alone, yet the rows expect command status 1 as well, which
    // the layers below the command must supply.
    OstrelSim::Fault invalidField;
    invalidField.scsiStatus = 2;
    invalidField.sense = {5, 0x24, 0x01, 0};
    OstrelSim::Fault shortSense = invalidField;
    // One byte ends before the sense key in the standard layouts, so key, ASC and ASCQ must read 0
    // instead of 5, 0x24 and 1.
    shortSense.senseLength = 1;
    const Case cases[] = {
        {"BMIC set command with an underrun", Kind::Bmic, 1, underrun, true, true, 0, 0, 0, 0, 0, 0,
         "ATTR_VALUE_STATUS_SUCCESS"},
        {"BMIC sense command with an underrun", Kind::Bmic, 0, underrun, false, false, OSTREL_STATUS_BUFFER_UNDERRUN, 0,
         0, 0, 0, 0, "ATTR_VALUE_STATUS_COMMUNICATION_ERROR"},
        {"SCSI write with an underrun", Kind::Scsi, 2, underrun, true, true, 0, 0, 0, 0, 0, 0,
         "ATTR_VALUE_STATUS_SUCCESS"},
        {"SCSI read with an underrun", Kind::Scsi, 0, underrun, false, false, OSTREL_STATUS_BUFFER_UNDERRUN, 0, 0, 0, 0,
         0, "ATTR_VALUE_STATUS_COMMUNICATION_ERROR"},
        {"BMIC command status 2", Kind::Bmic, 0, commandStatus2, true, true, 0, 2, 0, 0, 0, 0,
         "ATTR_VALUE_STATUS_SUCCESS"},
        {"SCSI command status 4", Kind::Scsi, 0, commandStatus4, false, true, 0, 4, 0, 0, 0, 0,
         "ATTR_VALUE_STATUS_FAILURE"},
        {"SCSI check condition", Kind::Scsi, 0, invalidField, false, true, 0, 1, 2, 5, 0x24, 1,
         "ATTR_VALUE_STATUS_FAILURE"},
        {"check condition with one sense byte", Kind::Scsi, 0, shortSense, false, true, 0, 1, 2, 0, 0, 0,
         "ATTR_VALUE_STATUS_FAILURE"},
        {"BMIC check condition", Kind::Bmic, 0, invalidField, false, true, 0, 1, 2, 5, 0x24, 1,
         "ATTR_VALUE_STATUS_FAILURE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OstrelSim::clearFaults();
        // Copied because the table is const; the control code then ties the fault to the facet
        // under test.
        OstrelSim::Fault fault = c.fault;
        fault.match.controlCode = c.kind == Kind::Bmic ? OSTREL_CONTROL_BMIC : OSTREL_CONTROL_SCSI;
        OstrelSim::injectFault(fault);
        ConcreteBMICDevice bmicController(permittingController(), 0, 32, 128);
        ConcreteSCSIDevice scsiController(permittingController());
        ControllerParameters bmic(c.direction);
        Inquiry scsi(c.direction);
        // The cast gives both branches the type SCSIStatus, so the reference binds to the executed
        // command itself, not to a copy.
        SCSIStatus &status = c.kind == Kind::Bmic ? static_cast<SCSIStatus &>(bmic) : scsi;

        const bool result = c.kind == Kind::Bmic ? bmic.execute(bmicController) : scsi.execute(scsiController);

        EXPECT_EQ(result, c.result);
        EXPECT_EQ(status.getLowLevelStatus(), c.lowLevelStatus);
        EXPECT_EQ(status.getCommandStatus(), c.commandStatus);
        EXPECT_EQ(status.getScsiStatus(), c.scsiStatus);
        EXPECT_EQ(status.getSenseKey(), c.key);
        EXPECT_EQ(status.getASC(), c.asc);
        EXPECT_EQ(status.getASCQ(), c.ascq);
        EXPECT_STREQ(status.getStatusName(), c.text);
        // A refused request always has a name; a reached one only through a row.
        if (!c.reached) {
            EXPECT_TRUE(status.hasStatusName());
        }
    }
}

TEST_F(CommandTest, EachExecutionStartsFromACleanOutcome)
{
    ConcreteSCSIDevice controller(permittingController());
    Inquiry command;
    // The fault lasts for one request, so the second execute of the same object meets a working
    // library and must drop the stored error.
    failControl(OSTREL_CONTROL_SCSI, OSTREL_STATUS_INVALID_HANDLE, 1);
    EXPECT_FALSE(command.execute(controller));
    EXPECT_EQ(command.getLowLevelStatus(), OSTREL_STATUS_INVALID_HANDLE);

    EXPECT_TRUE(command.execute(controller));
    EXPECT_EQ(command.getLowLevelStatus(), 0u);
    EXPECT_STREQ(command.getStatusName(), "ATTR_VALUE_STATUS_SUCCESS");
}

// The two request words differ, so a mix-up between the commands would show. Neither issue
// override sets a sense length; the logged 32 comes from the layers around it.
TEST_F(CommandTest, OptionsAndRequestWordReachTheLibraryRecord)
{
    ConcreteBMICDevice bmicController(permittingController(), 0, 32, 128);
    ConcreteSCSIDevice scsiController(permittingController());
    ControllerParameters bmic;
    bmic.setRequestWord(0xA1B2C3D4);
    bmic.setOption1(1);
    Inquiry scsi;
    scsi.setRequestWord(0x01020304);
    scsi.setOption3(1);

    EXPECT_TRUE(bmic.execute(bmicController));
    EXPECT_TRUE(scsi.execute(scsiController));

    const auto sent = controlRequests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].requestWord, 0xA1B2C3D4u);
    EXPECT_EQ(sent[0].senseLength, 32u);
    EXPECT_EQ(sent[1].requestWord, 0x01020304u);
    EXPECT_EQ(sent[1].senseLength, 32u);
}

TEST_F(CommandTest, ScsiCommandIsSentOnce)
{
    // The same sense makes a BMIC command retry; here it must end in one request and no sleep.
    checkCondition(OSTREL_CONTROL_PASSTHRU, {6, 0x29, 0, 0});
    OSTREL_PASSTHRU_TARGET target{};
    target.handle = permittingController();
    std::memcpy(target.address, kSepAddress.data(), kSepAddress.size());
    ConcretePassThruDevice sep(target);
    Inquiry command;

    EXPECT_FALSE(command.execute(sep));
    EXPECT_EQ(controlRequests().size(), 1u);
    EXPECT_EQ(command.getSenseKey(), 6);
    EXPECT_TRUE(clock_.sleeps().empty());
}

TEST_F(CommandTest, ControllerRescanSucceedsWhereItIsPermitted)
{
    OstrelSim::ScriptedReply accept;
    accept.match.code = 0x02;
    accept.times = OstrelSim::kAlways;
    OstrelSim::scriptReply(accept);
    ConcreteSCSIDevice permitting(permittingController());
    ConcreteSCSIDevice restricting(restrictingController());
    QRIVScan scan;

    EXPECT_TRUE(scan.execute(permitting));
    EXPECT_FALSE(scan.execute(restricting));
    // Not sent: the outcome is clean, the result false.
    EXPECT_EQ(scan.getLowLevelStatus(), 0u);
    EXPECT_EQ(scan.getScsiStatus(), 0);
    // One request for two executions: the log isn't cleared between them, and the scan of the
    // restricting controller adds nothing.
    EXPECT_EQ(controlRequests().size(), 1u);
}

TEST_F(CommandTest, AtaCommandReceivesOnlyAfterASuccessfulIssue)
{
    ConcreteOstrelDevice controller(permittingController());
    struct Case {
        const char *name;
        std::optional<bool> answer;
        bool result;
    };
    const Case cases[] = {{"issued", true, true}, {"refused", false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        IdentifyBlock command;
        command.answer = c.answer;
        EXPECT_EQ(command.execute(controller), c.result);
        EXPECT_EQ(command.received, c.result);
    }
    // Both rows appear here, the refused one too, because its request had gone out before issue
    // answered false.
    const auto sent = controlRequests();
    ASSERT_EQ(sent.size(), 2u);
    // The block is logged as a 16-byte CDB, and unlike the BMIC and SCSI requests above it carries
    // a sense length of 0.
    EXPECT_EQ(sent[0].cdb.size(), 16u);
    EXPECT_EQ(sent[0].cdb[14], 0xEC);
    EXPECT_EQ(sent[0].senseLength, 0u);
}

} // namespace
} // namespace TransportTest
