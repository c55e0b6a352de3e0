#pragma once

#include "foundation/Map.h"
#include "foundation/String.h"

namespace Schema {

class StorageSystem;

// Storage systems visible now, keyed by chassis serial number; the receiver owns them.
using StorageSystemMap = Common::map<Common::string, StorageSystem *>;
using StorageSystemCollector = void (*)(StorageSystemMap &systems);

// The storage-system collector belongs to the discovery operations above the schema, which
// install it when the module starts (tests install their own). Until one is installed a refresh
// finds no box at all.
void SetStorageSystemCollector(StorageSystemCollector collector);
StorageSystemCollector GetStorageSystemCollector();

} // namespace Schema
