#pragma once

// Scenes of the host-access tests: a storage system box0 behind the adapter hba0 (whose port is
// host A), with one mirrored logical drive, discovered by a whole-library reenumeration with its
// initiators; and what its controller was sent and keeps.

#include "core/Device.h"
#include "core/DeviceOperation.h"
#include "platform/ostrel/include/ostrel_sim.h"

#include <cstdint>
#include <string>
#include <vector>

namespace HostAccessScene {

inline constexpr char hostA[] = "50014380029A1B21"; // hba0's port, logged in
inline constexpr char hostB[] = "5001438000000B0B";
inline constexpr char hostC[] = "5001438000000C0C";

// The bus of box0's controller and whether it has SAS features.
enum class Bus { Fibre, Sas, Text };

// box0's controller keys beyond the defaults (each after a comma, e.g. `, "deviceKey": "K"`)
// and its `hostAccess` object.
std::string boxFleet(Bus bus, const std::string &hostAccess, const std::string &keys = "");

// Reenumerates the whole library and discovers box0's initiators, which a reenumeration looks for
// before the box's logical drives are known; gives box0's storage system.
Core::DevicePtr rediscover();
// Loads the fleet and rediscovers; the request log starts empty.
Core::DevicePtr discover(const std::string &fleet);

// The initiator of box0 with the id; null when there is none.
Core::DevicePtr initiator(const std::string &id);
// The logical drive of box0 with the number.
Core::DevicePtr logicalDrive(unsigned number);

// What box0's controller keeps now, as its saved state holds it ("(unchanged)" when no write
// changed it): {"accessControl": ..., "acl": [...], "serverNames": [...], ...}.
std::string savedHostAccess();

// The parameter data of box0's last ACCESS CONTROL OUT of the service action, keys zeroed; empty
// when none came.
std::vector<uint8_t> lastAccessControlOut(uint8_t serviceAction);

// The requests that reached box0 with the opcode (and, for 0x86 and 0x87, the service action).
std::vector<OstrelSim::LogEntry> requestsTo(uint8_t opcode, int serviceAction = -1);

// No logged CDB of an ACCESS CONTROL request holds key bytes.
bool logHoldsNoKey();

// Performs the operation with the arguments, each with its action.
struct Argument {
    Core::DeviceOperation::EnAction action;
    std::string name;
    std::string value;
};
Core::OperationReturn perform(const Core::DevicePtr &device, const Core::DeviceOperationPtr &operation,
                              const std::vector<Argument> &arguments);

} // namespace HostAccessScene
