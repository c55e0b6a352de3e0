#pragma once

#include "platform/ostrel/ResponderTable.h"

namespace OstrelSim {

// BMIC 0x65 SENSE BUS PARAMETERS: the enclosure at the position that the request parameter names
// (bus or box index in bits 0-7, selector in bits 8-15), with its SEPs, expanders, drives and
// paths. A position without an enclosure fails.
void addBusParameters(ResponderTable &table);

} // namespace OstrelSim
