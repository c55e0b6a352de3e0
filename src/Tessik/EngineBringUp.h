#pragma once

// The module initialisers in the engine's order: payload structures, module init, the module's
// discover and read operations, the write, flash and presentation operations. Each may run again
// and then adds nothing.
void registerEngineOperations();

// The storage library brought up inside the engine before each discovery run: the module
// initialisers, the "kivalog.txt" debug log in the current directory (rewritten from the start by
// every run, registered once a session), and the engine's allow-list of operations, attached once
// per process because a second attachment would make every device run its operations twice.
void bringUpEngineLibrary();
// Takes the debug log out, closed, at the end of a session; the next bring-up makes it again.
void closeEngineDebugLog();
