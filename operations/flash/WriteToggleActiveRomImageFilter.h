#pragma once

#include "core/Filter.h"

// The ROM toggle is offered on a controller in order, with no unsaved deferred commands, unless
// its information read said it has no recovery ROM. A controller that said nothing about it keeps
// the offer.
class WriteToggleActiveRomImageFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override;
};
