/*
 * Builds the fleet with box0, turns it into discovered devices, and reads back what the simulator
 * logged and kept. discover loads a fleet, rediscovers and clears the request log last, so the log
 * functions then see just what a test does itself. initiator and logicalDrive look in the devices
 * of the latest discovery, while the state and log functions ask the simulator directly. The names
 * box0 and BOX1 are fixed in boxFleet and relied on by the functions below it.
 */
#include "tests/operations/settings/HostAccessScene.h"
#include "tests/support/PerformIfShown.h"

#include "tests/support/DiscoveryScene.h"
#include "bench/support/LibraryBringUp.h"

#include "operations/common/InitiatorVocabulary.h"
#include "operations/discovery/DiscoverInitiator.h"

#include "core/Vocabulary.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <unistd.h>

namespace HostAccessScene {

// Pastes both texts in unchecked, so they must fit the JSON around them. With Bus::Fibre, "{}" and
// `, "deviceKey": "K"` the end reads `"hostAccess": {}, "bus": "FIBRE", "sas": false, "deviceKey":
// "K"}]}]}`.
std::string boxFleet(Bus bus, const std::string &hostAccess, const std::string &keys)
{
    const std::string busKeys = bus == Bus::Fibre ? R"("bus": "FIBRE", "sas": false)"
                                : bus == Bus::Sas ? R"("bus": "SCSI", "sas": true)"
                                                  : R"("bus": "SCSI", "sas": false)";
    return R"({"hostBusAdapters": [{"name": "hba0", "wwnPort": "50014380029A1B21", "remoteDevices": [{"name": "box0",
        "productId": "QEV2410s", "chassisSerialNumber": "BOX1", "serialNumber": "BOXCTL1", "firmwareRevision": "0300",
        "hostModes": [{"number": 1, "name": "Standard"}, {"number": 2, "name": "Clustered"}, {"number": 3, "name": "Default"}],
        "logicalDrives": [{"number": 0, "blocks": 1000, "drives": [0, 1], "faultTolerance": 2},
                          {"number": 1, "blocks": 1000, "drives": [0, 1], "faultTolerance": 2}],
        "physicalDrives": [{"number": 0, "blocks": 585937500, "box": 1, "bay": 1},
                           {"number": 1, "blocks": 585937500, "box": 1, "bay": 2}],
        "hostAccess": )" +
           hostAccess + ", " + busKeys + keys + "}]}]}";
}

Core::DevicePtr rediscover()
{
    DiscoveryScene::reenumerate();
    const Core::DevicePtr system =
        DiscoveryScene::deviceWith(ATTR_VALUE_TYPE_STORAGE_SYSTEM, ATTR_NAME_CHASSIS_SERIAL_NUMBER, "BOX1");
    // A fleet without BOX1 gives null back instead of failing here; callers assert on it.
    if (system.get() != nullptr)
        system->Perform(Core::DeviceOperationPtr(new Operations::DiscoverInitiator()));
    return system;
}

Core::DevicePtr discover(const std::string &fleet)
{
    bringUpWholeLibrary();
    DiscoveryScene::loadFleet(fleet);
    const Core::DevicePtr system = rediscover();
    // Cleared after the discovery, whose own requests would otherwise be counted by requestsTo.
    OstrelSim::clearRequestLog();
    return system;
}

Core::DevicePtr initiator(const std::string &id)
{
    return DiscoveryScene::deviceWith(ATTR_VALUE_TYPE_INITIATOR, ATTR_NAME_INITIATOR_ID, id);
}

Core::DevicePtr logicalDrive(unsigned number)
{
    return DiscoveryScene::deviceWith(ATTR_VALUE_TYPE_LOGICAL_DRIVE, ATTR_NAME_DRIVE_NUMBER, std::to_string(number));
}

std::string savedHostAccess()
{
    const std::string path = testing::TempDir() + "state-" + std::to_string(getpid()) + ".json";
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
    // return a string.
    EXPECT_TRUE(OstrelSim::saveFleetState(path).ok);
    std::ifstream file(path);
    const nlohmann::ordered_json state = nlohmann::ordered_json::parse(file);
    std::remove(path.c_str());
    // Both keys are checked before they are read, since operator[] on a const JSON object requires
    // the key to exist.
    if (!state.contains("hostAccess") || !state["hostAccess"].contains("box0"))
        return "(unchanged)";
    return state["hostAccess"]["box0"].dump();
}

std::vector<uint8_t> lastAccessControlOut(uint8_t serviceAction)
{
    const std::optional<OstrelSim::ControllerState> state = OstrelSim::controllerState("box0");
    // An unknown controller and a service action that was not received both give an empty list;
    // contains also keeps at() from throwing.
    if (!state || !state->accessControlOut.contains(serviceAction))
        return {};
    return state->accessControlOut.at(serviceAction);
}

std::vector<OstrelSim::LogEntry> requestsTo(uint8_t opcode, int serviceAction)
{
    std::vector<OstrelSim::LogEntry> found;
    for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog()) {
        if (entry.function != OstrelSim::Function::ControlObject || entry.device != "box0" || entry.opcode != opcode)
            continue;
        // The service action is the low five bits of CDB byte 1, so 0x19 and 0x39 both match 0x19.
        // The size is checked first because a shorter CDB has no such byte, and a negative service
        // action skips the test, leaving the opcode to decide.
        if (serviceAction >= 0 && (entry.cdb.size() < 2 || (entry.cdb[1] & 0x1F) != serviceAction))
            continue;
        found.push_back(entry);
    }
    return found;
}

bool logHoldsNoKey()
{
    for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog()) {
        // The key field is CDB bytes 2 to 9, and one byte other than zero there is enough to fail.
        // Requests to other devices are checked too, not just those to box0.
        if ((entry.opcode == 0x86 || entry.opcode == 0x87) && entry.cdb.size() >= 10 &&
            std::vector<uint8_t>(entry.cdb.begin() + 2, entry.cdb.begin() + 10) != std::vector<uint8_t>(8, 0))
            return false;
    }
    return true;
}

Core::OperationReturn perform(const Core::DevicePtr &device, const Core::DeviceOperationPtr &operation,
                              const std::vector<Argument> &arguments)
{
    // The arguments are added to the operation that was passed in, so callers here hand over a new
    // one for each call.
    for (const Argument &argument : arguments)
        operation->AddArgument(argument.action, argument.name.c_str(), Core::AttributeValue(argument.value.c_str()));
    return performIfShown(device, operation);
}

} // namespace HostAccessScene
