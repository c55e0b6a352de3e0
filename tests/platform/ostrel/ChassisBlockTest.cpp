/*
 * Reads and writes an enclosure's chassis block and its revision area through commands wrapped for
 * one target of a storage system. Each helper builds an inner command, passes it to wrapped() and
 * hands back data or the SCSI status. All of them look the storage system up anew for each call,
 * so they keep working after a fleet is reloaded. A fleet must be loaded before any helper is
 * used.
 */
#include "OstrelTestSupport.h"

#include <string>
#include <vector>

namespace {

using namespace OstrelTest;

// A storage system whose enclosure (target byte 0) answers not ready twice after a serial write
// and reports revision 3 in its revision area; a second enclosure (target byte 0x20) has none.
const char *const kBox = R"({"hostBusAdapters": [{"name": "hba0", "remoteDevices": [{"name": "box0",
  "productId": "QEV2410s        ", "enclosures": [
    {"boxIndex": 0, "serialNumber": "OLDSERIAL0001", "notReadyAfterSerialWrite": 2, "autoRevision": 3},
    {"boxIndex": 1, "serialNumber": "PLAIN"}]}]}]})";

void *storageSystem()
{
    return enumerate(hostBusAdapters().at(0), OSTREL_CLASS_REMOTE_DEVICE).at(0);
}

ScsiCall wrapped(uint8_t target, const std::vector<uint8_t> &inner, uint32_t length, uint32_t direction,
                 const std::vector<uint8_t> &data = {})
{
    // The wrapper is 16 bytes long: the target goes in byte 1 and the inner command starts at byte
    // 3, so an inner command may have at most 13 bytes.
    std::vector<uint8_t> cdb(16);
    cdb[0] = 0xC5;
    cdb[1] = target;
    std::copy(inner.begin(), inner.end(), cdb.begin() + 3);
    ScsiCall call(cdb, length);
    // The data must not be longer than length, which sizes the call's buffer. For reads it is
    // empty and nothing is copied.
    std::copy(data.begin(), data.end(), call.data.begin());
    // This checks only that the call was carried out; the device's own verdict is in scsiStatus,
    // which callers must check themselves.
    EXPECT_EQ(call.send(storageSystem(), direction), OSTREL_STATUS_SUCCESS);
    return call;
}

std::vector<uint8_t> chassisBlock(uint8_t target = 0)
{
    return wrapped(target, {0x08, 0, 0, 0x93, 0x20, 0}, 32, OSTREL_DIRECTION_IN).data;
}

uint8_t testUnitReady()
{
    return wrapped(0, {0, 0, 0, 0, 0, 0}, 0, OSTREL_DIRECTION_NONE).record.scsiStatus;
}

// The revision area's four bytes at the offset, as ReadAutoRevNumber asks for them.
std::vector<uint8_t> revisionBytes(uint8_t target, uint8_t offset)
{
    // Reading takes two steps: a write that names the offset in byte 3 of the request, then a read
    // of the reply. The read alone carries no offset.
    std::vector<uint8_t> request(512);
    request[0] = 0x90;
    request[1] = 0x02;
    request[2] = 0xAC;
    request[3] = offset;
    EXPECT_EQ(+wrapped(target, {0x0A, 0xE0, 0, 0x90, 0x08, 0}, 512, OSTREL_DIRECTION_OUT, request).record.scsiStatus,
              0);
    const std::vector<uint8_t> reply = wrapped(target, {0x08, 0, 0, 0x90, 0x08, 0}, 8, OSTREL_DIRECTION_IN).data;
    // The four wanted bytes are at positions 3 to 6 of the eight-byte reply.
    return std::vector<uint8_t>(reply.begin() + 3, reply.begin() + 7);
}

TEST(ChassisBlock, AWrittenSerialNumberIsReadBackAndTheEnclosureIsNotReadyForAWhile)
{
    loadFleet(kBox);
    std::vector<uint8_t> block = chassisBlock();
    EXPECT_EQ(text(reinterpret_cast<const char *>(block.data()) + 2, 24), "OLDSERIAL0001");
    EXPECT_EQ(+testUnitReady(), 0);

    // The old serial number is 13 characters and the new one 12, so the field is cleared first or
    // the last old character would remain.
    std::fill(block.begin() + 2, block.begin() + 26, 0);
    const std::string serial = "AB12345678X ";
    std::copy(serial.begin(), serial.end(), block.begin() + 2);
    // Bytes outside the serial number are changed too, so that the comparison below proves the
    // whole block is kept and not just the number.
    block[0] = 0x11;
    block[31] = 0x22;
    ASSERT_EQ(+wrapped(0, {0x0A, 0xE0, 0, 0x93, 0x20, 0}, 32, OSTREL_DIRECTION_OUT, block).record.scsiStatus, 0);
    // Each check uses up one of the two not-ready answers set in kBox; the third finds the
    // enclosure ready.
    EXPECT_EQ(+testUnitReady(), 2);
    EXPECT_EQ(+testUnitReady(), 2);
    EXPECT_EQ(+testUnitReady(), 0);
    EXPECT_EQ(chassisBlock(), block) << "the whole block as written";
    const auto bus = sense(storageSystem(), 0x65, 1024, 0).data;
    EXPECT_NE(std::string(bus.begin(), bus.end()).find(serial), std::string::npos) << "the bus reply shows it too";

    FleetFile saved("");
    ASSERT_TRUE(OstrelSim::saveFleetState(saved.path()).ok);
    // Reloading the description brings back the old serial number, so the new one read below can
    // only come from the saved state.
    loadFleet(kBox);
    ASSERT_TRUE(OstrelSim::loadFleetState(saved.path()).ok);
    EXPECT_EQ(text(reinterpret_cast<const char *>(chassisBlock().data()) + 2, 24), serial);
}

TEST(ChassisBlock, TheRevisionAreaHoldsTheMarkThenTheRevisionThreeBytesOn)
{
    loadFleet(kBox);
    struct Case {
        const char *name;
        uint8_t target;
        uint8_t offset;
        std::vector<uint8_t> bytes;
    };
    // At offset 0x10 the mark 0x73 is the first byte returned, and the revision 3 is the fourth,
    // at 0x13. Offset 0xFC is the last one whose four bytes stay within 256.
    const Case cases[] = {
        {"before the mark", 0, 0x0C, {0, 0, 0, 0}},
        {"the mark and the revision", 0, 0x10, {0x73, 0, 0, 3}},
        {"the last four bytes", 0, 0xFC, {0, 0, 0, 0}},
        {"an enclosure without a revision", 0x20, 0x10, {0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(revisionBytes(c.target, c.offset), c.bytes);
    }
}

} // namespace
