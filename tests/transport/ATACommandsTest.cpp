/*
 * Runs two ATA commands through a ConcreteOstrelDevice on the simulated controller and checks the
 * single request each one sends and, for identify, the bytes handed back. replyToAta must script
 * the answer before a command executes; controlRequests then gives what reached the controller.
 */
#include "SimulatedLibrary.h"

#include "transport/ATAIdentify.h"
#include "transport/ATAReadLogExt.h"
#include "transport/ConcreteOstrelDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

namespace TransportTest {
namespace {

// ATA requests go to the controller's handle as 16-byte command blocks, whose first byte (the
// previous features register) is 0.
void replyToAta(const std::vector<uint8_t> &data)
{
    OstrelSim::ScriptedReply reply;
    reply.match.controlCode = OSTREL_CONTROL_SCSI;
    reply.match.code = 0;
    reply.data = data;
    reply.times = OstrelSim::kAlways;
    OstrelSim::scriptReply(reply);
}

TEST_F(SimulatedLibrary, ATAIdentifyPutsItsStringsInReadingOrder)
{
    std::vector<uint8_t> identify(512);
    // The bytes wrap at 256, so offset 300 holds 44; two neighbours still differ, which makes a
    // missing swap show.
    std::iota(identify.begin(), identify.end(), 0);
    replyToAta(identify);
    ConcreteOstrelDevice device(permittingController());
    ATAIdentify command;

    ASSERT_TRUE(command.execute(device));

    const std::vector<OstrelSim::LogEntry> sent = controlRequests();
    ASSERT_EQ(sent.size(), 1u);
    std::vector<uint8_t> block(16, 0);
    block[14] = 0xEC;
    EXPECT_EQ(sent[0].cdb, block);
    EXPECT_EQ(sent[0].direction, OSTREL_DIRECTION_IN);
    EXPECT_EQ(sent[0].dataLength, 512u);
    const unsigned char *data = command.getBuffer();
    const struct {
        unsigned first;
        unsigned length;
    } strings[] = {{20, 20}, {46, 8}, {54, 40}, {216, 8}};
    // Strings swap in pairs: offsets 20 and 21 arrive as 20, 21 and must read 21, 20. The marks
    // let the last loop demand that the rest stays as it came.
    std::vector<bool> swapped(512, false);
    for (const auto &range : strings) {
        for (unsigned at = range.first; at < range.first + range.length; at += 2) {
            EXPECT_EQ(data[at], identify[at + 1]) << at;
            EXPECT_EQ(data[at + 1], identify[at]) << at;
            swapped[at] = swapped[at + 1] = true;
        }
    }
    for (unsigned at = 0; at < 512; ++at) {
        if (!swapped[at]) {
            EXPECT_EQ(data[at], identify[at]) << at;
        }
    }
}

TEST_F(SimulatedLibrary, ATAReadLogExtAsksTheLogAndItsPages)
{
    // Only the request is examined, so the reply has no data; the command must still succeed.
    replyToAta({});
    ConcreteOstrelDevice device(permittingController());
    unsigned char directory[512] = {};

    ASSERT_TRUE(ATAReadLogExt(0x00, 1, directory, sizeof directory).execute(device));

    const std::vector<OstrelSim::LogEntry> sent = controlRequests();
    ASSERT_EQ(sent.size(), 1u);
    // Page count, then log address: one page of log 0, hence 512 bytes.
    EXPECT_EQ(sent[0].cdb[9], 0x01);
    EXPECT_EQ(sent[0].cdb[10], 0x00);
    EXPECT_EQ(sent[0].cdb[14], 0x2F);
    EXPECT_EQ(sent[0].direction, OSTREL_DIRECTION_IN);
    EXPECT_EQ(sent[0].dataLength, 512u);
}

} // namespace
} // namespace TransportTest
