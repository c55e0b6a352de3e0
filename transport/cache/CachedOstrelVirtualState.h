#pragma once

#include "platform/ostrel/include/ostrel.h"

#include <cstdint>

// The virtual state: with it on, BMIC writes to an enabled handle are held back as deferred
// writes (one per opcode, parameter and index: a later write replaces a pending one) and the
// recorded replies are edited as though the controller had carried them out. A commit replays
// them; checkpoints save and restore the whole cache state of a subtree. Statuses as the cache's
// settings, plus 0x80000004 (a write refused; the pending-writes query while the virtual state is
// off) and 0x8000000E (no checkpoint to take or to roll back).

// A write (direction 2 or 3) to an enabled handle while the virtual state is on: simulated when
// the cache knows the opcode; otherwise sent as it is when it is one of the controller commands
// that may pass and nothing is pending, else refused with nothing sent or recorded.
uint32_t CachedOstrelDeferWrite(void *handle, uint32_t direction, OSTREL_BMIC_REQUEST &request, uint32_t *length,
                                uint32_t reserved1, uint32_t reserved2);
// Whether the write counts as done: defers it and edits the recorded replies. Only for opcodes the
// cache simulates.
bool CachedOstrelSimulateWrite(void *handle, OSTREL_BMIC_REQUEST &request);

// 1 in the flag when the handle's own write caches hold anything, else 0.
uint32_t CachedOstrelHasPendingWrites(void *handle, uint16_t *pending);
// Sends the handle's deferred writes in key order (index, parameter, opcode) as data-out requests
// until one fails, then empties the handle's cache group, unsent writes included. The status of
// the last write sent: 0 when all went through.
uint32_t CachedOstrelCommitWrites(void *handle);
// Saves every cache of the handle and of the objects below it (enabled ones) as a new level.
uint32_t CachedOstrelCheckpoint(void *handle);
// Makes the newest saved level live again, for the handle and the objects below it.
uint32_t CachedOstrelRollback(void *handle);
uint32_t CachedOstrelCheckpointDepth(void *handle, uint32_t *depth);
void CachedOstrelSaveState(void *handle);
void CachedOstrelRestoreState(void *handle);
