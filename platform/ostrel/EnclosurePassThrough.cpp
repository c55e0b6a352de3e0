/*
 * Answers the commands a controller wraps for an enclosure, working on the enclosure's
 * ChassisBlock. TEST UNIT READY is known by its opcode alone, the others by all six CDB bytes. The
 * block carries state from one request to the next: a serial write sets how many readiness tests
 * will fail, and a revision request stores the offset that later revision reads use.
 */
#include "platform/ostrel/EnclosurePassThrough.h"

#include <algorithm>
#include <array>
#include <vector>

namespace OstrelSim {
namespace {

using Cdb = std::array<uint8_t, 6>;

constexpr uint8_t kTestUnitReady = 0x00;
constexpr Cdb kReadChassisSerial = {0x08, 0, 0, 0x93, 0x20, 0};
constexpr Cdb kWriteChassisSerial = {0x0A, 0xE0, 0, 0x93, 0x20, 0};
constexpr Cdb kRequestRevisionArea = {0x0A, 0xE0, 0, 0x90, 0x08, 0};
constexpr Cdb kReadRevisionArea = {0x08, 0, 0, 0x90, 0x08, 0};
constexpr uint8_t kRevisionRequest[] = {0x90, 0x02, 0xAC};
constexpr std::size_t kRevisionReply = 8;
constexpr std::size_t kRevisionBytesAt = 3;
constexpr std::size_t kRevisionBytes = 4;
constexpr uint8_t kSenseKeyNotReady = 0x02;
constexpr uint8_t kAscNotReady = 0x04;
constexpr uint8_t kAscqBecomingReady = 0x01;

// Only the first six bytes count, so a command padded to a longer CDB still matches.
bool is(std::span<const uint8_t> inner, const Cdb &cdb)
{
    return inner.size() >= cdb.size() && std::equal(cdb.begin(), cdb.end(), inner.begin());
}

void testUnitReady(Exchange &exchange, ChassisBlock &block)
{
    // With notReadyAfterWrite at 2, the two tests after a serial write report not ready and the
    // third passes through here without a check condition.
    if (block.notReadyLeft == 0)
        return;
    --block.notReadyLeft;
    exchange.checkCondition({kSenseKeyNotReady, kAscNotReady, kAscqBecomingReady, 0});
}

void writeChassisSerial(Exchange &exchange, EnclosureModel &enclosure)
{
    const std::span<const uint8_t> data = exchange.receivedData();
    if (data.size() < ChassisBlock::kLength) {
        exchange.refuseField();
        return;
    }
    ChassisBlock &block = enclosure.chassis;
    // Bytes beyond the block's size are ignored. The copy must come before serialNumber(), which
    // is read from the updated block, and each write starts the not-ready count anew.
    std::copy_n(data.begin(), block.bytes.size(), block.bytes.begin());
    block.written = true;
    block.notReadyLeft = block.notReadyAfterWrite;
    enclosure.serialNumber = block.serialNumber();
}

void requestRevisionArea(Exchange &exchange, ChassisBlock &block)
{
    const std::span<const uint8_t> data = exchange.receivedData();
    // The length is checked first because the comparison reads three bytes and the offset is the
    // fourth: 90 02 AC 10 stores 0x10.
    if (data.size() < 4 || !std::equal(std::begin(kRevisionRequest), std::end(kRevisionRequest), data.begin())) {
        exchange.refuseField();
        return;
    }
    block.areaOffset = data[3];
}

void readRevisionArea(Exchange &exchange, const ChassisBlock &block)
{
    const std::array<uint8_t, 256> area = block.revisionArea();
    std::vector<uint8_t> reply(kRevisionReply);
    // The copy stops at the end of the 256-byte area. Offset 254 fills reply bytes 3 and 4, and
    // bytes 5 and 6 stay 0.
    for (std::size_t at = 0; at < kRevisionBytes && block.areaOffset + at < area.size(); ++at)
        reply[kRevisionBytesAt + at] = area[block.areaOffset + at];
    exchange.sendData(reply);
}

} // namespace

void answerWrapped(Exchange &exchange, EnclosureModel &enclosure, std::span<const uint8_t> inner)
{
    ChassisBlock &block = enclosure.chassis;
    // The command must hold at least one byte, since its opcode is read before any length check.
    if (inner[0] == kTestUnitReady)
        testUnitReady(exchange, block);
    else if (is(inner, kReadChassisSerial))
        exchange.sendData(block.bytes);
    else if (is(inner, kWriteChassisSerial))
        writeChassisSerial(exchange, enclosure);
    else if (is(inner, kRequestRevisionArea))
        requestRevisionArea(exchange, block);
    else if (is(inner, kReadRevisionArea))
        readRevisionArea(exchange, block);
    else
        exchange.checkCondition({kSenseKeyIllegalRequest, kAscInvalidCommandOperationCode, 0, 0});
}

} // namespace OstrelSim
