#pragma once

#include <cstdint>
#include <string_view>

// Test controls of the device-name stand-in; the product never includes this.
namespace kernel::control {

// The memory locks taken, and those still held, since the last reset; the handles still open.
std::uint32_t memoryLocksTaken();
std::uint32_t memoryLocksHeld();
std::uint32_t openDeviceHandles();
// The opens asked for the device name since the last reset, whether a device had it or not.
std::uint32_t openAttempts(std::u16string_view name);
// The opens asked for the device name forgotten, so that its count starts again from 0.
void forgetOpenAttempts(std::u16string_view name);
// No device registered, no handle open, the counts cleared.
void resetDevices();

} // namespace kernel::control
