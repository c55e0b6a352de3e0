#pragma once

#include "commands/PhysicalDriveMap.h"
#include "commands/payloads/IdentifyController.h"
#include "core/Device.h"
#include "transport/BMICDevice.h"

namespace Operations {

// The drive numbers that belong to drive cages, which physical-drive and tape discovery use to
// place each drive under its cage or under the controller. On a cage: its own numbers. On a
// controller that addresses drives by enclosure: the bus maps of the boxes that are cages (the
// maker's cage boxes, or any box with bays), probing box indexes until as many boxes as the
// controller counts were taken, never index 255. On a parallel-bus controller: 16 numbers per
// maker's cage box found at each (box, bus). A failed probe only skips its box.
PhysicalDriveMap BuildDriveCageMap(Core::Device &visited, BMICDevice &facet, const _IDENTIFY_CONTROLLER &identify);

// Whether the controller addresses its drives by enclosure (then library numbers equal drive
// numbers; otherwise they are the drive number + 128).
bool AddressesByEnclosure(const _IDENTIFY_CONTROLLER &identify);

} // namespace Operations
