#pragma once

#include <string>
#include <vector>

// Stands in for the management service's computer-system class: one entry, the machine's model
// (its DMI product name) and its host name, which tests set (WmiControl.h).
namespace wmi {

struct ComputerSystem {
    std::u16string model;
    std::u16string name;
};

// False when the service cannot be reached.
bool connect();
std::vector<ComputerSystem> computerSystems();

} // namespace wmi
