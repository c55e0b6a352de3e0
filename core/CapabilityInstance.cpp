/*
 * Builds the node for one allowed value, kept under the general instance name until a class takes
 * it over.
 */
#include "core/CapabilityInstance.h"

#include "core/Vocabulary.h"

CapabilityInstance::CapabilityInstance(const Core::AttributeValue &value, bool isDefault, bool isCurrent)
    : Capability(Common::string(ATTR_NAME_CAPABILITY_INSTANCE))
{
    SetAttribute(Core::Attribute(ATTR_NAME_CAPABILITY_INSTANCE, value));
    // A flag that is false leaves its attribute absent instead of storing a false value.
    if (isCurrent)
        SetAttribute(Core::Attribute(ATTR_NAME_CURRENT_VALUE, Core::AttributeValue(ATTR_VALUE_CURRENT_VALUE_TRUE)));
    if (isDefault)
        SetAttribute(Core::Attribute(ATTR_NAME_DEFAULT_VALUE, Core::AttributeValue(ATTR_VALUE_DEFAULT_VALUE_TRUE)));
}
