#pragma once

#include "platform/kernel/DeviceNames.h"

#include <cstdint>

// A device opened by its system device name, and the I/O control requests sent to it. A request's
// buffers are locked into memory while it runs (a buffer used both ways once) and unlocked after
// it, whatever its outcome.
class CDeviceHandle {
public:
    CDeviceHandle() = default;
    virtual ~CDeviceHandle() { Close(); }
    CDeviceHandle(const CDeviceHandle &) = delete;
    CDeviceHandle &operator=(const CDeviceHandle &) = delete;

    // Opens the device for reading and writing, shared both ways; 1 when it opened.
    int Open(const char16_t *deviceName);
    int IsOpen() const { return handle_ != kernel::invalidDeviceHandle ? 1 : 0; }
    kernel::DeviceHandle GetHandle() const { return handle_; }
    void Close();
    // Non-zero on success.
    int IoControl(std::uint32_t code, void *output, std::uint32_t outputSize, const void *input,
                  std::uint32_t inputSize);
    int IoControlWithCount(std::uint32_t code, void *output, std::uint32_t outputSize, const void *input,
                           std::uint32_t inputSize, std::uint32_t *returned);

private:
    kernel::DeviceHandle handle_ = kernel::invalidDeviceHandle;
};

// 1 when the system's health driver is present: its device opens ("\\.\Global\Zovhlth" on
// systems with the terminal-services suite, else "\\.\Zovhlth"); it is closed again.
int openHealthDriver();
