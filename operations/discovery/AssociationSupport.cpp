/*
 * Reads attributes and finds ancestors for the discovery predicates and filters, testing that an
 * attribute exists before using its text.
 */
#include "operations/discovery/AssociationSupport.h"

#include "operations/common/ControllerVocabulary.h"

#include "core/DeviceFinder.h"
#include "foundation/NumberText.h"

namespace Operations {

bool ReadNumberAttribute(Core::Device &device, const char *name, unsigned short &number)
{
    if (!device.HasAttribute(name))
        return false;
    // The output is written only on success, so the caller's initial value survives a missing
    // attribute.
    number = Common::toUInt16(device.GetAttribute(name));
    return true;
}

bool AttributeReads(Core::Device &device, const char *name, const char *value)
{
    return device.HasAttribute(name) && device.GetAttribute(name) == value;
}

bool HasConfiguredLogicalDrives(Core::Device &groupRoot)
{
    // A missing count and a count of 0 give the same answer: nothing configured.
    return groupRoot.HasAttribute(ATTR_NAME_LOGICAL_DRIVE_COUNT) &&
           Common::toInt32(groupRoot.GetAttribute(ATTR_NAME_LOGICAL_DRIVE_COUNT)) != 0;
}

Core::DevicePtr NearestOfType(const Core::DevicePtr &device, const char *type)
{
    Core::DeviceFinder finder(device);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, type));
    return finder.FindFirst(Core::DeviceFinder::SCOPE_ANCESTORS);
}

} // namespace Operations
