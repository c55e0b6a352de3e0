#include "operations/discovery/SchemaHooks.h"

#include "operations/discovery/DiscoverStorageSystem.h"
#include "operations/discovery/FilterSASControllerFeatures.h"
#include "core/Device.h"
#include "core/WriteLedger.h"
#include "schema/SASFeaturesFilter.h"
#include "schema/StorageSystemCollector.h"

namespace Operations {
namespace {

// A write operation that failed after its controller took some of its writes: the tree is read
// again, so that the next plan or caller starts from what the controller now holds. From the root,
// as a plain reenumeration runs: a storage system keeps a tree lock of its own below the root's,
// and reenumerating it alone would take the root's lock under its own.
void refreshTree(const Core::DevicePtr &device)
{
    Core::DevicePtr root = device;
    for (Core::DevicePtr parent = root->GetParent(); parent.get() != nullptr; parent = root->GetParent())
        root = parent;
    root->Reenumerate(Core::Device::ReenumeratePredicate());
}

} // namespace

void InstallSchemaHooks()
{
    Schema::SetSASFeaturesFilter(Core::FilterPtr(new FilterSASControllerFeatures()));
    Schema::SetStorageSystemCollector(&DiscoverStorageSystem::CollectStorageSystems);
    Core::WriteLedger::SetRefresh(&refreshTree);
}

} // namespace Operations
