#pragma once

#include "commands/DriveMap.h"

class BMICDevice;

// A set of a controller's logical drives: 4 bytes for a controller of at most 32 logical drives,
// one bit per supported drive beyond.
class LogicalDriveMap : public DriveMap {
public:
    // 4 zeroed bytes.
    LogicalDriveMap();
    // Zeroed and sized for the controller.
    explicit LogicalDriveMap(BMICDevice &device);
    // The other map's bytes and field description, a field map's included.
    LogicalDriveMap(const DriveMap &other) : DriveMap(other) {}
};
