#pragma once

// The storage library brought up as the flash engine brings it up before it discovers: the module
// initialisers that exist (payload structures, module init, module operation registration, write
// and flash operation registration), then the engine's allow-list of (device type, operation)
// pairs, in its order. The attachments are made once per process, as the engine makes them, so a
// later bring-up does not double the operations each device runs.
void bringUpLibrary();

// The library brought up with every (device type, operation) pair of the module registration
// attached in the table's order, as a host that wants the whole device model attaches them, then
// the engine's pairs that the table lacks (the flash and write operations). Once per process, as
// bringUpLibrary; a process uses one of the two.
void bringUpWholeLibrary();
