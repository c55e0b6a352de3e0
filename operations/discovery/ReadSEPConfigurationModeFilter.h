#pragma once

#include "core/Filter.h"

// The configuration-mode read is not applicable to a processor whose product and firmware do not
// have the modes; every other device is answered available.
class ReadSEPConfigurationModeFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override;
};
