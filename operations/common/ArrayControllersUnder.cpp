/*
 * Climbs from a device to its controller and searches down from there, so devices under one
 * controller get the same list.
 */
#include "operations/common/ArrayControllersUnder.h"

#include "core/DeviceFinder.h"
#include "core/Vocabulary.h"
#include "schema/FindController.h"

Core::DeviceList arrayControllersUnder(const Core::DevicePtr &device)
{
    Core::DeviceList found;
    const Core::DevicePtr controller = Schema::FindController(device);
    // Without a controller the search has no starting point.
    if (controller.get() == nullptr)
        return found;
    Core::DeviceFinder finder(controller);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY_CONTROLLER));
    finder.FindAll(found, Core::DeviceFinder::SCOPE_DESCENDANTS);
    return found;
}
