/*
 * Checks how a device facet frames SCSI commands in a 16-byte block: byte 0 is 0xC5, byte 1 the
 * target, byte 2 zero, and the command follows, padded with zeros. The two SCSI tests go through
 * sendWrapped, which builds a new device for each request, and then read the simulator's request
 * log or the returned request. A command too long for the block and the BMIC calls must leave that
 * log empty.
 */
#include "SimulatedLibrary.h"

#include "transport/ConcreteC5PassThroughDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TransportTest {
namespace {

using C5WrapperTest = SimulatedLibrary;

struct Sent {
    bool result;
    ScsiRequest request;
};

// The returned request still points at the caller's cdb, so once that vector is gone read its
// status fields and not the CDB.
Sent sendWrapped(void *controller, uint8_t target, const std::vector<uint8_t> &cdb, uint32_t direction = 4)
{
    static unsigned char sense[32];
    ConcreteC5PassThroughDevice device(controller, target);
    ScsiRequest request;
    request.cdb = cdb.data();
    request.cdbLength = static_cast<uint8_t>(cdb.size());
    request.direction = direction;
    request.sense = sense;
    request.senseLength = sizeof sense;
    // Nonzero marks let a test tell a status nobody wrote from one that was set to 0.
    request.commandStatus = 0xEEEE;
    request.scsiStatus = 0xEE;
    const bool result = device.send(request);
    return {result, request};
}

TEST_F(C5WrapperTest, CommandGoesBehindTheVendorHeader)
{
    struct Case {
        const char *name;
        std::vector<uint8_t> cdb;
        uint8_t target;
        std::vector<uint8_t> sent;
    };
    const Case cases[] = {
        {"six-byte INQUIRY", {0x12, 0, 0, 0, 0x24, 0}, 5, {0xC5, 0x05, 0, 0x12, 0, 0, 0, 0x24, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"thirteen bytes fill the block",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
         0xFE,
         {0xC5, 0xFE, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
        {"no command at all", {}, 0, {0xC5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OstrelSim::clearRequestLog();
        sendWrapped(permittingController(), c.target, c.cdb);
        const auto sent = controlRequests();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].cdb, c.sent);
        EXPECT_EQ(sent[0].code, OSTREL_CONTROL_SCSI);
        EXPECT_EQ(sent[0].handle, permittingController());
        EXPECT_EQ(sent[0].length, sizeof(OSTREL_SCSI_REQUEST));
    }
}

TEST_F(C5WrapperTest, ACommandLongerThanTheBlockHoldsIsRefusedUnsent)
{
    // Three header bytes leave 16 - 3 = 13 for the command, so 14 is the shortest length that must
    // be refused.
    const Sent sent = sendWrapped(permittingController(), 5, std::vector<uint8_t>(14, 0x88));
    EXPECT_FALSE(sent.result);
    EXPECT_TRUE(OstrelSim::requestLog().empty());
    EXPECT_EQ(sent.request.libraryStatus, 0u);
    EXPECT_EQ(sent.request.commandStatus, 0xEEEE);
    EXPECT_EQ(sent.request.scsiStatus, 0xEE);
}

TEST_F(C5WrapperTest, BmicSideSendsNothing)
{
    ConcreteC5PassThroughDevice device(permittingController(), 5);
    BmicRequest request;
    // The size set here must not be kept: reading 0x11 back gives 0, not 512.
    device.setTransferSize(0x11, 512);
    EXPECT_FALSE(device.send(request));
    EXPECT_EQ(device.getTransferSize(0x11), 0u);
    EXPECT_EQ(device.getOptionByte(), 0);
    EXPECT_EQ(device.getMaxLogicalDrives(), 0);
    EXPECT_EQ(device.getMaxPhysicalDrives(), 0);
    EXPECT_FALSE(device.rescan());
    EXPECT_TRUE(OstrelSim::requestLog().empty());
}

} // namespace
} // namespace TransportTest
