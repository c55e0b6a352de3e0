#pragma once

#include "tests/support/DebugLogCapture.h"
#include "SimulatedLibrary.h"

#include "foundation/RecordingClock.h"
#include "transport/ConcretePassThruDevice.h"
#include "transport/ConcreteSCSIDevice.h"
#include "transport/SCSIDevice.h"

#include <cstdint>
#include <vector>

namespace TransportTest {

// What one request carried out of the command: its CDB, transfer kind and, for data out, the
// bytes it pointed at when it was sent.
struct SentRequest {
    std::vector<uint8_t> cdb;
    uint32_t direction = 0;
    uint32_t dataLength = 0;
    std::vector<uint8_t> dataOut;
    const void *data = nullptr;
};

// Passes every request on to the facet it wraps and keeps what each carried, for the bytes that
// the library's request log leaves out (parameter data, and the access key, which it zeroes).
class RecordingDevice : public SCSIDevice {
public:
    explicit RecordingDevice(SCSIDevice &inner, uint32_t maxTransferLength = 0)
        : inner_(inner), maxTransferLength_(maxTransferLength)
    {
    }

    bool send(ScsiRequest &request) override;
    uint32_t getMaxTransferLength() override { return maxTransferLength_; }
    bool rescan() override { return inner_.rescan(); }

    std::vector<SentRequest> sent;

private:
    SCSIDevice &inner_;
    uint32_t maxTransferLength_;
};

// The enclosure processor behind the first controller, reached by pass-through, with scripted
// replies and faults per CDB opcode, a clock that records waits, and the debug log captured.
class CommandScene : public SimulatedLibrary {
protected:
    ConcretePassThruDevice &sep() { return sep_; }
    ConcreteSCSIDevice &controller() { return controller_; }

    void SetUp() override;

    // Replies to the next requests of the opcode with the data (data in) or accepts them.
    static void reply(uint8_t opcode, const std::vector<uint8_t> &data, uint32_t times = OstrelSim::kAlways);
    static void accept(uint8_t opcode, uint32_t times = OstrelSim::kAlways);
    static void fail(uint8_t opcode, OstrelSim::Fault fault);
    // Lets the next requests of the opcode through untouched, so that a fault injected after
    // this reaches the request that follows them (faults apply in the order injected).
    static void letThrough(uint8_t opcode, uint32_t times);
    static void failLibrary(uint8_t opcode, uint32_t status, uint32_t times = 1);
    static void failStatus(uint8_t opcode, uint8_t scsiStatus, OstrelSim::Sense sense = {}, uint32_t times = 1);
    // The CDBs of the control requests the library received, in order.
    static std::vector<std::vector<uint8_t>> sentCdbs();

    Common::RecordingClock clock_;
    TestSupport::DebugLogCapture log_;

private:
    ConcretePassThruDevice sep_;
    ConcreteSCSIDevice controller_{nullptr};
};

// A reply buffer of the given size whose leading bytes are given.
std::vector<uint8_t> replyOf(std::size_t size, std::initializer_list<uint8_t> head);

} // namespace TransportTest
