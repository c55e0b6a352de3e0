/*
 * Lists the present devices by walking the registry's device tree, and reads their hardware
 * identifiers. A device is its key three levels below the Enum key, and it is present as long as
 * that key has a "Control" subkey. The control functions plug devices in and out by writing those
 * same keys, so no separate list has to be kept in step.
 */
#include "platform/devices/DevicesControl.h"
#include "platform/devices/PresentDevices.h"

#include "platform/registry/RegistryStore.h"

#include <atomic>

namespace devices {

namespace {

constexpr std::u16string_view devicesKey = u"System\\CurrentControlSet\\Enum";
constexpr registry::Root localMachine = registry::Root::LocalMachine;

std::atomic<std::uint32_t> enumerationCount{0};

std::u16string keyOf(const std::u16string &instance)
{
    return std::u16string(devicesKey) + u"\\" + instance;
}

// The subkey names below a key, in the store's order; enumerations stop after 4096 as any walk
// the system drives does.
std::vector<std::u16string> children(const std::u16string &path)
{
    constexpr std::uint32_t longestWalk = 4096;
    std::vector<std::u16string> names;
    std::u16string name;
    for (std::uint32_t index = 0; index < longestWalk; ++index) {
        // Any answer but success ends the walk, so a missing key gives an empty list.
        if (registry::enumKey(localMachine, path, index, name) != registry::Success)
            break;
        names.push_back(name);
    }
    return names;
}

} // namespace

std::vector<std::u16string> presentDevices()
{
    // Counted on entry, so a walk that finds nothing counts too.
    ++enumerationCount;
    std::vector<std::u16string> present;
    const std::u16string root(devicesKey);
    // The levels are enumerator, device and instance, which join to a path such as
    // "Root\abc\0000".
    for (const std::u16string &enumerator : children(root))
        for (const std::u16string &device : children(root + u"\\" + enumerator))
            for (const std::u16string &instance : children(root + u"\\" + enumerator + u"\\" + device)) {
                const std::u16string path = enumerator + u"\\" + device + u"\\" + instance;
                if (registry::openKey(localMachine, keyOf(path) + u"\\Control") == registry::Success)
                    present.push_back(path);
            }
    return present;
}

bool hardwareIdBytes(const std::u16string &instance, std::vector<std::uint8_t> &bytes)
{
    registry::Value value;
    // A value of another type is refused like a missing one, and bytes is then left unchanged.
    if (registry::queryValue(localMachine, keyOf(instance), u"HardwareID", value) != registry::Success ||
        value.type != registry::MultiSz)
        return false;
    bytes = value.data;
    return true;
}

namespace control {

void addDevice(const std::u16string &instance, const std::vector<std::u16string> &hardwareIds)
{
    registry::createKey(localMachine, keyOf(instance), false);
    registry::setValue(localMachine, keyOf(instance), u"HardwareID",
                       registry::Value{registry::MultiSz, registry::multiStringBytes(hardwareIds)});
    // Created last, after the identifiers are stored, so the device does not show up as present
    // without them.
    registry::createKey(localMachine, keyOf(instance) + u"\\Control", true);
}

void removeDevice(const std::u16string &instance)
{
    // Only the subkey goes, so hardwareIdBytes still answers for the unplugged device;
    // devices::removeDevice deletes the whole key instead.
    registry::deleteKey(localMachine, keyOf(instance) + u"\\Control");
}

std::uint32_t enumerations()
{
    return enumerationCount;
}

void resetEnumerations()
{
    enumerationCount = 0;
}

} // namespace control

} // namespace devices
