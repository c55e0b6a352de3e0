#pragma once

#include "commands/payloads/SurfaceStatus.h"
#include "platform/ostrel/ControllerModel.h"
#include "platform/ostrel/ResponderTable.h"

namespace OstrelSim {

// BMIC 0x60 of array and storage-system controllers, by its request parameter: 1 sets the surface
// status (its delay, and the controller's settings record taken from the controller's own
// offset), 0 sets the delay alone from a surface-delay record. Data shorter than the record, or
// another parameter: ILLEGAL REQUEST, ASC 0x24. The next 0x70 sense shows what was set.
void addSurfaceCommands(ResponderTable &table);

// The settings record's offset in the 0x70 reply, and the record there when it fits.
void putSurfaceRecord(_SURFACE_STATUS &reply, const SurfaceAnalysis &surface);

} // namespace OstrelSim
