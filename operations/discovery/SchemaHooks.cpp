#include "operations/discovery/SchemaHooks.h"

#include "operations/discovery/DiscoverStorageSystem.h"
#include "operations/discovery/FilterSASControllerFeatures.h"
#include "schema/SASFeaturesFilter.h"
#include "schema/StorageSystemCollector.h"

namespace Operations {

void InstallSchemaHooks()
{
    Schema::SetSASFeaturesFilter(Core::FilterPtr(new FilterSASControllerFeatures()));
    Schema::SetStorageSystemCollector(&DiscoverStorageSystem::CollectStorageSystems);
}

} // namespace Operations
