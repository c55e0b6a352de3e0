/*
 * Checks what the module registration makes available and what it leaves alone. Each case runs
 * registerModuleOperations and then looks at process-wide state: the operation list of a device
 * type, the event source table, or the name a command outcome reports. Registering and attaching
 * are separate steps: registration makes a pair of type and operation known, and attachOperation
 * then puts an object in that type's list. The cases count on that state being reset between them,
 * since attached operations would otherwise carry over.
 */
#include "module/RegisterModuleOperations.h"

#include "operations/discovery/DiscoverPhy.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/discovery/ReadSCSICommand.h"

#include "core/DeviceEventSource.h"
#include "core/DeviceOperationRegistry.h"
#include "core/EventSourceTable.h"
#include "core/OperationRegistration.h"
#include "core/Vocabulary.h"
#include "schema/ModRoot.h"
#include "schema/Visitor.h"
#include "transport/SCSIStatus.h"

#include <gtest/gtest.h>

namespace {

template <class T>
Core::OperationList &listOf()
{
    // The registry's own list is returned by reference, not a copy, so the cases see what
    // attachOperation put there.
    return *DeviceOperationRegistry<T>::GetOperationList();
}

// The lists of the types that the registration announces.
std::vector<Core::OperationList *> announcedLists()
{
    using namespace Schema;
    // The types are template arguments and cannot be found at run time: a type that the
    // registration newly announces goes unchecked until it is added here.
    return {&listOf<ArrayController>(),
            &listOf<LogicalDrive>(),
            &listOf<ModRoot>(),
            &listOf<StorageSystem>(),
            &listOf<Array>(),
            &listOf<NonPellisArrayController>(),
            &listOf<DriveCage>(),
            &listOf<Expander>(),
            &listOf<MirrorGroup>(),
            &listOf<ParityGroup>(),
            &listOf<PhysicalDrive>(),
            &listOf<NonPellisArrayPhysicalDrive>(),
            &listOf<SEP>(),
            &listOf<StorageEnclosure>()};
}

// A command outcome as a device would leave it.
class Outcome : public SCSIStatus {
public:
    static Outcome reached(uint8_t senseKey, uint8_t asc)
    {
        Outcome outcome;
        // The other three arguments stay fixed, so two outcomes built here differ in nothing but
        // sense key and additional code.
        outcome.setDeviceOutcome(1, 2, senseKey, asc, 0x07);
        return outcome;
    }
    static Outcome refused(uint32_t libraryStatus)
    {
        Outcome outcome;
        outcome.setLibraryError(libraryStatus);
        return outcome;
    }
};

TEST(ModuleRegistration, LeavesEveryOperationListEmptyUntilOperationsAreAttached)
{
    Core::registerModuleOperations();

    for (Core::OperationList *list : announcedLists())
        EXPECT_TRUE(list->empty());
}

TEST(ModuleRegistration, AClassRegisteredForSeveralTypesMakesOneObjectPerAttachedType)
{
    Core::registerModuleOperations();

    Core::attachOperation(ATTR_VALUE_TYPE_PHYSICAL_DRIVE, OPERATION_READ_SCSI_COMMAND);
    Core::attachOperation(ATTR_VALUE_TYPE_LOGICAL_DRIVE, OPERATION_READ_SCSI_COMMAND);
    Core::attachOperation(ATTR_VALUE_TYPE_SEP, OPERATION_DISCOVER_PHYS);

    Core::OperationList &drives = listOf<Schema::PhysicalDrive>();
    Core::OperationList &volumes = listOf<Schema::LogicalDrive>();
    // These sizes are asserted, not just expected, because begin() is dereferenced below and an
    // empty list has no first element.
    ASSERT_EQ(drives.size(), 1u);
    ASSERT_EQ(volumes.size(), 1u);
    EXPECT_NE(dynamic_cast<Operations::ReadSCSICommand *>(drives.begin()->get()), nullptr);
    EXPECT_NE(dynamic_cast<Operations::ReadSCSICommand *>(volumes.begin()->get()), nullptr);
    // Both elements are ReadSCSICommand, so the inequality shows two separate objects, not one
    // shared by the two types.
    EXPECT_FALSE(*drives.begin() == *volumes.begin());
    ASSERT_EQ(listOf<Schema::SEP>().size(), 1u);
    EXPECT_NE(dynamic_cast<Operations::DiscoverPhy *>(listOf<Schema::SEP>().begin()->get()), nullptr);
    EXPECT_TRUE(listOf<Schema::Expander>().empty());
}

TEST(ModuleRegistration, APairItDidNotRegisterIsNotAttached)
{
    Core::registerModuleOperations();

    Core::attachOperation(ATTR_VALUE_TYPE_MOD_ROOT, OPERATION_DISCOVER_SEPS);
    // The case above attaches this same operation to drives, so what is refused here is the pair,
    // not the operation.
    Core::attachOperation(ATTR_VALUE_TYPE_MOD_ROOT, OPERATION_READ_SCSI_COMMAND);
    Core::attachOperation(ATTR_VALUE_TYPE_HBA, OPERATION_READ_SCSI_COMMAND);

    EXPECT_TRUE(listOf<Schema::ModRoot>().empty());
    EXPECT_TRUE(listOf<Schema::HostBusAdapter>().empty());
}

TEST(ModuleRegistration, ASecondRunChangesNothing)
{
    Core::registerModuleOperations();
    Core::registerModuleOperations();

    Core::attachOperation(ATTR_VALUE_TYPE_MOD_ROOT, OPERATION_DISCOVER_STORAGE_SYSTEMS);
    Core::attachOperation(ATTR_VALUE_TYPE_STORAGE_SYSTEM, OPERATION_READ_BMIC_COMMAND);

    // A registration kept twice could show up as two attached objects here, or as a count of two
    // in the event source table.
    EXPECT_EQ(listOf<Schema::ModRoot>().size(), 1u);
    EXPECT_EQ(listOf<Schema::StorageSystem>().size(), 1u);
    EXPECT_EQ(Core::eventSourceTable().count(), 1);
    EXPECT_STREQ(Outcome::reached(5, 0x24).getStatusName(), ATTR_VALUE_STATUS_INVALID_FIELD_IN_CDB);
}

TEST(ModuleRegistration, DeclaresTheLibraryEventSourceWhichWatchesTheModuleRoot)
{
    Core::registerModuleOperations();

    Core::EventSourceRow *row = nullptr;
    // Stops the case if the source is not found, as row would still be null when it is
    // dereferenced next.
    ASSERT_TRUE(Core::findEventSource(EVENT_SOURCE_OSTREL_HUB, row));
    std::unique_ptr<Core::EventSource> source(row->creator->Create());
    Core::DeviceEventSource *devices = dynamic_cast<Core::DeviceEventSource *>(source.get());
    ASSERT_NE(devices, nullptr);
    EXPECT_TRUE(devices->CanWatch((new Schema::ModRoot())->GetSharedThis()));
}

TEST(ModuleRegistration, NamesFourMoreCommandOutcomes)
{
    struct Case {
        const char *name;
        Outcome outcome;
        const char *before;
        const char *after;
    };
    // The outcomes are built once, before registration, and asked for their names on both sides of
    // it, so a name must be worked out when asked for, not stored with the outcome. The third row
    // is the control: sense key 5 with code 0x20 stays a plain failure, while the same key with
    // 0x24 or 0x26 gets a name of its own.
    const Case cases[] = {
        {"invalid field in the CDB", Outcome::reached(5, 0x24), ATTR_VALUE_STATUS_FAILURE,
         ATTR_VALUE_STATUS_INVALID_FIELD_IN_CDB},
        {"invalid field in the parameters", Outcome::reached(5, 0x26), ATTR_VALUE_STATUS_FAILURE,
         ATTR_VALUE_STATUS_INVALID_FIELD_IN_PARAMETER_LIST},
        {"another illegal request", Outcome::reached(5, 0x20), ATTR_VALUE_STATUS_FAILURE, ATTR_VALUE_STATUS_FAILURE},
        {"buffer overrun", Outcome::refused(0x8000000D), ATTR_VALUE_STATUS_COMMUNICATION_ERROR,
         ATTR_VALUE_STATUS_LOW_LEVEL_BUFFER_OVERRUN},
        {"buffer underrun", Outcome::refused(0x8000000C), ATTR_VALUE_STATUS_COMMUNICATION_ERROR,
         ATTR_VALUE_STATUS_LOW_LEVEL_BUFFER_UNDERRUN},
    };
    // Has to run before the registration, which changes four of these five names.
    for (const Case &c : cases)
        EXPECT_STREQ(c.outcome.getStatusName(), c.before) << c.name;

    Core::registerModuleOperations();

    for (const Case &c : cases)
        EXPECT_STREQ(c.outcome.getStatusName(), c.after) << c.name;
}

} // namespace
