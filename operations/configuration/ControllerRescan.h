#pragma once

#include "core/DevicePtr.h"

namespace Operations {

// While bus rescan is on, has the device's controller rescan its buses so that the host sees
// changed logical drives; the answer is not looked at.
void rescanControllerOf(const Core::DevicePtr &device);

} // namespace Operations
