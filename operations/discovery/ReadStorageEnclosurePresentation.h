#pragma once

#include "operations/discovery/StorageEnclosureMarketingNames.h"
#include "operations/discovery/MarketingNamePresentation.h"
#include "operations/common/OperationVocabulary.h"

#include "schema/StorageEnclosure.h"

namespace Operations {

// The display name of a storage enclosure.
class ReadStorageEnclosurePresentation
    : public MarketingNamePresentation<OPERATION_READ_STORAGE_ENCLOSURE_PRESENTATION, storageEnclosureMarketingName,
                                       Schema::StorageEnclosure> {};

} // namespace Operations
