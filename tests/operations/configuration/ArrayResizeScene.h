#pragma once

// Fleets of ctl0 with one or more arrays and unassigned drives, discovered with their physical
// drives read, and the controller ready for transformations: what the operations that add drives
// to an array, take them out or lay its logical drives out again are tested on.

#include "core/Capability.h"
#include "core/Device.h"
#include "core/FilterReturn.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ArrayResizeScene {

// Discovers the logical drives of the fleet over `driveCount` physical drives of 1,000,000
// blocks, reads every array, logical and physical drive, and empties the request log. Returns
// the array that holds logical drive 0.
Core::DevicePtr discoverArray(const std::string &logicalDrives, int driveCount);
Core::DevicePtr physicalDrive(int number);
std::string physicalDriveId(int number);
// The array that holds the logical drive.
Core::DevicePtr arrayOf(int logicalDrive);
uint32_t dataDriveCount(const Core::DevicePtr &array);
// A number attribute; 0 when absent.
uint64_t number(const Core::DevicePtr &device, const char *name);
// Physical drives are discovered below array controllers from here on.
void attachPhysicalDrives();
// Sets the controller's private unsigned 16-bit attribute.
void setPrivateNumber(const Core::DevicePtr &device, const char *name, unsigned short value);
// Each offered type of the class as "TYPE minimum/maximum/increment", "*" after the default, and
// the ids it offers; or the root's unavailable reason.
std::vector<std::string> offeredCounts(const Core::CapabilityPtr &root, const char *typeName);
std::vector<std::string> offeredIds(const Core::CapabilityPtr &root, const char *typeName, const char *type);
// Rediscovers the controller and reads everything again.
void rediscover();

} // namespace ArrayResizeScene
