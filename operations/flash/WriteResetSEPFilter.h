#pragma once

#include "core/Filter.h"

// Where an enclosure processor may be reset: a processor of a product activated by a reset, behind
// an array controller (not a storage system), at or above its product's minimum revision, whose
// controller's firmware can flash processors. The deferred-write and controller-status tests come
// first; other devices are answered by those alone.
class WriteResetSEPFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override;
};
