#pragma once

// The whole tree below the process's root as a snapshot of the write sweeps: beside every public
// attribute, each device's private attributes, its offered operations with their argument
// descriptions, its unavailable operations and associations, and what its type keeps apart from
// attributes that a host's next call plans from: a BMIC facet's drive limits and learnt reply
// sizes, an array's drive maps, a storage system's paths and redundancy map, a cage's drives. Two
// processes that read the same machine whole hold equal snapshots; children and the members of an
// association are compared as sets, since a device found by a later discovery goes after those
// found before it. Reading the offered operations may rebuild a device's write operations and send
// reads, as any lookup does.

#include "tests/support/WriteFaultSweep.h"

namespace sweep {

Snapshot wholeTree();

} // namespace sweep
