#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Stands in for the device installation services beyond the present-device list: device classes
// are the keys below the local machine's "System\CurrentControlSet\Control\Class" named by their
// GUIDs, with the class name in their "Class" value; devices are their keys below "Enum".
namespace devices {

// The GUIDs of the classes of that name (without regard to case), at most max of them.
std::vector<std::u16string> classGuidsFromName(const std::u16string &className, std::size_t max);
// Removes the device's key and everything below it; false when there is no such device.
bool removeDevice(const std::u16string &instance);

} // namespace devices
