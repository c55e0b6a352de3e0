/*
 * Checks which requests the logical-drive commands send to a simulated controller. Sense commands
 * on a large controller first probe for the reply's size and then send themselves with the size
 * learned, while a small controller gets one plain request. The other tests look at how block
 * reads, block writes and a command without data fill the request, and at a retry limit of zero.
 * Replies are scripted before a command executes, and the simulator's request log is compared
 * afterwards.
 */
#include "SimulatedController.h"

#include "commands/LogicalDriveCommand.h"
#include "commands/ReadCommandTraits.h"
#include "commands/WriteCommandTraits.h"

#include <gtest/gtest.h>

namespace {

constexpr uint8_t senseConfigurationOpcode = 0x50;
// Offset in the configuration reply at which the simulated controller announces the reply's total
// length.
constexpr uint32_t configurationTotalLength = 256;

class LogicalDriveCommandTest : public SimulatedControllerTest {};

TEST_F(LogicalDriveCommandTest, OnlyALargeControllerProbesAndACommandWhoseProbeAnsweredSendsItself)
{
    struct Case {
        const char *name;
        uint16_t maxLogical;
        uint16_t maxPhysical;
        uint32_t announced;
        bool probeFails;
        bool result;
        std::vector<uint32_t> sends;
        uint32_t learned;
    };
    // Exceeding either 32 logical or 128 physical drives is enough to cause a probe. The probe
    // asks for 512 bytes and the second request for the announced size, even when that is 512
    // again. The legacy controller stays at 512 although the reply announces 1024, and a failed
    // probe leaves the learned size at 0.
    const Case cases[] = {
        {"legacy controller never probes", 32, 128, 1024, false, true, {512}, 512},
        {"many logical drives: probe, then send", 64, 128, 1024, false, true, {512, 1024}, 1024},
        {"many physical drives: probe, then send", 32, 256, 1024, false, true, {512, 1024}, 1024},
        {"a reply that fits is sent for again", 64, 128, 512, false, true, {512, 512}, 512},
        {"a failed probe fails the command and learns nothing", 64, 128, 1024, true, false, {512}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        resetSimulator();
        if (c.probeFails) {
            failOnce(senseConfigurationOpcode);
        }
        script(senseConfigurationOpcode, replyAnnouncing(1024, configurationTotalLength, c.announced));
        ConcreteBMICDevice controller = facet(c.maxLogical, c.maxPhysical);

        SenseLogicalDriveCommand<SenseLogicalDriveConfigurationTrait> command(3, 0, 0);
        EXPECT_EQ(command.execute(controller), c.result);
        EXPECT_EQ(sentLengths(), c.sends);
        EXPECT_EQ(controller.getTransferSize(senseConfigurationOpcode), c.learned);
        for (const OstrelSim::LogEntry &request : bmicRequests()) {
            EXPECT_EQ(request.bmicIndex, 3) << "the logical-drive number fills the drive field";
        }
    }
}

TEST_F(LogicalDriveCommandTest, BlockReadsAndWritesAddressTheBlockThroughTheParameter)
{
    constexpr uint32_t localControllerTag = 1;
    script(0x20, std::vector<uint8_t>(512, 0x55));
    OstrelSim::scriptReply({bmic(0x30), {}, OstrelSim::kAlways});
    ConcreteBMICDevice controller = facet();

    SenseLogicalDriveCommand<ReadLogicalDriveTrait> read(2, 1, localControllerTag);
    read.setRetryLimit(0);
    ASSERT_TRUE(read.execute(controller));
    // Writes back the payload just read, which is why the write also carries 512 bytes. The read
    // therefore has to succeed first.
    SetLogicalDriveCommand<WriteLogicalDriveTrait> write(2, read.payload(), 1, localControllerTag);
    ASSERT_TRUE(write.execute(controller));
    NoTransferLogicalDriveCommand<BypassVolumeStateTrait> bypass(5, 0, 0);
    OstrelSim::scriptReply({bmic(0x52), {}, 1});
    ASSERT_TRUE(bypass.execute(controller));

    struct Expected {
        uint8_t opcode;
        uint16_t index;
        uint32_t parameter;
        uint32_t tag;
        uint32_t dataLength;
    };
    const Expected expected[] = {{0x20, 2, 1, 1, 512}, {0x30, 2, 1, 1, 512}, {0x52, 5, 0, 0, 0}};
    const auto requests = bmicRequests();
    // An exact count also shows that no probe or retry slipped in between, and it keeps the index
    // below inside both lists.
    ASSERT_EQ(requests.size(), std::size(expected));
    for (size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(requests[i].opcode, expected[i].opcode);
        EXPECT_EQ(requests[i].bmicIndex, expected[i].index);
        EXPECT_EQ(requests[i].parameter, expected[i].parameter);
        EXPECT_EQ(requests[i].tag, expected[i].tag);
        EXPECT_EQ(requests[i].dataLength, expected[i].dataLength);
    }
}

TEST_F(LogicalDriveCommandTest, ABlockReadWithoutRetriesIsSentOnceWhateverTheController)
{
    // Each attempt meets a unit attention, so a retry would show up as a second request, and a
    // wait before it as a sleep on the test's clock.
    unitAttention(0x20, OstrelSim::kAlways);
    ConcreteBMICDevice controller = facet();

    SenseLogicalDriveCommand<ReadLogicalDriveTrait> read(2, 1, 1);
    read.setRetryLimit(0);
    EXPECT_FALSE(read.execute(controller));
    EXPECT_EQ(bmicRequests().size(), 1u);
    EXPECT_TRUE(clock_.sleeps().empty());
}

} // namespace
