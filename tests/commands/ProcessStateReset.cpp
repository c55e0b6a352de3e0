#include "commands/TypeProxyRegistry.h"
#include "tests/support/CaseStartReset.h"

namespace {

// A registered type proxy stays for the life of the process and changes how every field of its
// type is shown: every case of this program starts from none, as the library itself registers none.
const bool installed = TestSupport::CaseStartReset::install(TypeProxyRegistry::clearForTests);

} // namespace
