#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Stands in for the kernel's device names: a driver registers a device by name, and "\\.\name" or
// "\\.\Global\name" opens it; I/O control requests go to the handler it registered. Memory locks
// are counted, so tests see that a request's buffers were locked and unlocked.
namespace kernel {

using DeviceHandle = std::intptr_t;
constexpr DeviceHandle invalidDeviceHandle = -1;

// Answers the request: true on success, with the bytes written to the output.
using IoControlHandler = std::function<bool(std::uint32_t code, const void *input, std::size_t inputSize, void *output,
                                            std::size_t outputSize, std::uint32_t &returned)>;

void registerDevice(std::u16string_view name, IoControlHandler handler);
void unregisterDevice(std::u16string_view name);

// invalidDeviceHandle when no registered device has the name.
DeviceHandle openDevice(std::u16string_view path);
void closeDevice(DeviceHandle handle);
bool deviceIoControl(DeviceHandle handle, std::uint32_t code, const void *input, std::size_t inputSize, void *output,
                     std::size_t outputSize, std::uint32_t &returned);

// Locking a region into physical memory for the length of a request, and releasing it.
bool lockMemory(const void *address, std::size_t size);
void unlockMemory(const void *address, std::size_t size);

} // namespace kernel
