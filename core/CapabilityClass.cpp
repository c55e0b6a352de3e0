/*
 * Builds the node for one argument from five values stored as ordinary attributes. The kind passed
 * to the base is what makes it rewrite instances added under this node.
 */
#include "core/CapabilityClass.h"

#include "core/Vocabulary.h"

CapabilityClass::CapabilityClass(const Core::AttributeValue &attributeName, const Core::AttributeValue &instanceType,
                                 const Core::AttributeValue &cardinality, const Core::AttributeValue &action,
                                 const Core::AttributeValue &instanceRange)
    : Capability(Common::string(ATTR_NAME_CAPABILITY_CLASS))
{
    // Instances joining this node store their value under the name held here, so it must be set
    // before they are added.
    SetAttribute(Core::Attribute(ATTR_NAME_ATTRIBUTE_NAME, attributeName));
    SetAttribute(Core::Attribute(ATTR_NAME_INSTANCE_TYPE, instanceType));
    SetAttribute(Core::Attribute(ATTR_NAME_CARDINALITY, cardinality));
    SetAttribute(Core::Attribute(ATTR_NAME_ACTION, action));
    SetAttribute(Core::Attribute(ATTR_NAME_INSTANCE_RANGE, instanceRange));
}
