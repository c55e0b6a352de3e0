#pragma once

// Helpers of the configuration tests: what a filter answers, attributes set as a read would
// leave them, and an operation performed by a host with its arguments.

#include "core/AttributeSource.h"
#include "core/Device.h"
#include "core/DeviceOperation.h"
#include "core/FilterReturn.h"

#include <string>
#include <utility>
#include <vector>

namespace ConfigurationScene {

// The attribute's text, or "(absent)".
std::string text(const Core::AttributeSource &source, const char *name);
// "available", or the reason the filter gives.
std::string reasonOf(const Core::FilterReturn &answer);
// Replaces the attribute; null or empty text removes it.
void set(const Core::DevicePtr &device, const char *name, const char *value);
// Performs the operation, which the call takes over, with the arguments given absolute, in order.
Core::OperationReturn perform(const Core::DevicePtr &device, Core::DeviceOperation *operation,
                              const std::vector<std::pair<const char *, std::string>> &arguments = {});

} // namespace ConfigurationScene
