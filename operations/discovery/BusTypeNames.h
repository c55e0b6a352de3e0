#pragma once

#include "foundation/String.h"

// The bus-type name (ATTR_VALUE_BUS_TYPE_...) of a library bus-type code 0 to 4, or empty. A
// process-wide table filled on the first call; an unknown code leaves an empty entry behind, as
// it always has. No lock of its own: every caller runs under the device tree lock.
Common::string getBusTypeName(const unsigned int &code);
