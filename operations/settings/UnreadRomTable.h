#pragma once

#include "core/OperationReturn.h"

namespace Operations {

// The answer of a write whose boot table could not be read from the system ROM: a failure that
// names the read (ATTR_NAME_REFUSED_READ), with nothing written.
Core::OperationReturn UnreadRomTable(const char *what);

} // namespace Operations
