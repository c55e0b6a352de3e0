#pragma once

#include "operations/common/UnreadValueMark.h"

#include "core/DevicePtr.h"
#include "core/OperationReturn.h"

namespace Operations {

// The gate of every configuration write that plans from the logical drives the tree shows. The
// enumerator leaves out a logical drive whose library record cannot be read, while the array's
// own map (read with BMIC) still names it: a write planned without it would lay another drive
// over its blocks, strand it on drives the array leaves, give its number away or leave it behind
// a deleted array. True when every array of the device's controller has, below it, each logical
// drive its map names, and a controller that shows no array says it holds no logical drive.
// Otherwise the result fails naming the first logical drive missing (ATTR_NAME_REFUSED_READ "logical
// drive N: read failed"), or the arrays ("arrays: read failed") of a box found without a path it
// prefers or of a controller whose array walk failed at the discovery, which no map can name;
// nothing may be sent, and the tree is read again once the operation is over, so that a write asked
// again plans from a whole tree.
// A write plans only from what was read, so the gate also fails, in the same way, where a read of
// the discovery left a device without a value the writes plan from (its mark names the read:
// "controller", its counts; "controller limits", the default limits of a controller built while its
// identification failed; "controller serial numbers", a controller known by its place
// instead; "logical drives", a walk that met the controller's limit short of its own count; "array
// N", a data drive not identified or a logical drive of the array not read; "logical drive N", its
// layout or status; "physical drives", a drive visit that placed no drive; "physical drive N", its
// identify; "storage enclosures" and "drive cages", box reads that left an enclosure or a cage, and
// the drives in it, out of the tree).
bool EveryLogicalDriveSeen(const Core::DevicePtr &device, Core::OperationReturn &result);

// What the gate refuses on, without refusing: the read it names and the device that carries it;
// an empty read where the gate lets a write through.
UnreadValueMark::Found FirstUnreadForWrites(const Core::DevicePtr &device);

} // namespace Operations
