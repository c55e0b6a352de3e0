#pragma once

#include "core/Capability.h"

// One argument: its name, the type of its values, how many it takes, how a value is applied and
// whether the allowed values are listed below it.
class CapabilityClass : public Core::Capability {
public:
    CapabilityClass(const Core::AttributeValue &attributeName, const Core::AttributeValue &instanceType,
                    const Core::AttributeValue &cardinality, const Core::AttributeValue &action,
                    const Core::AttributeValue &instanceRange);
};
