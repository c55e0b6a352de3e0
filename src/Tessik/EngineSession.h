#pragma once

class TessikFlash;

// A session of the engine lasts from the component's attach to its detach. A host may load the
// component, unload it and load it again in one process, and the loader may keep the engine's code
// mapped in between (a library with unique symbols is never unmapped): each attach starts from a
// new engine, new engine state and the logger's first settings, as the first load of a process
// does, and each detach closes what the session opened (the session, engine and debug logs) and
// frees its image. A flash worker of the session that still runs past its time limit works on the
// engine and its state: they are then kept as they are, never reset or freed under it, and the next
// session goes on with them.

// The engine of the new session.
TessikFlash &startEngineSession();
void endEngineSession();
