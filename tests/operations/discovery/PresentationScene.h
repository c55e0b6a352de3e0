#pragma once

// Small trees for the presentation tests: devices of the schema types put by hand below a root of
// their own, with the attributes that discovery would have published on them.

#include "core/Device.h"
#include "core/DeviceOperation.h"

#include <string>
#include <utility>
#include <vector>

namespace PresentationScene {

using Attributes = std::vector<std::pair<const char *, std::string>>;

// A root of its own, outside the process's tree.
Core::DevicePtr newRoot();

// The device put below the parent, with the attributes published on it (replacing any the type
// published itself).
Core::DevicePtr below(const Core::DevicePtr &parent, Core::Device *device, const Attributes &attributes = {});

// Performs the operation on the device, expects a success that carries nothing but the status,
// the unique id and the operation name, and gives the attribute's text afterwards, or "(absent)".
std::string performedText(const Core::DevicePtr &device, Core::DeviceOperation *operation, const char *attribute);

} // namespace PresentationScene
