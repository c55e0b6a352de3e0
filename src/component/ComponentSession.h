#pragma once

class CComponent;

// The component of the current attach, over a session of the engine. It lives in the code library
// with the engine, never in the library that a host loads: that library calls in here, so the
// session it ends is the one the engine started, whatever the linker took into either library.
namespace component {

// Null between a detach and the next attach.
CComponent *attachedComponent();
// Deletes an earlier component, starts a new session of the engine, makes the component and
// initialises it; raises what making it raises.
void attachComponent(void *module);
// Deletes the component and ends the session, unless the process ends: then what the session
// holds goes with the process, and the engine's statics may be gone already.
void detachComponent(bool processEnds);

} // namespace component
