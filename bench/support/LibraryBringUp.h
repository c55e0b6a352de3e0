#pragma once

// The storage library brought up by the flash engine's own bring-up, as the engine brings it up
// before it discovers: the module initialisers, the "kivalog.txt" debug log and the engine's
// allow-list, attached once per process. The debug log goes to a working folder of the process's
// own below the system's temporary folder (entered on the first call, removed at exit), never into
// the build tree.
void bringUpLibrary();

// The library brought up with every (device type, operation) pair of the module registration
// attached in the table's order, as a host that wants the whole device model attaches them, then
// the engine's pairs that the table lacks (the flash and write operations). Once per process, as
// bringUpLibrary; a process uses one of the two.
void bringUpWholeLibrary();

// Test-only: the next bring-up of either kind attaches again, for a case that has emptied the
// operation lists that an earlier one filled.
void forgetLibraryAttachmentForTests();
