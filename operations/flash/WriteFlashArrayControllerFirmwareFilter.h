#pragma once

#include "core/Filter.h"

// The controller firmware flash is offered while the controller's command cache holds no unsaved
// deferred commands and the controller is not reported missing (no state, or any other state,
// is fine).
class WriteFlashArrayControllerFirmwareFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override;
};
