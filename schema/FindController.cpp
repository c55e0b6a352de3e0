/*
 * Searches upwards twice from a device, once for each type that can carry commands.
 */
#include "schema/FindController.h"

#include "core/DeviceFinder.h"
#include "core/Vocabulary.h"

namespace Schema {

Core::DevicePtr FindController(Core::DevicePtr device)
{
    if (device.get() == nullptr)
        return device;
    Core::DeviceFinder finder(device);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, Core::AttributeValue(ATTR_VALUE_TYPE_STORAGE_SYSTEM)));
    Core::DevicePtr found = finder.FindFirst(Core::DeviceFinder::SCOPE_ANCESTORS);
    if (found.get() != nullptr)
        return found;
    // Reached only after the whole upward search for a storage system found nothing, which is why
    // a farther storage system beats a nearer controller.
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, Core::AttributeValue(ATTR_VALUE_TYPE_ARRAY_CONTROLLER)));
    return finder.FindFirst(Core::DeviceFinder::SCOPE_ANCESTORS);
}

} // namespace Schema
