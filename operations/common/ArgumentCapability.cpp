/*
 * Builds the nodes that describe an operation's arguments, allocating each one here and handing it
 * back in a Core::CapabilityPtr. closedTextArgument goes through argumentClass and so gets the
 * absolute action, while closedTextChoice constructs its class directly, since argumentClass takes
 * no action parameter. Nothing here links a value to its class; that is left to the caller.
 */
#include "operations/common/ArgumentCapability.h"

#include "core/CapabilityClass.h"
#include "core/CapabilityInstance.h"
#include "core/Vocabulary.h"

Core::CapabilityPtr argumentClass(const char *name, const char *instanceType, const char *cardinality,
                                  const char *instanceRange)
{
    return Core::CapabilityPtr(new CapabilityClass(
        Core::AttributeValue(name), Core::AttributeValue(instanceType), Core::AttributeValue(cardinality),
        Core::AttributeValue(ATTR_VALUE_ACTION_ABSOLUTE), Core::AttributeValue(instanceRange)));
}

Core::CapabilityPtr closedTextArgument(const char *name)
{
    return argumentClass(name, ATTR_VALUE_INSTANCE_TYPE_STRING, ATTR_VALUE_CARDINALITY_SINGLE,
                         ATTR_VALUE_INSTANCE_RANGE_CLOSED);
}

Core::CapabilityPtr closedTextChoice(const char *name)
{
    // Type, cardinality and range match those of closedTextArgument and only the action differs,
    // so a change to the shared three has to be made in both places.
    return Core::CapabilityPtr(new CapabilityClass(
        Core::AttributeValue(name), Core::AttributeValue(ATTR_VALUE_INSTANCE_TYPE_STRING),
        Core::AttributeValue(ATTR_VALUE_CARDINALITY_SINGLE), Core::AttributeValue(ATTR_VALUE_ACTION_NONE),
        Core::AttributeValue(ATTR_VALUE_INSTANCE_RANGE_CLOSED)));
}

Core::CapabilityPtr argumentValue(const Core::AttributeValue &value, bool isDefault, bool isCurrent)
{
    return Core::CapabilityPtr(new CapabilityInstance(value, isDefault, isCurrent));
}
