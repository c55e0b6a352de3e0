#pragma once

#include "core/Filter.h"

// May the layout of an array or logical drive be transformed now: not while its array transforms,
// not for a logical drive that is not configured, and only when every array controller at or
// below its controller reports a transformation cache (a missing size counts as the text "0").
// On a device with no array at or above it only the controller test applies.
class FilterTransformationCapable : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override;
};
