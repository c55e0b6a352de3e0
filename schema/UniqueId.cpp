/*
 * Builds each id as the id of a device above, then tag and key; the three forms differ only in how
 * they pick that device. All pass it through idOf, which turns a null device into empty text.
 */
#include "schema/UniqueId.h"

#include "schema/FindController.h"

#include "core/DeviceFinder.h"
#include "core/Vocabulary.h"

namespace Schema {

namespace {

Common::string idOf(const Core::DevicePtr &device)
{
    return device.get() == nullptr ? Common::string() : device->GetUniqueId();
}

} // namespace

Common::string UniqueIdBelowController(Core::Device &device, const char *tag, const Common::string &key)
{
    return idOf(FindController(device.GetParent())) + tag + key;
}

Common::string UniqueIdBelowParent(Core::Device &device, const char *tag, const Common::string &key)
{
    return idOf(device.GetParent()) + tag + key;
}

Common::string UniqueIdBelowLogicalDrive(Core::Device &device, const char *tag, const Common::string &key)
{
    Core::DevicePtr parent = device.GetParent();
    Core::DevicePtr logicalDrive;
    // The search starts at the parent, so without one it is skipped and logicalDrive stays null,
    // leaving tag and key alone.
    if (parent.get() != nullptr) {
        Core::DeviceFinder finder(parent);
        finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, Core::AttributeValue(ATTR_VALUE_TYPE_LOGICAL_DRIVE)));
        logicalDrive = finder.FindFirst(Core::DeviceFinder::SCOPE_ANCESTORS);
    }
    return idOf(logicalDrive) + tag + key;
}

} // namespace Schema
