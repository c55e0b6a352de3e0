#pragma once

#include "foundation/String.h"

// The bus-type names that host bus adapter discovery knows: ISA, EISA and PCI only, a table apart
// from controller identification's. An unknown code leaves an empty entry and names nothing.
// Filled on first use; no lock of its own, as its callers run under the device tree lock.
Common::string hbaBusTypeName(unsigned int code);
