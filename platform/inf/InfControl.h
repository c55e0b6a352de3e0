#pragma once

#include <string>
#include <vector>

// Test controls of the INF stand-in; the product never includes this.
namespace inf::control {

// The parts accepted but not carried out, as "section:part" texts, since the last clear.
std::vector<std::u16string> acceptedParts();
void clearAcceptedParts();

} // namespace inf::control
