#pragma once

#include "core/Filter.h"

// Available when the first controller of the device's group supports the second generation of
// host access control: one of four controller names, or a controller whose name is not known yet.
class FilterIsKVZ2Controller : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override;
};
