#pragma once

#include "platform/ostrel/ResponderTable.h"

namespace OstrelSim {

// JOIN/SPLIT LOGICAL DRIVE (0x5E) of a controller, addressed by the logical-drive number in the
// drive field and carrying a whole configuration record.
// - Split (`bBreakUpFlags` 1): the addressed mirrored drive keeps the drives of the record's map
//   at the record's fault tolerance; the drive `wOtherVolumeDriveNumber` takes the others at the
//   same offset and size, as a mirror while each group leaves it two drives, with the record's
//   `dwOtherVolumeSignature` as its signature, the addressed drive's signature as its other
//   signature (and the other way round), and bit 1 (hidden) of the record's `bBIOSDisableFlag`.
//   The chosen drives must hold part of every mirror pair or group (as 0x5D reports them), and
//   never a whole one.
// - Join (`bBreakUpFlags` 2): the addressed drive spans the record's map, which must be its drives
//   and those of the drive `wOtherVolumeDriveNumber` together, at the record's fault tolerance;
//   the other drive is deleted.
// Anything else is refused with CHECK CONDITION, ILLEGAL REQUEST, ASC 0x26, changing nothing.
// The fleet never changes shape, so a split lands only on a number for which the fleet describes
// a local logical drive that is detached or deleted; the split attaches it.
void addMirrorSplitWrites(ResponderTable &table);

} // namespace OstrelSim
