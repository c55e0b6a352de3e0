#pragma once

#include <string_view>

namespace kernel {

// Standard output as every module of the process writes it: each text whole, with the system's
// write, so that no module's buffer holds back or reorders what another wrote. What cannot be
// written (a full device, a closed pipe, a closed descriptor) is lost, and said once per process on
// standard error with the system's reason; the run goes on, and its exit code still tells how it
// went. False when the text was not written whole.
bool writeStandardOutput(std::string_view text);

// Says, once per process, that standard output cannot be written, for the system's error number.
void reportLostStandardOutput(int error);

} // namespace kernel
