#pragma once

#include "core/AttributeSource.h"

namespace Operations {

// The display name of an enclosure processor: the row of its 16-character, blank-padded product
// id (ATTR_NAME_PRODUCT_ID) when listed, otherwise "SEP".
Common::string sepMarketingName(const Core::AttributeSource &sep);

} // namespace Operations
