#pragma once

#include "core/Filter.h"

// The availability the NVRAM write and read share: a SAS controller in order, of the KESTRIN
// family, at firmware 0.02 or later when it reports a version, on which at least one NVRAM
// device answers. The last test asks the controller as the argument description does, so
// deciding availability costs up to two BMIC commands each time.
class NVRAMFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override;
};
