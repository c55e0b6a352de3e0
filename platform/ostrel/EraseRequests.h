#pragma once

#include "platform/ostrel/ResponderTable.h"

namespace OstrelSim {

class FleetNode;

// BMIC 0xE4 ERASE DRIVE on a controller of more than 32 logical or 128 physical drives: the
// physical-drive entries of the erase-state record (at the position its field at 0 names) that
// are not 0 act on their drives: state 1 queues an erase with the entry's pattern; state 2 stops
// a queued or running erase (aborted) and returns a drive whose erase ended to use (word 0). A
// smaller controller has no entries: the request changes nothing.
void addEraseRequests(ResponderTable &table);

// What every later 0xE5 sense shows: a queued erase runs (50 percent), a running one ends as the
// drive's `eraseEnds` says ("completed" by default, "failed" or "aborted").
void advanceErases(ControllerModel &controller);

// The drive's `eraseEnds` as the state code it ends in.
uint8_t eraseEndState(const FleetNode &drive);

} // namespace OstrelSim
