#pragma once

#include "commands/PhysicalDriveMap.h"
#include "commands/payloads/IdentifyController.h"
#include "core/Device.h"
#include "transport/BMICDevice.h"

#include <optional>

namespace Operations {

// The drive numbers that belong to drive cages, which physical-drive and tape discovery use to
// place each drive under its cage or under the controller. On a cage: its own numbers. On a
// controller that addresses drives by enclosure: the bus maps of the boxes that are cages (the
// maker's cage boxes, or any box with bays), probing box indexes until as many boxes as the
// controller counts were taken, never index 255. On a parallel-bus controller: 16 numbers per
// maker's cage box found at each (box, bus). None when a box could not be read (fewer boxes
// answered than the controller counts, or a position failed otherwise than as empty): its drives
// could not be told from the controller's own, which would then be placed twice.
std::optional<PhysicalDriveMap> BuildDriveCageMap(Core::Device &visited, BMICDevice &facet, const _IDENTIFY_CONTROLLER &identify);

// Whether the controller addresses its drives by enclosure (then library numbers equal drive
// numbers; otherwise they are the drive number + 128).
bool AddressesByEnclosure(const _IDENTIFY_CONTROLLER &identify);

} // namespace Operations
