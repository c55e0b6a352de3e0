#pragma once

#include "core/Filter.h"

namespace Operations {

// Offers a TZRV switch only on a tape drive in the mode it leaves: unavailable with
// ATTR_VALUE_UNAVAILABLE_REASON_TZRV_NOT_SUPPORTED without ATTR_NAME_TZRV_MODE, else with the
// given reason unless the mode reads `required` (so a drive that does not support the mode is
// told that it is already in the other one).
class TZRVModeFilter : public Core::Filter {
public:
    TZRVModeFilter(const char *required, const char *reason) : required_(required), reason_(reason) {}

    Core::FilterReturn Evaluate(Core::DevicePtr device) override;

private:
    const char *required_;
    const char *reason_;
};

} // namespace Operations
