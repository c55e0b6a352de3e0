#pragma once

#include <string>

// Test controls of the management-service stand-in; the product never includes this.
namespace wmi::control {

void setComputerSystem(const std::u16string &model, const std::u16string &name);
void failConnect(bool fail);
// The default machine, reachable.
void reset();

} // namespace wmi::control
