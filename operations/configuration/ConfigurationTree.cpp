/*
 * Answers questions about the device tree by searching below a root or by asking a device for its
 * BMIC facet, with null roots giving empty answers.
 */
#include "operations/configuration/ConfigurationTree.h"

#include "core/DeviceFinder.h"
#include "core/Vocabulary.h"
#include "schema/Vocabulary.h"
#include "transport/BMICDevice.h"

namespace Operations {

Core::DeviceList DevicesOfTypeBelow(const Core::DevicePtr &root, const char *type)
{
    Core::DeviceList found;
    // The finder is built only on a real root; a null one gives an empty list.
    if (root.get() == nullptr)
        return found;
    Core::DeviceFinder finder(root);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, type));
    finder.FindAll(found, Core::DeviceFinder::SCOPE_DESCENDANTS);
    return found;
}

Core::DevicePtr FirstArrayControllerBelow(const Core::DevicePtr &root)
{
    if (root.get() == nullptr)
        return root;
    Core::DeviceFinder finder(root);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY_CONTROLLER));
    return finder.FindFirst(Core::DeviceFinder::SCOPE_DESCENDANTS);
}

uint16_t MaxLogicalDrives(const Core::DevicePtr &controller)
{
    // The cast of a null pointer is null as well, so a missing controller answers 0 just like a
    // device without the facet.
    auto *facet = dynamic_cast<BMICDevice *>(controller.get());
    return facet == nullptr ? 0 : facet->getMaxLogicalDrives();
}

} // namespace Operations
