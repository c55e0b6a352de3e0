#include "foundation/DebugLog.h"
#include "foundation/GlobalStaticAllocatorReset.h"
#include "foundation/LoggingReset.h"
#include "foundation/sys/MicrosecondsTodayReset.h"
#include "platform/kernel/Faults.h"
#include "tests/support/CaseStartReset.h"

namespace {

// The debug log's streams, the logger, the injected kernel faults, the day's start and the object
// pool live as long as the process: every case of this program starts from them as a process of its
// own would. The streams go first, as they are pool objects.
const bool installed = TestSupport::CaseStartReset::install([] {
    Common::DebugLog::clearStreams();
    Common::DebugLog::enable();
    util::ForgetLoggingForTests();
    kernel::clearFaults();
    sys::ForgetDayStartForTests();
    Common::EmptyGlobalStaticAllocatorForTests();
});

} // namespace
