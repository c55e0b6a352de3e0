#pragma once

// Helpers of the configuration tests: what a filter answers, attributes set as a read would
// leave them, and an operation performed by a host with its arguments.

#include "core/AttributeSource.h"
#include "core/Capability.h"
#include "core/Device.h"
#include "core/DeviceOperation.h"
#include "core/FilterReturn.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ConfigurationScene {

// The attribute's text, or "(absent)".
std::string text(const Core::AttributeSource &source, const char *name);
// "available", or the reason the filter gives.
std::string reasonOf(const Core::FilterReturn &answer);
// Replaces the attribute; null or empty text removes it. A device that the tree lacks (a discovery
// that could not read it) takes nothing, in this and the next.
void set(const Core::DevicePtr &device, const char *name, const char *value);
// Sets the private attribute to the text.
void setPrivateText(const Core::DevicePtr &device, const char *name, const char *value);
// Each argument of the description as "NAME: value value ...", each value shown through the
// function given (as it is by default) and followed by " (default)" and " (current)" where marked.
std::vector<std::string> offeredArguments(const Core::CapabilityPtr &description,
                                          const std::function<std::string(const std::string &)> &shown = {});
// The data of the last BMIC request of the opcode that carried data to the named controller
// (secrets blanked), empty when none did.
std::vector<uint8_t> lastDataOut(const char *controller, uint8_t opcode);
// The arguments of the largest drive of the level that a create's description offers, through its
// default stripe and sectors; none when it offers no such drive.
std::vector<std::pair<const char *, std::string>> largestOffered(const Core::CapabilityPtr &description,
                                                                 const char *level);
// Performs the operation, which the call takes over, with the arguments given absolute, in order.
Core::OperationReturn perform(const Core::DevicePtr &device, Core::DeviceOperation *operation,
                              const std::vector<std::pair<const char *, std::string>> &arguments = {});

} // namespace ConfigurationScene
