#pragma once

#include "core/AttributeSource.h"

namespace Operations {

// The display name of a storage enclosure: the row of its 16-character, blank-padded product id
// (ATTR_NAME_PRODUCT_ID) when listed, otherwise "Storage Enclosure".
Common::string storageEnclosureMarketingName(const Core::AttributeSource &enclosure);

} // namespace Operations
