#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Test controls of the device setup stand-in; the product never includes this.
namespace devices::control {

// Adds a device class of that name.
void addDeviceClass(const std::u16string &guid, const std::u16string &className);
// The class installer and the driver update ask for a restart from now on, or fail with the code
// (0: succeed).
void askReboot(bool reboot);
void failDeviceInstall(std::uint32_t code);
void resetDeviceSetup();
// The hardware identifiers the driver update was asked for, in order.
std::vector<std::u16string> driverUpdates();

} // namespace devices::control
