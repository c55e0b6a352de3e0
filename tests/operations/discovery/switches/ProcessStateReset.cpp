#include "operations/discovery/switches/DiscoveryMask.h"
#include "operations/discovery/switches/SwitchVocabulary.h"
#include "tests/support/CaseStartReset.h"

namespace {

// The discovery mask lives as long as the process: every case starts from it as a process of its
// own would, disabled with empty lists.
const bool installed =
    TestSupport::CaseStartReset::install([] { DiscoveryMask::Replace(ATTR_VALUE_MASK_TYPE_DISABLED); });

} // namespace
