#pragma once

#include "foundation/String.h"

#include <vector>

// The storage-system name (ATTR_VALUE_STORAGE_SYSTEM_NAME_...) of a 16-character, blank-padded
// product id, or empty. A process-wide table filled on the first call; no lock of its own, as
// every caller runs under the device tree lock.
Common::string getStorageSystemName(const Common::string &productId);

// The name of every row of that table, in ascending order of the product ids (a name that several
// rows carry comes once per row).
std::vector<Common::string> storageSystemNamesInTableOrder();
