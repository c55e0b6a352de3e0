#include "operations/discovery/SchemaHooks.h"

#include "operations/discovery/FilterSASControllerFeatures.h"
#include "schema/SASFeaturesFilter.h"

namespace Operations {

void InstallSchemaHooks()
{
    Schema::SetSASFeaturesFilter(Core::FilterPtr(new FilterSASControllerFeatures()));
}

} // namespace Operations
