#pragma once

#include "core/AttributeValue.h"
#include "core/Capability.h"

// The nodes of the operations' argument descriptions: an argument class whose values are
// applied as given, and one allowed value of it.
Core::CapabilityPtr argumentClass(const char *name, const char *instanceType, const char *cardinality,
                                  const char *instanceRange);
// A single text from a listed set.
Core::CapabilityPtr closedTextArgument(const char *name);
// The same for a value that the description only names: applying it is no action of its own.
Core::CapabilityPtr closedTextChoice(const char *name);
Core::CapabilityPtr argumentValue(const Core::AttributeValue &value, bool isDefault, bool isCurrent = false);
