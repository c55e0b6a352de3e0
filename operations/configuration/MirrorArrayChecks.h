#pragma once

#include "core/Device.h"
#include "core/FilterReturn.h"
#include "foundation/String.h"

namespace Operations {

// What splitting and joining mirrored arrays both ask of an array and its logical drives.

// The first checks of both filters: the controllers in order, split mirrors supported, and the
// array OK (or only its spare too small).
Core::FilterReturn EvaluateMirrorArrayBasics(const Core::DevicePtr &array);
// RAID 1 or 10, and RAID 1JMV or 10JMV, as the logical drive's RAID attribute says.
bool IsTwoWayMirror(const Core::DevicePtr &drive);
bool IsThreeWayMirror(const Core::DevicePtr &drive);
// The first device at or below the controller with the unique id, or null.
Core::DevicePtr DeviceWithUniqueId(const Core::DevicePtr &controller, const Common::string &id);

} // namespace Operations
