#include "EngineTestSupport.h"
#include "tests/support/CaseStartReset.h"

namespace {

// The engine is registered once, when the component is loaded, and its settings are process-wide:
// every case of this program starts from an engine and settings as a fresh process has them.
const bool installed = TestSupport::CaseStartReset::install([] { EngineTest::freshEngine(); });

} // namespace
