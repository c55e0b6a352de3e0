#pragma once

#include "core/Filter.h"

// Where background activity may be paused or resumed: no uncommitted deferred writes wait for the
// controller, and every controller of its group is in order. The second test is not asked once
// the first has refused. Allocated from the static pool, as every filter is.
class WriteBackgroundActivityFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override;
};
