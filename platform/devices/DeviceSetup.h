#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Stands in for the device installation services beyond the present-device list: device classes
// are the keys below the local machine's "System\CurrentControlSet\Control\Class" named by their
// GUIDs, with the class name in their "Class" value; devices are their keys below "Enum". The
// drivers of an INF are the install sections of its models (the sections that its "Manufacturer"
// lines name); installing a device's driver records "Driver" and the INF's first service as
// "Service" on the device's key, and marks it present. Answers are the system's error codes.
namespace devices {

enum SetupError : std::uint32_t {
    SetupSuccess = 0,
    SetupFileNotFound = 2,
    NoMoreItems = 259,
    InvalidClass = 0xE0000209,
    NoSuchDevinst = 0xE000020B,
    DevinstAlreadyExists = 0xE0000207,
    NoCompatDrivers = 0xE0000228,
    NoDriverSelected = 0xE0000203,
};

// A device being created: its instance path, class, the INF its install parameters name, its
// class-driver list and the selected driver's index.
struct DeviceRecord {
    std::u16string instance;
    std::u16string classGuid;
    std::u16string driverPath;
    std::vector<std::u16string> drivers;
    std::size_t selected = 0;
    bool driverSelected = false;
};

// The GUIDs of the classes of that name (without regard to case), at most max of them.
std::vector<std::u16string> classGuidsFromName(const std::u16string &className, std::size_t max);
// Removes the device's key and everything below it; false when there is no such device.
bool removeDevice(const std::u16string &instance);

// A root-enumerated device of the class named "Root\<name>\0000"; not registered yet.
std::uint32_t createRootDevice(const std::u16string &classGuid, const std::u16string &name, DeviceRecord &record);
// Writes the device's key; DevinstAlreadyExists when the instance is taken.
std::uint32_t registerDevice(const DeviceRecord &record);
// The drivers of the INF named as the record's driver path.
std::uint32_t buildClassDriverList(DeviceRecord &record);
// NoMoreItems past the last driver.
std::uint32_t selectDriver(DeviceRecord &record, std::size_t index);
// The class installer: installs the selected driver on the device; reboot tells whether the system
// asks for a restart to finish.
std::uint32_t installDevice(const DeviceRecord &record, bool &reboot);

// The driver update of "newdev.dll": installs the INF's driver on every present device with the
// hardware identifier, when the INF's models list it. NoSuchDevinst when no present device has the
// identifier, NoCompatDrivers when the INF lists no driver for it, SetupFileNotFound when a file that
// the driver's install section copies is not beside the INF, as it is or compressed.
std::uint32_t updateDriverForPlugAndPlayDevices(const std::u16string &hardwareId, const std::u16string &infPath,
                                                bool force, bool &reboot);

} // namespace devices
