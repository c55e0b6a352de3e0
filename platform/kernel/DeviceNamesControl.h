#pragma once

#include <cstdint>

// Test controls of the device-name stand-in; the product never includes this.
namespace kernel::control {

// The memory locks taken, and those still held, since the last reset; the handles still open.
std::uint32_t memoryLocksTaken();
std::uint32_t memoryLocksHeld();
std::uint32_t openDeviceHandles();
// No device registered, no handle open, the counts cleared.
void resetDevices();

} // namespace kernel::control
