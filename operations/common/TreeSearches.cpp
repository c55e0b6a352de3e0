/*
 * Wraps the device finder in searches by type: one goes up to the nearest array, the others go
 * down to logical drives and, optionally, test their status.
 */
#include "operations/common/TreeSearches.h"

#include "core/DeviceFinder.h"
#include "core/Vocabulary.h"
#include "schema/Vocabulary.h"

namespace Operations {

Core::DevicePtr arrayAbove(const Core::DevicePtr &device)
{
    Core::DeviceFinder finder(device);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY));
    return finder.FindFirst(Core::DeviceFinder::SCOPE_ANCESTORS);
}

Core::DeviceList logicalDrivesBelow(const Core::DevicePtr &device)
{
    Core::DeviceList drives;
    // Returning early keeps a finder from being built on a null device, and makes the status test
    // below answer false for one.
    if (device.get() == nullptr)
        return drives;
    Core::DeviceFinder finder(device);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_LOGICAL_DRIVE));
    finder.FindAll(drives, Core::DeviceFinder::SCOPE_DESCENDANTS);
    return drives;
}

// Collects the whole list of drives first, then stops at the first one whose status matches.
bool hasLogicalDriveWithStatus(const Core::DevicePtr &device, const char *status)
{
    for (const Core::DevicePtr &drive : logicalDrivesBelow(device))
        if (drive->HasAttributeValue(ATTR_NAME_STATUS, status))
            return true;
    return false;
}

} // namespace Operations
