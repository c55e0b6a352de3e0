#pragma once

#include "platform/kernel/SystemProfile.h"

#include <string_view>

// Test controls of the system-information stand-ins; the product never includes this.
namespace kernel::control {

void setSystemProfile(const SystemProfile &profile);
// The default profile and a full module table again.
void resetSystem();
// The module no longer loads, or no longer exports the function.
void removeSystemModule(std::u16string_view module);
void removeSystemFunction(std::u16string_view module, std::string_view function);

} // namespace kernel::control
