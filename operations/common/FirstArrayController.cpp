/*
 * Tests the device itself, then searches the subtree of each child in turn and stops at the first
 * array controller, so the order of the children decides which of several is returned.
 */
#include "operations/common/FirstArrayController.h"

#include "core/DeviceFinder.h"
#include "core/Vocabulary.h"

namespace Operations {

Core::Device *firstArrayControllerAtOrBelow(Core::Device &device)
{
    if (device.HasAttributeValue(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY_CONTROLLER))
        return &device;
    for (Core::DeviceList::iterator child = device.BeginChildren(); child != device.EndChildren(); ++child) {
        // The finder is rooted at the child, so each pass covers one branch only.
        Core::DeviceFinder finder(*child);
        finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY_CONTROLLER));
        Core::DevicePtr found = finder.FindFirst(Core::DeviceFinder::SCOPE_DESCENDANTS);
        if (found.get() != nullptr)
            return found.get();
    }
    return nullptr;
}

} // namespace Operations
