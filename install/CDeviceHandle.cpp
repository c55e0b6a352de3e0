/*
 * Keeps one kernel handle whose invalid value doubles as the closed state, so Close() may be
 * repeated freely and a failed open needs no cleanup. Both request methods meet in
 * IoControlWithCount(), which brackets the kernel call with the locking.
 */
#include "install/CDeviceHandle.h"

#include "install/SystemFunctions.h"

int CDeviceHandle::Open(const char16_t *deviceName)
{
    // Overwriting an open handle would lose it without closing the device.
    Close();
    if (deviceName != nullptr)
        handle_ = kernel::openDevice(deviceName);
    return IsOpen();
}

void CDeviceHandle::Close()
{
    if (!IsOpen())
        return;
    kernel::closeDevice(handle_);
    handle_ = kernel::invalidDeviceHandle;
}

int CDeviceHandle::IoControl(std::uint32_t code, void *output, std::uint32_t outputSize, const void *input,
                             std::uint32_t inputSize)
{
    std::uint32_t returned = 0;
    return IoControlWithCount(code, output, outputSize, input, inputSize, &returned);
}

int CDeviceHandle::IoControlWithCount(std::uint32_t code, void *output, std::uint32_t outputSize, const void *input,
                                      std::uint32_t inputSize, std::uint32_t *returned)
{
    // The same address both ways is locked with outputSize alone; inputSize then goes just to the
    // request.
    const bool separateInput = input != output;
    kernel::lockMemory(output, outputSize);
    if (separateInput)
        kernel::lockMemory(input, inputSize);
    std::uint32_t count = 0;
    const bool done = kernel::deviceIoControl(handle_, code, input, inputSize, output, outputSize, count);
    kernel::unlockMemory(output, outputSize);
    if (separateInput)
        kernel::unlockMemory(input, inputSize);
    if (returned != nullptr)
        *returned = count;
    return done ? 1 : 0;
}

int openHealthDriver()
{
    // The destructor closes the device after Open()'s result is taken.
    CDeviceHandle device;
    return device.Open(hasTerminalServicesSuite() != 0 ? u"\\\\.\\Global\\Zovhlth" : u"\\\\.\\Zovhlth");
}
