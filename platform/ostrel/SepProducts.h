#pragma once

#include "platform/ostrel/include/ostrel_sim.h"

#include <string_view>

namespace OstrelSim {

// How each SEP product takes its firmware: the products whose flash sends S-record text take
// text, every other product binary chunks. Product ids compare blank-padded to 16 characters.
ImageFormat sepImageFormat(std::string_view productId);

} // namespace OstrelSim
