#pragma once

#include "core/DevicePtr.h"

namespace Schema {

// The device that carries the commands of the given one: the nearest storage system at or above it,
// else the nearest array controller; a storage system anywhere above wins over a nearer controller.
// The walk upwards stops at a device marked deleted. Null when there is none, or no device.
Core::DevicePtr FindController(Core::DevicePtr device);

} // namespace Schema
