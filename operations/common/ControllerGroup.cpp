/*
 * Gathers a device's controlling root and the array controllers at or below it, then offers
 * lookups over that list. The search starts at the root rather than the device, so the group also
 * holds controllers that are not above the device.
 */
#include "operations/common/ControllerGroup.h"

#include "core/DeviceFinder.h"
#include "schema/FindController.h"
#include "schema/Vocabulary.h"

namespace Operations {

Core::DevicePtr ControllerGroup::FirstController()
{
    return controllers.empty() ? Core::DevicePtr() : *controllers.begin();
}

// The test is a plain function pointer, so a lambda fits only if it captures nothing.
Core::DevicePtr ControllerGroup::FirstControllerThat(bool (*test)(Core::Device &controller))
{
    for (Core::DeviceList::iterator controller = controllers.begin(); controller != controllers.end(); ++controller) {
        if (test(**controller))
            return *controller;
    }
    return Core::DevicePtr();
}

ControllerGroup FindControllerGroup(const Core::DevicePtr &device)
{
    ControllerGroup group;
    group.root = Schema::FindController(device);
    // A missing root leaves the list empty, and both lookups then answer null.
    if (group.root.get() == nullptr)
        return group;
    Core::DeviceFinder finder(group.root);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY_CONTROLLER));
    finder.FindAll(group.controllers, Core::DeviceFinder::SCOPE_DESCENDANTS);
    return group;
}

} // namespace Operations
