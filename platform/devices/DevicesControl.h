#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Test controls of the present-device stand-in; the product never includes this.
namespace devices::control {

// Adds a present device with its hardware identifiers, in order.
void addDevice(const std::u16string &instance, const std::vector<std::u16string> &hardwareIds);
// Unplugs the device: its key stays, it is no longer present.
void removeDevice(const std::u16string &instance);

// The enumerations of present devices since the last reset.
std::uint32_t enumerations();
void resetEnumerations();

} // namespace devices::control
