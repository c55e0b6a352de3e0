#pragma once

#include "foundation/String.h"

namespace Operations {

// The key with which initiator discovery asks whether a storage system guards its access list: a
// fixed key that no controller takes for an access key, never the configured access key itself (of
// which only the first 8 characters count), so that an answered probe means access control is off.
Common::string ProbeKeyBeside(const Common::string &accessKey);

} // namespace Operations
