#pragma once

// Helpers of the spare tests: the physical drives of a discovered fleet by device number, what the
// tree says of them, and the controller's spare mode set as its information read would leave it.

#include "core/Device.h"
#include "schema/Array.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace SpareScene {

// The fleet's array discovered and read with its physical drives (discovered on the controller,
// each read), as every later reenumeration discovers and reads them again; null without an array.
Core::DevicePtr arrayWithDrives(const std::string &fleet);
// The physical drives at or below the device discovered and read as above.
void discoverDrivesBelow(const Core::DevicePtr &device);

// The physical drive of the device number; null when there is none.
Core::DevicePtr physicalDrive(int number);
// Its unique id, or "(no drive)".
std::string idOf(int number);
// The device number of the physical drive with the unique id, as text; the id itself when none has it.
std::string numberOfId(const std::string &id);
// Its ATTR_NAME_DRIVE_TYPE, or "(no drive)".
std::string driveType(int number);
// The device numbers in the array's spare map, rising.
std::vector<int> spareNumbers(const Core::DevicePtr &array);
// The drive is the array's only data drive.
void onlyDataDrive(Schema::Array &array, int number);
// The controller's private spare-mode attribute: predictive spare rebuild enabled or disabled.
void setPredictiveSpareRebuild(const Core::DevicePtr &controller, bool enabled);
std::vector<uint8_t> bytesAt(const std::vector<uint8_t> &data, std::size_t offset, std::size_t length);

} // namespace SpareScene
