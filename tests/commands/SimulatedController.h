#pragma once

#include "foundation/RecordingClock.h"
#include "platform/ostrel/include/ostrel.h"
#include "platform/ostrel/include/ostrel_sim.h"
#include "transport/ConcreteBMICDevice.h"
#include "transport/SCSIStatus.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

// The first array controller of the simulated default fleet, reached through a real BMIC facet.
// The fleet's model knows few BMIC opcodes, so a test scripts the replies it needs; the request log
// shows what reached the library. Retry waits go to a recording clock and return at once.
class SimulatedControllerTest : public ::testing::Test {
protected:
    static constexpr const char *controllerName = "ctl0";

    void SetUp() override { resetSimulator(); }

    // The default fleet again, without faults, scripts or logged requests; the controller is
    // enumerated anew since a reset may hand out new handles.
    void resetSimulator()
    {
        OstrelSim::reset();
        void *collection = nullptr;
        ASSERT_EQ(OstrelOpenObject(nullptr, 0x4002, &collection, 0, 0), 0u);
        ASSERT_EQ(OstrelEnumObject(collection, 0x8000, 0, &handle_, 0, 0), 0u);
        OstrelCloseObject(collection);
        OstrelSim::clearRequestLog();
    }

    // Status rows a case registers go with it, so the next case reads outcomes by the built-in rows.
    void TearDown() override
    {
        OstrelSim::reset();
        SCSIStatus::restoreBuiltInRowsForTests();
    }

    ConcreteBMICDevice facet(uint16_t maxLogical = 32, uint16_t maxPhysical = 128, uint8_t optionByte = 0) const
    {
        return ConcreteBMICDevice(handle_, optionByte, maxLogical, maxPhysical);
    }

    // A reply of the given size whose 32-bit total length at offset announces totalLength.
    static std::vector<uint8_t> replyAnnouncing(uint32_t size, uint32_t offset, uint32_t totalLength)
    {
        std::vector<uint8_t> reply(size, 0xA5);
        std::memcpy(reply.data() + offset, &totalLength, sizeof totalLength);
        return reply;
    }

    static OstrelSim::Match bmic(uint8_t opcode)
    {
        OstrelSim::Match match;
        match.device = controllerName;
        match.controlCode = 0x8001;
        match.code = opcode;
        return match;
    }

    static void script(uint8_t opcode, std::vector<uint8_t> reply, uint32_t times = OstrelSim::kAlways)
    {
        OstrelSim::scriptReply({bmic(opcode), std::move(reply), times});
    }

    static void checkCondition(uint8_t opcode, OstrelSim::Sense sense, uint32_t times = 1)
    {
        OstrelSim::Fault fault;
        fault.match = bmic(opcode);
        fault.scsiStatus = 2;
        fault.sense = sense;
        fault.times = times;
        OstrelSim::injectFault(fault);
    }

    // A CHECK CONDITION that the command bases do not retry.
    static void failOnce(uint8_t opcode) { checkCondition(opcode, {5, 0x24, 0}); }

    // A UNIT ATTENTION, which the command bases retry.
    static void unitAttention(uint8_t opcode, uint32_t times = 1) { checkCondition(opcode, {6, 0x29, 0}, times); }

    // The BMIC requests that reached the controller, oldest first.
    static std::vector<OstrelSim::LogEntry> bmicRequests()
    {
        std::vector<OstrelSim::LogEntry> requests;
        for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog()) {
            if (entry.function == OstrelSim::Function::ControlObject && entry.code == 0x8001) {
                requests.push_back(entry);
            }
        }
        return requests;
    }

    static std::vector<uint32_t> sentLengths()
    {
        std::vector<uint32_t> lengths;
        for (const OstrelSim::LogEntry &entry : bmicRequests()) {
            lengths.push_back(entry.dataLength);
        }
        return lengths;
    }

    Common::RecordingClock clock_;
    void *handle_ = nullptr;
};
