/*
 * The constructors differ only in the byte count they pass to SetLayout; offset 0 and the two last
 * arguments stay the same.
 */
#include "commands/PhysicalDriveMap.h"

PhysicalDriveMap::PhysicalDriveMap()
{
    constexpr uint32_t legacyBytes = 16;
    SetLayout(0, legacyBytes, true, 0);
}

PhysicalDriveMap::PhysicalDriveMap(BMICDevice &device)
{
    SetLayout(0, bitmapBytesForController(device, DriveKind::physical), true, 0);
}

PhysicalDriveMap::PhysicalDriveMap(uint32_t driveCount)
{
    SetLayout(0, bitmapBytesFor(driveCount), true, 0);
}
