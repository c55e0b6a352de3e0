/*
 * Sorts a controller's drive numbers into bit maps by role and creates a physical drive below the
 * visited device for those that belong there. The three Visit methods share markedVisit, which
 * runs discoverDrives and then records on the device whether drives or controller limits went
 * unread. discoverDrives identifies the controller, builds the cage map, fills DriveMaps from the
 * tree's arrays and the logical drives, and lets finishMaps derive the rest. Children are added
 * after the last check that can fail the visit, so a failure leaves no partial set.
 */
#include "operations/discovery/DiscoverPhysicalDrive.h"

#include "operations/common/AttributeWriter.h"
#include "operations/common/DriveVocabulary.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/common/UnreadValueMark.h"
#include "operations/discovery/DriveCageMap.h"
#include "operations/discovery/DrivePlacement.h"

#include "commands/CommandRunners.h"
#include "commands/ConfiguredLogicalDriveCount.h"
#include "commands/ControllerCommand.h"
#include "commands/FieldMaps.h"
#include "commands/LogicalDriveCommand.h"
#include "commands/ReadCommandTraits.h"
#include "core/DeviceFinder.h"
#include "schema/Array.h"
#include "schema/FindController.h"
#include "schema/PhysicalDrive.h"
#include "platform/ostrel/include/ostrel.h"
#include "schema/ArrayController.h"
#include "schema/DriveCage.h"
#include "schema/StorageSystem.h"
#include "transport/ConcreteBMICDevice.h"

namespace Operations {

namespace {

constexpr uint8_t kOriginalConfigurationExists = 0x02;

// The six maps of one visit, each sized for the controller.
struct DriveMaps {
    explicit DriveMaps(BMICDevice &facet)
        : data(facet), transient(facet), spare(facet), activeSpare(facet), unassigned(facet)
    {
    }

    // Filled from the logical drives' current configuration and from tree arrays without logical
    // drives. It wins over the other roles in makeDrive.
    PhysicalDriveMap data;
    // Collects the drives of original configurations. It is final once finishMaps has taken out
    // those that are also data drives now.
    PhysicalDriveMap transient;
    PhysicalDriveMap spare;
    // Consulted for numbers in the spare map, to choose the active-spare text; a bit set here
    // alone creates no drive.
    PhysicalDriveMap activeSpare;
    PhysicalDriveMap unassigned;
};

// Covers arrays that the walk over logical drives cannot find because they have none. A null
// controller adds nothing.
void addTreeArrays(const Core::DevicePtr &controller, DriveMaps &maps)
{
    if (controller.get() == nullptr)
        return;
    Core::DeviceFinder finder(controller);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY));
    Core::DeviceList arrays;
    finder.FindAll(arrays, Core::DeviceFinder::SCOPE_DESCENDANTS);
    for (const Core::DevicePtr &each : arrays) {
        auto *array = dynamic_cast<Schema::Array *>(each.get());
        // Arrays with logical drives are left to readLogicalDrive, which takes their drives from
        // the controller's own configuration. Pending arrays add nothing, so their drives can
        // still come out as unassigned.
        if (array == nullptr || array->IsPending() || array->GetLogicalDrives().Count() != 0)
            continue;
        maps.data |= array->GetDataDrives();
        maps.spare |= array->GetSpareDrives();
    }
}

// Reads logical drive j into the maps; true when it is configured. A failed command leaves its
// failure in the result.
bool readLogicalDrive(BMICDevice &facet, unsigned short j, DriveMaps &maps, Core::OperationReturn &result)
{
    SenseLogicalDriveCommand<SenseLogicalDriveConfigurationTrait> configuration(j, 0, 0);
    if (!runBmicCommand(configuration, &facet, result) || !result.IsSuccess())
        return false;
    SenseLogicalDriveCommand<SenseLogicalDriveStatusTrait> status(j, 0, 0);
    if (!runBmicCommand(status, &facet, result) || !result.IsSuccess())
        return false;
    // No assigned drives means the number is unused. The result stays a success, so the walk goes
    // on without counting it.
    if (configuration.payload()->wAssignedDrives == 0)
        return false;
    maps.data |= DriveAssignmentMap(facet, configuration.payload());
    maps.spare |= SpareAssignmentMap(facet, configuration.payload());
    maps.activeSpare |= ActiveSpareMap(facet, status.payload());
    // With flags 0x03 the bit is set and the original configuration is read as well. If that read
    // fails the function still returns true, but the failed result ends the walk and fails the
    // visit.
    if ((configuration.payload()->bConfigurationFlags & kOriginalConfigurationExists) != 0) {
        SenseLogicalDriveCommand<SenseOriginalLogicalDriveConfigurationTrait> original(j, 0, 0);
        if (runBmicCommand(original, &facet, result) && result.IsSuccess() && original.payload()->wAssignedDrives != 0)
            maps.transient |= DriveAssignmentMap(facet, original.payload());
    }
    return true;
}

void walkLogicalDrives(BMICDevice &facet, const Common::copy_ptr<_IDENTIFY_CONTROLLER> &identify, DriveMaps &maps,
                       Core::OperationReturn &result)
{
    const unsigned configured = ConfiguredLogicalDriveCount(identify);
    const unsigned maximum = facet.getMaxLogicalDrives();
    unsigned found = 0;
    // Logical drive numbers may have gaps, so the loop counts configured drives instead of
    // stopping at the count. With two configured at 0 and 3 it reads 0, 1, 2 and 3, then stops
    // without asking for higher numbers.
    for (unsigned j = 0; result.IsSuccess() && j < maximum && found < configured; ++j) {
        if (readLogicalDrive(facet, static_cast<unsigned short>(j), maps, result))
            ++found;
    }
}

// Needs the data and spare maps complete. With disks 0 to 4 and a non-disk 5 present, data {0, 1}
// and spare {2}, the unassigned map becomes {3, 4}. An original configuration on {1, 3} leaves
// transient {3}, because 1 is still a data drive.
void finishMaps(BMICDevice &facet, const Common::copy_ptr<_IDENTIFY_CONTROLLER> &identify, DriveMaps &maps)
{
    PhysicalDriveMap excluded(NonDiskMap(facet, identify));
    excluded |= maps.data;
    excluded |= maps.spare;
    excluded.Invert();
    maps.unassigned = PhysicalDriveMap(DrivePresentMap(facet, identify));
    maps.unassigned &= excluded;
    PhysicalDriveMap notData(maps.data);
    notData.Invert();
    maps.transient &= notData;
}

// The order of the tests settles overlaps: a transient drive can also be in the unassigned map,
// and a data drive in the spare map. The last return takes whatever is left as unassigned, so the
// caller must pass a number that is in one of the maps.
Core::DevicePtr makeDrive(const DriveMaps &maps, unsigned n, void *handle)
{
    const auto number = static_cast<unsigned short>(n);
    OstrelDeviceRecord record;
    record.handle = handle;
    if (maps.data.IsSet(n))
        return Core::DevicePtr(new Schema::PhysicalDrive(record, number, 0));
    if (maps.transient.IsSet(n)) {
        Core::DevicePtr drive(new Schema::PhysicalDrive(record, number, 0));
        AttributeWriter(*drive).privateValue(ATTR_NAME_TRANSIENT_DATA_DRIVE,
                                             Common::Any(ATTR_VALUE_TRANSIENT_DATA_DRIVE_TRUE));
        return drive;
    }
    if (maps.spare.IsSet(n)) {
        Core::DevicePtr drive(new Schema::PhysicalDrive(record, number, 1));
        AttributeWriter(*drive).text(ATTR_NAME_IS_ACTIVE_SPARE, maps.activeSpare.IsSet(n)
                                                                    ? ATTR_VALUE_IS_ACTIVE_SPARE_TRUE
                                                                    : ATTR_VALUE_IS_ACTIVE_SPARE_FALSE);
        return drive;
    }
    return Core::DevicePtr(new Schema::PhysicalDrive(record, number, 2));
}

Core::OperationReturn discoverDrives(Core::Device &visited, BMICDevice &facet)
{
    Core::OperationReturn result;
    SenseControllerCommand<IdentifyControllerTrait> identify(0, 0);
    if (!runBmicCommand(identify, &facet, result) || !result.IsSuccess())
        return result;
    // A box that could not be read fails the visit and places nothing, as a failed logical-drive
    // read does, rather than placing its drives here as well as under their cage.
    const std::optional<PhysicalDriveMap> cages = BuildDriveCageMap(visited, facet, *identify.payload());
    if (!cages)
        return Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_FAILURE));
    const Core::DevicePtr controller = Schema::FindController(visited.GetSharedThis());
    DriveMaps maps(facet);
    addTreeArrays(controller, maps);
    walkLogicalDrives(facet, identify.payload(), maps, result);
    if (!result.IsSuccess())
        return result;
    finishMaps(facet, identify.payload(), maps);
    const LibraryDrives library(controller, OSTREL_CLASS_PHYSICAL_DRIVE, AddressesByEnclosure(*identify.payload()));
    // The maps cover the whole controller whichever device is visited. PlacedHere then keeps the
    // numbers that belong under this one, so a controller and its cages do not both receive a
    // drive.
    for (unsigned n = 0; n < maps.data.BitCount(); ++n) {
        const bool known =
            maps.data.IsSet(n) || maps.transient.IsSet(n) || maps.spare.IsSet(n) || maps.unassigned.IsSet(n);
        if (known && PlacedHere(visited, *cages, n))
            visited.AddChildDevice(makeDrive(maps, n, library.handleOf(n)));
    }
    return result;
}

// Without a controlling device of the expected type there are no limits to doubt, so the answer is
// true and no limits mark is called for.
bool limitsRead(Core::Device &visited)
{
    const auto *owner = dynamic_cast<const ConcreteBMICDevice *>(Schema::FindController(visited.GetSharedThis()).get());
    return owner == nullptr || owner->limitsRead();
}

// A visit that failed places no drive, and one whose maps are sized from limits that were not
// read places none above them; the marks keep a write from taking the drives it did not place
// for absent ones.
Core::OperationReturn markedVisit(Core::Device &visited, BMICDevice &facet)
{
    const Core::OperationReturn result = discoverDrives(visited, facet);
    UnreadValueMark::Record(visited, UnreadValueMark::kPhysicalDrives, !result.IsSuccess());
    UnreadValueMark::Record(visited, UnreadValueMark::kControllerLimits, !limitsRead(visited));
    return result;
}

// Drive cages and storage systems always qualify; an array controller only where it is local.
class DiscoverPhysicalDriveFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override { return LocalControllersOnly(device); }
};

} // namespace

DiscoverPhysicalDrive::DiscoverPhysicalDrive() : Core::DeviceOperation(7)
{
}

Common::string DiscoverPhysicalDrive::GetName()
{
    return OPERATION_DISCOVER_PHYSICAL_DRIVES;
}

int DiscoverPhysicalDrive::GetKind()
{
    return KIND_DISCOVER;
}

Core::FilterPtr DiscoverPhysicalDrive::pFilterImpl() const
{
    return Core::FilterPtr(new DiscoverPhysicalDriveFilter());
}

// The visited object is passed twice, once as the tree device that receives children and marks,
// once as the facet that takes the commands. The other two visits do the same.
Core::OperationReturn DiscoverPhysicalDrive::Visit(Schema::ArrayController &controller)
{
    return markedVisit(controller, controller);
}

Core::OperationReturn DiscoverPhysicalDrive::Visit(Schema::DriveCage &cage)
{
    return markedVisit(cage, cage);
}

Core::OperationReturn DiscoverPhysicalDrive::Visit(Schema::StorageSystem &system)
{
    return markedVisit(system, system);
}

} // namespace Operations
