#include "tests/support/ModuleStateReset.h"

namespace {

// The simulated fleet, the tree's root and the registrations live as long as the process: every case
// starts from them as a new process has them.
const bool installed = ModuleStateReset::installBeforeEveryCase();

} // namespace
