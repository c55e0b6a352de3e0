#pragma once

#include "commands/DriveMap.h"

#include <cstdint>

class BMICDevice;

// A set of a controller's physical drives: 16 bytes for a controller of at most 128 physical
// drives, one bit per supported drive beyond. Maps built here keep the default description of an
// integer field, so loading or storing one of more than 8 bytes copies nothing: only the field
// maps are meant to read and write payloads.
class PhysicalDriveMap : public DriveMap {
public:
    // 16 zeroed bytes, as for a controller of the legacy layout.
    PhysicalDriveMap();
    // Zeroed and sized for the controller.
    explicit PhysicalDriveMap(BMICDevice &device);
    // Zeroed, one bit per drive of the count.
    explicit PhysicalDriveMap(uint32_t driveCount);
    // The other map's bytes and field description, a field map's included.
    PhysicalDriveMap(const DriveMap &other) : DriveMap(other) {}
};
