#pragma once

// Scenes for the controller flash and maintenance tests: the simulated controller ctl0
// (SIMCTL001) discovered as the flash engine discovers it, the operations performed on it as a
// host performs them by name, and what the controller received.

#include "core/Device.h"
#include "core/DeviceOperation.h"
#include "platform/ostrel/include/ostrel_sim.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ControllerScene {

// Loads a fleet of ctl0 with the further controller keys (each after a comma), discovers it and
// gives the controller; the request log is empty afterwards.
Core::DevicePtr discoverController(const std::string &keys = "");

// A physical drive put below the device by hand with the given device number text (null leaves
// the attribute out), as drive discovery would; a second drive of the same number below the
// same parent is the first one.
Core::DevicePtr driveBelow(const Core::DevicePtr &parent, const char *deviceNumber);

using Arguments = std::vector<std::pair<std::string, std::string>>;
// Performs the operation on the device with the arguments, each given absolute.
Core::OperationReturn perform(const Core::DevicePtr &device, const Core::DeviceOperationPtr &operation,
                              const Arguments &arguments);

// The image arguments of the bytes: their address and their length, as decimal text.
Arguments imageArguments(const std::vector<uint8_t> &image);

// The BMIC requests that reached the named device, oldest first.
std::vector<OstrelSim::LogEntry> bmicRequestsTo(const std::string &device);

// The next BMIC request to ctl0 of the opcode and parameter ends in CHECK CONDITION with sense
// 5/0x2C/ascq and command status 1.
void refuseOnce(uint8_t opcode, uint32_t parameter, uint8_t ascq = 0);
// The controller carries the next such request out, then answers it with a failing command status.
void refuseOnceAfterTaking(uint8_t opcode, uint32_t parameter);

} // namespace ControllerScene
