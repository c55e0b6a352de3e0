/*
 * Finds the RAID class in the capability of a controller's read operation, and offers small
 * helpers for searching a capability's children and marking a default among them. Null nodes pass
 * through the searches as null, so lookups can be chained without a test at each step.
 */
#include "operations/configuration/ControllerRaidClass.h"

#include "core/AttributePublisher.h"

#include "operations/common/OperationVocabulary.h"
#include "operations/common/StorageVocabulary.h"

#include "core/CapabilityFinder.h"
#include "core/Device.h"
#include "core/DeviceOperation.h"
#include "core/Vocabulary.h"
#include "schema/Vocabulary.h"

namespace Operations {

Core::CapabilityPtr capabilityChildWith(const Core::CapabilityPtr &node, const char *name, const char *text)
{
    if (node.get() == nullptr)
        return node;
    Core::CapabilityFinder finder(node);
    finder.AddAttribute(Core::Attribute(name, text));
    return finder.FindFirst();
}

bool hasDefaultChild(const Core::CapabilityPtr &node)
{
    return capabilityChildWith(node, ATTR_NAME_DEFAULT_VALUE, ATTR_VALUE_DEFAULT_VALUE_TRUE).get() != nullptr;
}

void markLastChildDefault(const Core::CapabilityPtr &node)
{
    // An empty node has no last child, and stepping back from its end would be undefined.
    if (node->BeginChildren() == node->EndChildren())
        return;
    Core::CapabilityList::iterator last = node->EndChildren();
    --last;
    // An existing default is not looked for here; a caller that wants just one asks
    // hasDefaultChild first.
    Core::AttributePublisher::PublishAttribute(**last,
                                               Core::Attribute(ATTR_NAME_DEFAULT_VALUE, ATTR_VALUE_DEFAULT_VALUE_TRUE));
}

Core::CapabilityPtr controllerRaidClass(const Core::DevicePtr &controller)
{
    if (controller.get() == nullptr)
        return Core::CapabilityPtr();
    // The type decides which read operation is asked for: an array controller has its own, and a
    // device of another type is read as a storage system.
    const bool local = controller->GetAttribute(ATTR_NAME_TYPE) == ATTR_VALUE_TYPE_ARRAY_CONTROLLER;
    const Core::DeviceOperationPtr read =
        controller->GetOperation(local ? OPERATION_READ_ARRAY_CONTROLLER_INFO : OPERATION_READ_STORAGE_SYSTEM_INFO);
    if (read.get() == nullptr)
        return Core::CapabilityPtr();
    return capabilityChildWith(read->GetCapability(controller), ATTR_NAME_ATTRIBUTE_NAME, ATTR_NAME_RAID);
}

} // namespace Operations
