#pragma once

#include "platform/ostrel/include/ostrel_sim.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

// A simulated machine described by a fleet text, loaded for one test; the simulator starts from
// its reset state, so faults and the request log of other tests do not leak in.
class FleetScene : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the fleet; a refused description fails the test with the simulator's message.
    void load(const std::string &json);
    // BMIC requests of the opcode that reached the named device since the log was cleared.
    int bmicRequests(const std::string &device, uint8_t opcode) const;
    // Every control request that reached the named device.
    int controlRequests(const std::string &device) const;

    // A storage-system controller behind an adapter or controller: its fleet description.
    static std::string remote(const std::string &name, const std::string &productId,
                              const std::string &chassisSerialNumber, const std::string &more = "");
    // One adapter with the given remote devices, and nothing else.
    static std::string adapterWith(const std::string &remotes);

private:
    std::string path_;
};
