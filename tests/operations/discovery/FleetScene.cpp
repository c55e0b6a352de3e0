/*
 * Backs each test with a temporary fleet file and reads the simulator's request log for
 * assertions. SetUp reserves the file, load writes a description into it and hands its path to the
 * simulator, and the two counters scan what was logged afterwards. The static builders nest into
 * one JSON text: remote makes a device object and adapterWith wraps it.
 */
#include "FleetScene.h"

#include <cstdio>
#include <fstream>
#include <unistd.h>

void FleetScene::SetUp()
{
    OstrelSim::reset();
    char name[] = "/tmp/fleet-XXXXXX";
    const int descriptor = mkstemp(name);
    ASSERT_NE(descriptor, -1);
    // mkstemp has created the file as well as its name; load reopens it by path, so the descriptor
    // is not needed.
    close(descriptor);
    path_ = name;
}

void FleetScene::TearDown()
{
    std::remove(path_.c_str());
    OstrelSim::reset();
}

void FleetScene::load(const std::string &json)
{
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // loadFleet reads it.
    std::ofstream(path_) << json;
    const OstrelSim::LoadResult loaded = OstrelSim::loadFleet(path_);
    ASSERT_TRUE(loaded.ok) << loaded.message;
    // Counts start after the load.
    OstrelSim::clearRequestLog();
}

int FleetScene::bmicRequests(const std::string &device, uint8_t opcode) const
{
    int count = 0;
    for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog()) {
        if (entry.function == OstrelSim::Function::ControlObject && entry.device == device &&
            entry.code == OSTREL_CONTROL_BMIC && entry.opcode == opcode)
            ++count;
    }
    return count;
}

int FleetScene::controlRequests(const std::string &device) const
{
    int count = 0;
    for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog()) {
        if (entry.function == OstrelSim::Function::ControlObject && entry.device == device)
            ++count;
    }
    return count;
}

std::string FleetScene::remote(const std::string &name, const std::string &productId,
                               const std::string &chassisSerialNumber, const std::string &more)
{
    return R"({"name": ")" + name + R"(", "productId": ")" + productId + R"(", "serialNumber": "SN-)" + name +
           R"(", "chassisSerialNumber": ")" + chassisSerialNumber + "\"" + (more.empty() ? "" : ", " + more) + "}";
}

std::string FleetScene::adapterWith(const std::string &remotes)
{
    return R"({"libraryVersion": "8.60.2.0", "hostBusAdapters": [{"name": "hba0", "remoteDevices": [)" + remotes +
           "]}]}";
}
