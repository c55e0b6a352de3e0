#include "tests/support/ModuleStateReset.h"

namespace {

// The module's registrations, root and event sources live as long as the process: every case starts
// from them as a new process has them.
const bool installed = ModuleStateReset::installBeforeEveryCase();

} // namespace
