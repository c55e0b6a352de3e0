#include "platform/ostrel/include/ostrel_sim.h"
#include "tests/support/CaseStartReset.h"

namespace {

// The simulator is loaded once a process and keeps its fleet, faults, scripts, log, latencies and
// callbacks between calls: every case of this program starts from it as loaded.
const bool installed = TestSupport::CaseStartReset::install(OstrelSim::reset);

} // namespace
