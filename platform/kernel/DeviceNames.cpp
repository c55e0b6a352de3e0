/*
 * Keeps a table of device names with their handlers, and a table of open handles that refer to
 * devices by name. Opening a path looks up its lowered name and hands out a number; a request goes
 * from the handle to the name to the handler. One mutex guards the tables and the lock counters,
 * and the control functions read or clear that same state.
 */
#include "platform/kernel/DeviceNames.h"
#include "platform/kernel/DeviceNamesControl.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace kernel {

namespace {

struct Devices {
    std::mutex mutex;
    std::map<std::u16string, IoControlHandler> byName; // lower-case ASCII names
    std::map<DeviceHandle, std::u16string> open;
    std::map<std::u16string, std::uint32_t> openAttempts; // by lower-case name, registered or not
    DeviceHandle next = 1;
    std::uint32_t locksTaken = 0;
    std::uint32_t locksHeld = 0;
};

// Built on first use, so it is ready even for callers that run during static initialisation.
Devices &devices()
{
    static Devices instance;
    return instance;
}

// Folds just A to Z; other letters must match exactly.
std::u16string lowered(std::u16string_view text)
{
    std::u16string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char16_t unit) { return unit >= u'A' && unit <= u'Z' ? unit + (u'a' - u'A') : unit; });
    return lower;
}

// The device name behind "\\.\" or "\\.\Global\"; empty for any other path.
std::u16string deviceName(std::u16string_view path)
{
    constexpr std::u16string_view local = u"\\\\.\\";
    constexpr std::u16string_view global = u"global\\";
    if (!path.starts_with(local))
        return {};
    // Lowering comes before the prefix test, so "Global\" is recognised in any case.
    std::u16string rest = lowered(path.substr(local.size()));
    if (rest.starts_with(global))
        rest.erase(0, global.size());
    return rest;
}

} // namespace

void registerDevice(std::u16string_view name, IoControlHandler handler)
{
    std::lock_guard lock(devices().mutex);
    // Registering a name again replaces its handler, and handles already open reach the new one
    // because they store the name.
    devices().byName[lowered(name)] = std::move(handler);
}

void unregisterDevice(std::u16string_view name)
{
    std::lock_guard lock(devices().mutex);
    devices().byName.erase(lowered(name));
}

DeviceHandle openDevice(std::u16string_view path)
{
    std::lock_guard lock(devices().mutex);
    const std::u16string name = deviceName(path);
    // Counted before the lookup, so failed opens show up too; a path without the device prefix is
    // not counted.
    if (!name.empty())
        ++devices().openAttempts[name];
    if (name.empty() || !devices().byName.contains(name))
        return invalidDeviceHandle;
    const DeviceHandle handle = devices().next++;
    devices().open[handle] = name;
    return handle;
}

void closeDevice(DeviceHandle handle)
{
    std::lock_guard lock(devices().mutex);
    devices().open.erase(handle);
}

bool deviceIoControl(DeviceHandle handle, std::uint32_t code, const void *input, std::size_t inputSize, void *output,
                     std::size_t outputSize, std::uint32_t &returned)
{
    // The handler is copied under the lock and called after its release. A handler that calls
    // lockMemory or another function here would otherwise deadlock, as the mutex is not recursive.
    IoControlHandler handler;
    {
        std::lock_guard lock(devices().mutex);
        const auto open = devices().open.find(handle);
        // A handle stays in the table when its device is unregistered, but its requests fail until
        // the name is registered again.
        if (open == devices().open.end() || !devices().byName.contains(open->second))
            return false;
        handler = devices().byName[open->second];
    }
    returned = 0;
    return handler(code, input, inputSize, output, outputSize, returned);
}

bool lockMemory(const void *address, std::size_t size)
{
    // Nothing is pinned; the call is just counted. Null or empty regions are refused here and
    // ignored on unlock, which keeps the counts balanced.
    if (address == nullptr || size == 0)
        return false;
    std::lock_guard lock(devices().mutex);
    ++devices().locksTaken;
    ++devices().locksHeld;
    return true;
}

void unlockMemory(const void *address, std::size_t size)
{
    if (address == nullptr || size == 0)
        return;
    std::lock_guard lock(devices().mutex);
    // The counter is unsigned, so an extra unlock must not take it below 0.
    if (devices().locksHeld > 0)
        --devices().locksHeld;
}

namespace control {

std::uint32_t memoryLocksTaken()
{
    std::lock_guard lock(devices().mutex);
    return devices().locksTaken;
}

std::uint32_t memoryLocksHeld()
{
    std::lock_guard lock(devices().mutex);
    return devices().locksHeld;
}

std::uint32_t openDeviceHandles()
{
    std::lock_guard lock(devices().mutex);
    return static_cast<std::uint32_t>(devices().open.size());
}

std::uint32_t openAttempts(std::u16string_view name)
{
    std::lock_guard lock(devices().mutex);
    const auto found = devices().openAttempts.find(lowered(name));
    return found == devices().openAttempts.end() ? 0 : found->second;
}

void forgetOpenAttempts(std::u16string_view name)
{
    std::lock_guard lock(devices().mutex);
    devices().openAttempts.erase(lowered(name));
}

// The next handle number is left as it is, so a handle from before the reset cannot match a later
// one.
void resetDevices()
{
    std::lock_guard lock(devices().mutex);
    devices().byName.clear();
    devices().open.clear();
    devices().openAttempts.clear();
    devices().locksTaken = 0;
    devices().locksHeld = 0;
}

} // namespace control

} // namespace kernel
