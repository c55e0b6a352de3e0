#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Stands in for the system's device installation services. A device is a key below the local
// machine's "System\CurrentControlSet\Enum" (enumerator, device, instance) with its "HardwareID"
// multi-string; it is present while it holds the volatile "Control" subkey, as the system marks
// the devices it has started. Later checks read the same keys.
namespace devices {

// The instance paths ("PCI\VEN_1000&DEV_0079\4&1") of the present devices, in key order. Each
// call is one enumeration of the present devices.
std::vector<std::u16string> presentDevices();

// The raw bytes of the device's hardware-identifier list; false when it has none.
bool hardwareIdBytes(const std::u16string &instance, std::vector<std::uint8_t> &bytes);

} // namespace devices
