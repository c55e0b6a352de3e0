#pragma once

// The storage library brought up inside the engine before each discovery run: the module
// initialisers (each may run again and then adds nothing), the "kivalog.txt" debug log in the
// current directory (rewritten from the start by every run, registered once), and the engine's
// allow-list of operations, attached once per process because a second attachment would make every
// device run its operations twice.
void bringUpEngineLibrary();
