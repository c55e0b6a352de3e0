#pragma once

#include "core/Filter.h"

// The soft reset is offered while the controller's command cache holds no unsaved deferred
// commands, and only on a controller without a state or one reported missing: any other state
// withholds it. This is the reverse of the firmware flash's state test, as the family defines it.
class WriteSoftResetArrayControllerFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override;
};
