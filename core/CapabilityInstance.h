#pragma once

#include "core/Capability.h"

// One allowed value of an argument, marked when it is the default or the device's current value.
class CapabilityInstance : public Core::Capability {
public:
    CapabilityInstance(const Core::AttributeValue &value, bool isDefault, bool isCurrent);
};
