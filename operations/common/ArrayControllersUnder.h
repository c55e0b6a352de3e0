#pragma once

#include "core/Device.h"

// The array controllers that a device's settings reach: those at or below its controller (the
// nearest storage system above it, else its array controller), depth first, deleted ones left
// out. Empty when the device has no controller.
Core::DeviceList arrayControllersUnder(const Core::DevicePtr &device);
