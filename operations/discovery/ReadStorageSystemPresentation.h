#pragma once

#include "operations/discovery/StorageSystemMarketingNames.h"
#include "operations/discovery/MarketingNamePresentation.h"
#include "operations/common/OperationVocabulary.h"

#include "schema/StorageSystem.h"

namespace Operations {

// The display name of a storage system.
class ReadStorageSystemPresentation
    : public MarketingNamePresentation<OPERATION_READ_STORAGE_SYSTEM_PRESENTATION, storageSystemMarketingName,
                                       Schema::StorageSystem> {};

} // namespace Operations
