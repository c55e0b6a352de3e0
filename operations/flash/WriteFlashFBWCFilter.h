#pragma once

#include "core/Filter.h"

// The cache-module flash is offered on a controller in order of the CORVEL family whose write
// cache is supported and installed; the family is tested before the cache flags.
class WriteFlashFBWCFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override;
};
