// The reply parsers of REPORT PHYSICAL LUNS and INQUIRY, and the decoding of fixed-format sense,
// over replies that the simulated controller gives from the fuzzer's bytes: the addresses are the
// reply's own within what it claims and the buffer holds, an INQUIRY never writes past its
// length, and the sense codes read are the ones the device returned.
#include "platform/ostrel/include/ostrel_sim.h"
#include "transport/ConcreteSCSIDevice.h"
#include "transport/ReportPhysicalLuns.h"
#include "transport/SCSIIdentify.h"
#include "transport/TestUnitReady.h"
#include "transport/enumerators/ArrayControllerIterator.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

namespace {

constexpr uint32_t kLunReply = 8008;
constexpr uint8_t kCheckCondition = 0x02;
// The sense buffer every send offers.
constexpr uint32_t kSenseBuffer = 32;

void require(bool holds)
{
    if (!holds)
        std::abort();
}

void *controller()
{
    static void *const handle = [] {
        OstrelSim::reset();
        ArrayControllerIterator controllers;
        return *controllers.begin();
    }();
    return handle;
}

void script(uint8_t opcode, std::span<const uint8_t> reply)
{
    OstrelSim::ScriptedReply scripted;
    scripted.match.code = opcode;
    scripted.data.assign(reply.begin(), reply.end());
    OstrelSim::scriptReply(scripted);
}

// The reply buffer as the command sees it: what the device sent, then the fill of all ones that marks
// bytes the device never wrote.
uint8_t lunBufferByte(std::span<const uint8_t> reply, std::size_t at)
{
    return at < reply.size() && at < kLunReply ? reply[at] : 0xFF;
}

bool unsentLunBytes(std::span<const uint8_t> reply, std::size_t from, std::size_t length)
{
    for (std::size_t i = from; i < from + length; ++i) {
        if (lunBufferByte(reply, i) != 0xFF)
            return false;
    }
    return true;
}

void checkPhysicalLuns(std::span<const uint8_t> reply)
{
    script(0xC3, reply);
    ConcreteSCSIDevice device(controller());
    ReportPhysicalLuns report;
    require(report.execute(device));
    uint32_t claimed = 0;
    for (std::size_t i = 0; i < 4; ++i)
        claimed = claimed << 8 | lunBufferByte(reply, i);
    // The walk takes the entries the length claims, as many as the buffer holds, up to the first
    // entry the device did not send; nothing at all when it sent no header.
    const std::size_t bound = unsentLunBytes(reply, 0, 8) ? 0 : std::min<std::size_t>(claimed / 8, (kLunReply - 8) / 8);
    std::size_t expected = 0;
    while (expected < bound && !unsentLunBytes(reply, 8 + expected * 8, 8))
        ++expected;
    std::size_t index = 0;
    for (const ReportPhysicalLuns::LunAddress &address : report) {
        for (std::size_t b = 0; b < address.size(); ++b)
            require(address[b] == lunBufferByte(reply, 8 + index * 8 + b));
        ++index;
    }
    require(index == expected);
}

void checkInquiry(uint8_t length, std::span<const uint8_t> reply)
{
    script(0x12, reply);
    constexpr uint8_t kGuard = 0x5A;
    std::vector<uint8_t> buffer(256 + 16, kGuard);
    ConcreteSCSIDevice device(controller());
    SCSIIdentify inquiry(buffer.data(), length);
    inquiry.execute(device);
    require(std::all_of(buffer.begin() + length, buffer.end(), [](uint8_t b) { return b == kGuard; }));
}

void checkSense(std::span<const uint8_t> input)
{
    if (input.size() < 4)
        return;
    OstrelSim::Fault fault;
    fault.scsiStatus = kCheckCondition;
    fault.sense = {input[0], input[1], input[2], 0};
    fault.senseLength = input[3] % 40;
    OstrelSim::injectFault(fault);
    ConcreteSCSIDevice device(controller());
    TestUnitReady ready;
    require(!ready.execute(device));
    // A field counts only when the bytes returned reach it, and one byte or none is no sense.
    const uint32_t returned = std::min(*fault.senseLength, kSenseBuffer);
    const auto reaches = [returned](uint32_t offset) { return returned > 1 && returned > offset; };
    require(ready.getScsiStatus() == kCheckCondition);
    require(ready.getSenseKey() == (reaches(2) ? (input[0] & 0x0F) : 0));
    require(ready.getASC() == (reaches(12) ? input[1] : 0));
    require(ready.getASCQ() == (reaches(13) ? input[2] : 0));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    controller();
    OstrelSim::clearScripts();
    OstrelSim::clearFaults();
    const std::span<const uint8_t> rest(data + 2, size - 2);
    switch (data[0] % 3) {
    case 0:
        checkPhysicalLuns(rest);
        break;
    case 1:
        checkInquiry(data[1], rest);
        break;
    default:
        checkSense(rest);
        break;
    }
    return 0;
}
