#pragma once

#include <cstdint>
#include <string>

namespace kernel {

// Stands in for the console on which the host shows the engine's log as it is written: the engine
// says where it opened its log for the session, wherever the log had to go, and from which byte
// the session's lines start, so that the host follows the file that the engine writes rather than
// a place of its own choosing that could disagree. An empty path says that the session keeps no
// log. A host reads it through ProcessControl.h.
void tellEngineLogPlace(const std::string &path, std::uintmax_t start);

} // namespace kernel
