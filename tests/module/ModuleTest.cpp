/*
 * Checks what is in place once the module is initialised: one shared root device, the stored
 * switches, the event source table and the discovery services handed to the schema. The state
 * involved is process-wide, so the tests depend on what has already run in the same process. The
 * root test in particular has to register its operation before the root is first asked for.
 */
#include "module/DeviceFactory.h"
#include "module/ModuleInit.h"

#include "operations/discovery/DiscoverStorageSystem.h"
#include "operations/discovery/FilterSASControllerFeatures.h"

#include "schema/ModRoot.h"
#include "schema/SASFeaturesFilter.h"
#include "schema/StorageSystemCollector.h"

#include "core/DeviceOperation.h"
#include "core/EventSourceTable.h"
#include "core/EventSubscriptionSet.h"
#include "core/ModuleSwitches.h"

#include "schema/HostBusAdapter.h"

#include <gtest/gtest.h>

namespace {

// A read operation that counts its visits to the module root, which shows how often the root was
// refreshed.
class CountReads : public Core::DeviceOperation, public Schema::VisitorModRoot {
public:
    CountReads() : DeviceOperation(7) {}
    using DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::ModRoot &) override
    {
        ++runs;
        return Core::OperationReturn();
    }
    Common::string GetName() override { return "OPERATION_COUNT_READS"; }
    int GetKind() override { return KIND_READ; }
    int runs = 0;
};

TEST(DeviceFactory, EveryFactoryAnswersTheOneRootRefreshedOnce)
{
    // The raw pointer is kept to read the counter later, while the registry's list holds the
    // operation.
    CountReads *reads = new CountReads();
    DeviceOperationRegistry<Schema::ModRoot>::GetOperationList()->push_back(Core::DeviceOperationPtr(reads));

    Core::DevicePtr first = Core::DeviceFactory().GetRoot();
    Core::DevicePtr second = Core::DeviceFactory().GetRoot();

    EXPECT_TRUE(first == second);
    EXPECT_STREQ(first->GetUniqueId().c_str(), "MR:0");
    EXPECT_EQ(reads->runs, 1);
    EXPECT_TRUE(first->HasOperation("OPERATION_COUNT_READS"));
}

TEST(ModuleInit, StoresTheSwitchesAndDeclaresTheTreeDeltaSource)
{
    // Initialising twice with different switches shows that the last call wins, and the count of 1
    // below that the source is not declared twice.
    Core::moduleInit(false, true);
    Core::moduleInit(false, false);

    EXPECT_FALSE(Core::isDebugXmlEnabled());
    EXPECT_FALSE(Core::isOperationTimingEnabled());
    EXPECT_EQ(Core::eventSourceTable().count(), 1);
    Core::EventSourceRow *row = nullptr;
    ASSERT_TRUE(Core::findEventSource(EVENT_SOURCE_KIVAMOD_TREE_DELTA, row));
    // Declaring a source creates no instance; the subscription below does, and it shows up through
    // this same row.
    EXPECT_TRUE(row->instance == nullptr);

    // It watches the module root, and only the root.
    EventSubscriptionSet::Request request;
    request.insert(
        Common::pair<Common::string, Core::AttributeMap>(EVENT_SOURCE_KIVAMOD_TREE_DELTA, Core::AttributeMap()));
    Common::shared_ptr<EventSubscriptionSet> set = Core::subscribeEvents(request);
    EXPECT_TRUE(row->instance != nullptr);
    Core::DevicePtr root = Core::DeviceFactory().GetRoot();
    EXPECT_TRUE(set->CanWatch(root));
    EXPECT_FALSE(set->CanWatch(Core::DevicePtr(new Schema::HostBusAdapter(nullptr))));
}

TEST(ModuleInit, GivesTheSchemaTheDiscoveryServicesItConsults)
{
    Core::moduleInit(false, false);

    EXPECT_EQ(Schema::GetStorageSystemCollector(), &Operations::DiscoverStorageSystem::CollectStorageSystems);
    // The cast checks the concrete type behind the interface, and a filter that was not set would
    // fail here too.
    EXPECT_NE(dynamic_cast<FilterSASControllerFeatures *>(Schema::GetSASFeaturesFilter().get()), nullptr);
}

} // namespace
