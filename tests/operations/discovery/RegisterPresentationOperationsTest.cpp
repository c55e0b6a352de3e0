/*
 * Verifies that registering the presentation operations only makes them known by name, and that
 * they are offered and run once they have been attached to a device type. One table drives all the
 * tests: each row says how to make a device, what its operation publishes and what the type's
 * operation list must hold. A test registers first, attaches the pairs if it needs them, and then
 * refreshes new devices or inspects the lists. The registration and the lists belong to the types
 * and not to single devices, so they reach every device made later in the test.
 */
#include "PresentationScene.h"

#include "operations/discovery/ReadArrayControllerPresentation.h"
#include "operations/discovery/ReadArrayPresentation.h"
#include "operations/discovery/ReadFailedArrayControllerPresentation.h"
#include "operations/discovery/ReadHostBusAdapterPresentation.h"
#include "operations/discovery/ReadPhysicalDrivePresentation.h"
#include "operations/discovery/ReadSEPPresentation.h"
#include "operations/discovery/ReadStorageEnclosurePresentation.h"
#include "operations/discovery/ReadStorageSystemPresentation.h"
#include "operations/discovery/RegisterPresentationOperations.h"

#include "core/OperationRegistration.h"
#include "schema/Array.h"
#include "schema/NonPellisArrayPhysicalDrive.h"
#include "schema/PhysicalDrive.h"

#include "tests/support/DiscoveryScene.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// One (device type, operation) pair of the registration, a device of the type, the attribute the
// operation publishes on it and the class the type's list must hold once attached.
struct Pair {
    const char *type;
    const char *operation;
    // Called anew for each device, so no test sees attributes left on a device by another. The raw
    // pointer is passed straight on to PresentationScene::below.
    std::function<Core::Device *()> make;
    const char *attribute;
    // Null where the published value isn't compared; the attribute must still be missing when
    // nothing is attached.
    const char *text;
    // Taken once, when the table is initialised, and read after the pairs have been attached. It
    // therefore has to point to the type's lasting list and not to a copy.
    Core::OperationList *list;
    std::function<bool(Core::DeviceOperation *)> isOfClass;
};

// Hides the operation's class behind a common signature, so that rows for different classes fit in
// one table. A null operation also gives false, as dynamic_cast passes null through.
template <class X>
std::function<bool(Core::DeviceOperation *)> ofClass()
{
    return [](Core::DeviceOperation *operation) { return dynamic_cast<X *>(operation) != nullptr; };
}

const DriveMap none;

// Ten device types share eight operations: the physical drive and the host bus adapter
// presentation each serve two types. A row is therefore identified by type and operation together,
// and each type has a list of its own.
const Pair pairs[] = {
    {ATTR_VALUE_TYPE_ARRAY, OPERATION_READ_ARRAY_PRESENTATION,
     [] { return new Schema::Array(2, none, none, none, none, none, none, {}); }, ATTR_NAME_ARRAY_LABEL, "C",
     Core::listOf<Schema::Array>(), ofClass<Operations::ReadArrayPresentation>()},
    {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, OPERATION_READ_ARRAY_CONTROLLER_PRESENTATION,
     [] { return new Schema::ArrayController(OstrelDeviceRecord(), 0, 32, 128, "C1"); }, ATTR_NAME_MARKETING_NAME,
     "Pellis Array", Core::listOf<Schema::ArrayController>(), ofClass<Operations::ReadArrayControllerPresentation>()},
    {ATTR_VALUE_TYPE_FAILED_ARRAY_CONTROLLER, OPERATION_READ_FAILED_ARRAY_CONTROLLER_PRESENTATION,
     [] { return new Schema::FailedArrayController("F1"); }, ATTR_NAME_MARKETING_NAME, "Pellis Array",
     Core::listOf<Schema::FailedArrayController>(), ofClass<Operations::ReadFailedArrayControllerPresentation>()},
    {ATTR_VALUE_TYPE_HBA, OPERATION_READ_HOST_BUS_ADAPTER_PRESENTATION,
     [] { return new Schema::HostBusAdapter(nullptr); }, ATTR_NAME_MARKETING_NAME, "Host Bus Adapter",
     Core::listOf<Schema::HostBusAdapter>(), ofClass<Operations::ReadHostBusAdapterPresentation>()},
    {ATTR_VALUE_TYPE_NON_PELLISARRAY_PHYSICAL_DRIVE, OPERATION_READ_PHYSICAL_DRIVE_PRESENTATION,
     [] { return new Schema::NonPellisArrayPhysicalDrive(OstrelDeviceRecord()); }, ATTR_NAME_MARKETING_BLOCKS, nullptr,
     Core::listOf<Schema::NonPellisArrayPhysicalDrive>(), ofClass<Operations::ReadPhysicalDrivePresentation>()},
    {ATTR_VALUE_TYPE_PHYSICAL_DRIVE, OPERATION_READ_PHYSICAL_DRIVE_PRESENTATION,
     [] { return new Schema::PhysicalDrive(OstrelDeviceRecord(), 4, 0); }, ATTR_NAME_LOCATION_HINT,
     ATTR_VALUE_LOCATION_HINT_NONE, Core::listOf<Schema::PhysicalDrive>(),
     ofClass<Operations::ReadPhysicalDrivePresentation>()},
    {ATTR_VALUE_TYPE_SEP, OPERATION_READ_SEP_PRESENTATION,
     [] { return new Schema::SEP(static_cast<unsigned short>(5)); }, ATTR_NAME_MARKETING_NAME, "SEP",
     Core::listOf<Schema::SEP>(), ofClass<Operations::ReadSEPPresentation>()},
    {ATTR_VALUE_TYPE_STORAGE_SYSTEM, OPERATION_READ_STORAGE_SYSTEM_PRESENTATION,
     [] {
         return new Schema::StorageSystem(OstrelDeviceRecord(), 32, 128, "BOX1", "QEV1240         ",
                                          ATTR_VALUE_BUS_TYPE_SCSI);
     },
     ATTR_NAME_MARKETING_NAME, "Qev Array", Core::listOf<Schema::StorageSystem>(),
     ofClass<Operations::ReadStorageSystemPresentation>()},
    {ATTR_VALUE_TYPE_STORAGE_ENCLOSURE, OPERATION_READ_STORAGE_ENCLOSURE_PRESENTATION,
     [] { return new Schema::StorageEnclosure(1, "ENC", "ENC", 0); }, ATTR_NAME_MARKETING_NAME, "Storage Enclosure",
     Core::listOf<Schema::StorageEnclosure>(), ofClass<Operations::ReadStorageEnclosurePresentation>()},
    {ATTR_VALUE_TYPE_NON_PELLISARRAY_CONTROLLER, OPERATION_READ_HOST_BUS_ADAPTER_PRESENTATION,
     [] { return new Schema::NonPellisArrayController(OstrelDeviceRecord(), "N1"); }, ATTR_NAME_MARKETING_NAME,
     "Host Bus Adapter", Core::listOf<Schema::NonPellisArrayController>(),
     ofClass<Operations::ReadHostBusAdapterPresentation>()},
};

// Each operation is named once here, so the first test can ask a device about all eight and not
// just about the one meant for its type.
const char *const operationNames[] = {
    OPERATION_READ_ARRAY_PRESENTATION,
    OPERATION_READ_ARRAY_CONTROLLER_PRESENTATION,
    OPERATION_READ_FAILED_ARRAY_CONTROLLER_PRESENTATION,
    OPERATION_READ_HOST_BUS_ADAPTER_PRESENTATION,
    OPERATION_READ_PHYSICAL_DRIVE_PRESENTATION,
    OPERATION_READ_SEP_PRESENTATION,
    OPERATION_READ_STORAGE_SYSTEM_PRESENTATION,
    OPERATION_READ_STORAGE_ENCLOSURE_PRESENTATION,
};

// Attaches by type and operation name alone, so the names must have been registered before this is
// called.
void attachEveryPair()
{
    for (const Pair &pair : pairs)
        Core::attachOperation(pair.type, pair.operation);
}

// The device of the pair below the root, refreshed as a host's reenumeration refreshes it.
Core::DevicePtr refreshedBelow(const Core::DevicePtr &root, const Pair &pair)
{
    const Core::DevicePtr device = PresentationScene::below(root, pair.make());
    device->Refresh();
    return device;
}

TEST(RegisterPresentationOperations, RegisteringAloneOffersNothingAndPublishesNothing)
{
    Operations::registerPresentationOperations();

    const Core::DevicePtr root = PresentationScene::newRoot();
    for (const Pair &pair : pairs) {
        SCOPED_TRACE(pair.type);
        const Core::DevicePtr device = refreshedBelow(root, pair);
        // The device has been refreshed by now, so an operation attached by the registration alone
        // would already show up here, or through the attribute it publishes.
        for (const char *name : operationNames)
            EXPECT_FALSE(device->HasOperation(name)) << name;
        EXPECT_FALSE(device->HasAttribute(pair.attribute));
    }
}

TEST(RegisterPresentationOperations, AnAttachedOperationIsOfferedAndRunsInEveryRefresh)
{
    Operations::registerPresentationOperations();
    // Attaching comes before the devices are refreshed, because the refresh is what has to run the
    // operation; the test never performs it directly.
    attachEveryPair();

    const Core::DevicePtr root = PresentationScene::newRoot();
    for (const Pair &pair : pairs) {
        SCOPED_TRACE(pair.type);
        const Core::DevicePtr device = refreshedBelow(root, pair);
        EXPECT_TRUE(device->HasOperation(pair.operation));
        // For the row without a text, being offered is all that is checked, since its published
        // value isn't pinned here.
        if (pair.text != nullptr) {
            EXPECT_EQ(DiscoveryScene::attributeOrAbsent(device, pair.attribute), pair.text);
        }
    }
}

TEST(RegisterPresentationOperations, RegisteringTwiceAttachesAsRegisteringOnce)
{
    Operations::registerPresentationOperations();
    Operations::registerPresentationOperations();
    attachEveryPair();

    for (const Pair &pair : pairs) {
        SCOPED_TRACE(pair.type);
        // A false return means that the pair was already recorded, which is what two registrations
        // must leave behind. The message appears if the call returns true, that is, if it had to
        // record the pair only now.
        EXPECT_FALSE(Core::registerTypeOperation(pair.type, pair.operation)) << "the pair is not recorded";
        // Had the second registration counted separately, attaching could leave two entries in the
        // list. The size is asserted before the next line reads the first entry, which an empty
        // list wouldn't have.
        ASSERT_EQ(pair.list->size(), 1u);
        EXPECT_TRUE(pair.isOfClass(pair.list->begin()->get()));
    }
}

} // namespace
