#pragma once

// The simulator's default fleet reached through the command cache, switched on by each test as
// it needs. What the cache let through is read back from the simulator's request log.

#include "platform/ostrel/include/ostrel.h"
#include "platform/ostrel/include/ostrel_sim.h"
#include "transport/cache/CachedOstrelCacheSettings.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace CacheTest {

using Options = std::array<uint8_t, 4>;
using Bytes = std::vector<uint8_t>;

// Bytes counting up from the start value, wrapping at 256.
Bytes counting(std::size_t size, uint8_t start);

// A BMIC request as the gateway gets it; the payload is the outgoing data, padded to the length.
struct BmicCall {
    uint8_t opcode = 0x64;
    uint32_t parameter = 0;
    uint16_t index = 0;
    uint32_t dataLength = 512;
    uint32_t senseLength = 32;
    uint32_t tag = 0;
    uint32_t direction = OSTREL_DIRECTION_IN;
    uint32_t flags = 0;
    Bytes payload{};
};

// A SCSI request to a controller as the gateway gets it.
struct ScsiCall {
    Bytes cdb{};
    uint32_t dataLength = 0;
    uint32_t direction = OSTREL_DIRECTION_IN;
    uint32_t flags = 0;
    uint32_t senseLength = 32;
};

// What the caller saw: the status, its buffers and the record's outputs.
struct Answer {
    uint32_t status = 0;
    Bytes data{};
    Bytes sense{};
    uint8_t scsiStatus = 0;
    uint16_t commandStatus = 0;
    uint32_t senseLength = 0;
};

constexpr uint8_t kAsk = 0;
constexpr uint8_t kOff = 1;
constexpr uint8_t kOn = 2;

class CacheScene : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

public:
    // Gives the four option bytes and answers them as the cache wrote them back.
    static Options options(Options bytes);
    // The cache on, with the virtual state, new objects enabled and inheriting as asked.
    static void switchOn(bool virtualState = false, bool newObjectsEnabled = true, bool inherit = true);
    // The array controllers enumerated through the wrappers, and a class of one's children.
    static std::vector<void *> controllers();
    static std::vector<void *> children(void *parent, uint32_t childClass);
    // Each of the handle's three settings asked and answered (2 on, 1 off); the status apart.
    static CachedOstrelObjectState ask(void *handle);
    static uint32_t setEnabled(void *handle, bool enabled);
    static uint32_t flush(void *handle, bool recursive);
    // Calls of one function of the library since the test began (or the log was cleared).
    static std::vector<OstrelSim::LogEntry> calls(OstrelSim::Function function);
    static Answer bmic(void *handle, const BmicCall &call);
    static Answer scsi(void *handle, const ScsiCall &call);
    // The next matching BMIC read of the controller gets these bytes in place of its own reply.
    static void scriptBmic(uint8_t opcode, const Bytes &data);
    static std::size_t controlRequests() { return calls(OstrelSim::Function::ControlObject).size(); }
    // A property read through the wrapper into a fresh buffer of the given length.
    static uint32_t readProperty(void *handle, uint32_t infoType, uint32_t length);
};

} // namespace CacheTest
