#pragma once

#include "core/Filter.h"

// Where the enclosure-processor flash may run: a local array controller with at least one
// processor that has reached its product's minimum revision, or such a processor behind one, and
// a controller firmware that can flash them. Storage systems and the processors behind them are
// refused. The first reason found is the answer; the deferred-write and controller-status tests
// come first. Reads the tree and changes nothing. A revision that is absent, blank or not a number
// reads as 0: such a processor meets only a minimum of 0, since this filter is the one guard that a
// caller of the library has; the flash engine finds such processors by a walk of its own.
class WriteFlashSEPFirmwareFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override;
};
