#pragma once

// Helpers of the settings tests: an operation performed by a host with its arguments, and what
// the result and the simulated library saw.

#include "core/Capability.h"
#include "core/Device.h"
#include "core/DeviceOperation.h"
#include "platform/ostrel/include/ostrel_sim.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace SettingsScene {

using Arguments = std::vector<std::pair<std::string, std::string>>;

// Physical-drive discovery attached on array controllers, with the schema hooks of module start.
void attachPhysicalDrives();

// Performs the operation on the device with the arguments, each given absolute, in order.
Core::OperationReturn perform(const Core::DevicePtr &device, const Core::DeviceOperationPtr &operation,
                              const Arguments &arguments);

// The attribute's text, or "(absent)".
std::string text(const Core::AttributeSource &source, const char *name);

// The values that the argument description offers for the first argument, each followed by
// " (default)" and " (current)" where it is marked so.
std::vector<std::string> offeredValues(const Core::CapabilityPtr &description, const char *argument);

// The data of the last BMIC request of the opcode that carried data to the named controller
// (secrets blanked), empty when none did.
std::vector<uint8_t> lastDataOut(const char *device, uint8_t opcode);

// The requests of the library function that the log holds, oldest first.
std::vector<OstrelSim::LogEntry> callsOf(OstrelSim::Function function);

} // namespace SettingsScene
