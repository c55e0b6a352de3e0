#pragma once

#include "platform/ostrel/ControllerModel.h"
#include "platform/ostrel/LogicalDriveModel.h"

namespace OstrelSim {

// What a controller checks of a layout that 0x51 or 0x54 writes before it takes it: every drive
// of its maps is a present physical drive, the data drives are as many as its fault tolerance
// takes, its range of blocks ends within each data drive's usable blocks (the drive's blocks less
// those it reserves; a drive described without blocks sets no limit) and lies over no other logical drive's range on a shared drive. A set
// (0x51) also gives a drive that has not failed no other data drives than it has: only a failed
// drive is set up anew on replaced drives, while a change (0x54) is what moves a drive. `current`
// is the addressed drive as it is, or null for a free number.
enum class LayoutWrite { Set, Change };
// Whether the drive's data drives are as many as its fault tolerance takes (a mirror an even
// count, a three-way mirror a multiple of three, parity levels their least count or equal groups).
bool driveCountFits(const LogicalDriveModel &drive);
bool acceptsLayout(const ControllerModel &controller, const LogicalDriveModel &written,
                   const LogicalDriveModel *current, LayoutWrite write);

} // namespace OstrelSim
