#pragma once

#include "core/Filter.h"

namespace Operations {

// May mirrors be split and joined under the device's controller? Its first array controller
// decides: one that supports split mirrors does, online too or while the offline capability is
// switched on; otherwise an array controller that supports drive groups does, offline only. An
// answer without any array controller below the controller is that none was discovered yet.
class FilterSplitMirrorSupported : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override;
};

} // namespace Operations
