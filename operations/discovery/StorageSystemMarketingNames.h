#pragma once

#include "core/AttributeSource.h"

namespace Operations {

// The display name of a storage system: the row of its code name (ATTR_NAME_STORAGE_SYSTEM_NAME)
// when listed, otherwise "Qev Array".
Common::string storageSystemMarketingName(const Core::AttributeSource &system);

} // namespace Operations
