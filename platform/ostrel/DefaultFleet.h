#pragma once

#include <string_view>

namespace OstrelSim {

// The fleet the library models until another is loaded: a small machine with one array
// controller and an adapter that reaches a storage system.
std::string_view defaultFleetDescription();

} // namespace OstrelSim
