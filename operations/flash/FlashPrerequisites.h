#pragma once

#include "core/Filter.h"

// What every flash and maintenance operation asks first: no uncommitted deferred writes wait for
// the controller, then every controller of its group is in order. The second test is not asked
// once the first has refused; the answer is the refusing filter's own.
Core::FilterReturn evaluateFlashPrerequisites(const Core::DevicePtr &device);
