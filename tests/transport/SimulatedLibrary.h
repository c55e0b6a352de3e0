#pragma once

// A small simulated machine for the transport's tests, driven through the library's own
// functions: what reached the library is read back from its request log.

#include "platform/ostrel/include/ostrel.h"
#include "platform/ostrel/include/ostrel_sim.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace TransportTest {

// Two controllers: the first permits the special SCSI kinds and has an enclosure processor
// behind it, the second permits neither.
class SimulatedLibrary : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void *permittingController() const { return controllers_.at(0); }
    void *restrictingController() const { return controllers_.at(1); }

    // The control requests the library received since the scene was set, in order.
    static std::vector<OstrelSim::LogEntry> controlRequests();
    // Every call of the given function since the scene was set.
    static std::vector<OstrelSim::LogEntry> calls(OstrelSim::Function function);
    // A fault on control requests of the given control code, as often as asked.
    static void failControl(uint32_t controlCode, uint32_t libraryStatus, uint32_t times = OstrelSim::kAlways);
    static void checkCondition(uint32_t controlCode, OstrelSim::Sense sense, uint32_t times = OstrelSim::kAlways);

    static constexpr std::array<uint8_t, 8> kSepAddress = {0, 0, 0, 0, 0, 0, 0x03, 0x41};

private:
    std::vector<void *> controllers_;
};

} // namespace TransportTest
