#pragma once

#include "platform/ostrel/ResponderTable.h"

namespace OstrelSim {

// BMIC 0x15 IDENTIFY PHYSICAL DRIVE for the physical drives, SEPs, expanders and external
// controllers of a controller. The drive index comes with its low byte in bits 24-31 of the
// request parameter (bits 0-7 on storage-system controllers, whose callers swap it) and its high
// byte in the high byte of the drive field; a controller without SAS features numbers its devices
// from 128. An index that names no present device fails.
void addPhysicalDeviceIdentify(ResponderTable &table);

// The present device that a physical-device request to the exchange's controller names: the
// number's low byte in bits 24-31 of the parameter (bits 0-7 when `swapped` and the controller is
// reached through a swapping facet), its high byte in the high byte of the drive field, from 128
// without SAS features. Null when none.
const Device *numberedTarget(Exchange &exchange, bool swapped);

} // namespace OstrelSim
