/*
 * Lays out a new map at offset 0, with its width fixed or taken from the controller.
 */
#include "commands/LogicalDriveMap.h"

LogicalDriveMap::LogicalDriveMap()
{
    constexpr uint32_t legacyBytes = 4;
    SetLayout(0, legacyBytes, true, 0);
}

LogicalDriveMap::LogicalDriveMap(BMICDevice &device)
{
    SetLayout(0, bitmapBytesForController(device, DriveKind::logical), true, 0);
}
