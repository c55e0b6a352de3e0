/*
 * Finds a controller's arrays by asking for its logical drives one by one and joining those that
 * share data drives. discoverArrays gathers everything in a local list: the walk over the logical
 * drives comes first, then arrays that only the device tree knows, then the library's own drive
 * records. Only when the walk has succeeded does it add Schema::Array children to the visited
 * device, so a failed command adds none. Storage systems and array controllers take the same path,
 * each acting both as the tree node and as the device that receives the commands.
 */
#include "operations/discovery/DiscoverArray.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/common/FilterControllerStatus.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/common/UnreadValueMark.h"
#include "operations/discovery/FilterControllerStatusHBAMode.h"

#include "commands/CommandRunners.h"
#include "commands/ConfiguredLogicalDriveCount.h"
#include "commands/ControllerCommand.h"
#include "commands/FieldMaps.h"
#include "commands/LogicalDriveCommand.h"
#include "commands/ReadCommandTraits.h"
#include "core/DeletedDeviceFinder.h"
#include "core/Filter.h"
#include "foundation/Map.h"
#include "schema/ArrayController.h"
#include "schema/StorageSystem.h"
#include "transport/enumerators/LocalLogicalDriveIterator.h"

namespace Operations {

namespace {

// Tested in a logical drive's configuration flags; when set, placeLogicalDrive also reads the
// original configuration.
constexpr uint8_t kOriginalConfigurationExists = 0x02;

// A storage system is read through its first controller path, and only while that path is the
// one its box prefers; a local controller while it is healthy and not in adapter mode.
class DiscoverArrayFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override
    {
        Core::FilterReturn answer;
        // Tested before the location, so a storage system is judged by ShowsArrays alone.
        if (auto *system = dynamic_cast<Schema::StorageSystem *>(device.get())) {
            answer.SetAvailable(system->ShowsArrays());
            return answer;
        }
        if (!device->HasAttributeValue(ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_LOCAL)) {
            answer.SetUnavailable(ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
            return answer;
        }
        // The adapter-mode filter runs only after the status filter has passed, so a status
        // failure keeps its own answer.
        answer = FilterControllerStatus().Evaluate(device);
        if (answer.IsAvailable())
            answer = FilterControllerStatusHBAMode().Evaluate(device);
        return answer;
    }
};

// Starts an entry with maps made for this device; the five drive maps are copies of one, and the
// record list is empty.
DiscoverArray::_ArrayInfo emptyInfo(BMICDevice &device)
{
    PhysicalDriveMap drives(device);
    return {LogicalDriveMap(device), drives, drives, drives, drives, drives, {}};
}

// The intersection is formed in a copy because the operator changes its left side; neither
// argument is touched.
bool overlaps(const DriveMap &a, const DriveMap &b)
{
    PhysicalDriveMap both(a);
    both &= b;
    return both.Count() != 0;
}

using NumberToArray = Common::map<unsigned short, DiscoverArray::ArrayInfoList::iterator>;

// Everything a configured logical drive contributes, read from its replies; false when a command
// failed and the walk must end.
struct WalkState {
    BMICDevice &device;
    Core::OperationReturn &result;
    DiscoverArray::ArrayInfoList &arrays;
    // Holds iterators into arrays that are used after further entries have been inserted, so
    // ArrayInfoList must be a container whose iterators survive an insertion.
    NumberToArray &numbers;
    // The union of the data drives of all logical drives read so far; discoverArrays uses it once
    // the walk is over.
    PhysicalDriveMap &currentDataDrives;
    bool shortOfCount = false;
};

// Places logical drive j when it is configured; true when it is.
bool placeLogicalDrive(WalkState &state, unsigned short j)
{
    // A false return has two meanings, a number that is not configured or a failed command. The
    // walk tells them apart by state.result, which ends its loop on failure.
    SenseLogicalDriveCommand<SenseLogicalDriveConfigurationTrait> configuration(j, 0, 0);
    if (!runBmicCommand(configuration, &state.device, state.result) || !state.result.IsSuccess())
        return false;
    SenseLogicalDriveCommand<SenseLogicalDriveStatusTrait> status(j, 0, 0);
    if (!runBmicCommand(status, &state.device, state.result) || !state.result.IsSuccess())
        return false;
    // No assigned drives means that this number is not in use; the walk goes on to the next one.
    if (configuration.payload()->wAssignedDrives == 0)
        return false;
    DiscoverArray::_ArrayInfo info = emptyInfo(state.device);
    info.logicalDrives.SetBit(j, true);
    info.dataDrives = PhysicalDriveMap(DriveAssignmentMap(state.device, configuration.payload()));
    info.spareDrives = PhysicalDriveMap(SpareAssignmentMap(state.device, configuration.payload()));
    info.activeSpares = PhysicalDriveMap(ActiveSpareMap(state.device, status.payload()));
    info.failedDrives = PhysicalDriveMap(DriveFailureMap(state.device, status.payload()));
    state.currentDataDrives |= info.dataDrives;
    if ((configuration.payload()->bConfigurationFlags & kOriginalConfigurationExists) != 0) {
        SenseLogicalDriveCommand<SenseOriginalLogicalDriveConfigurationTrait> original(j, 0, 0);
        // The logical drive counts as configured but is not placed. The failed result then stops
        // the walk, and discoverArrays drops the whole list.
        if (!runBmicCommand(original, &state.device, state.result) || !state.result.IsSuccess())
            return true;
        // Transient drives are those of the original configuration that this logical drive no
        // longer uses. If it was on drives 1, 2 and 3 and is now on 3, 4 and 5, then 1 and 2
        // remain.
        PhysicalDriveMap notCurrent(info.dataDrives);
        notCurrent.Invert();
        info.transientDataDrives = PhysicalDriveMap(DriveAssignmentMap(state.device, original.payload()));
        info.transientDataDrives &= notCurrent;
    }
    // Remembers the array that took this logical drive, which may be an earlier entry, so that
    // attachLibraryDrives can find it by number.
    state.numbers[j] = DiscoverArray::MergeArrayInfo(info, state.arrays, false);
    return true;
}

void walkLogicalDrives(WalkState &state)
{
    SenseControllerCommand<IdentifyControllerTrait> identify(0, 0);
    if (!runBmicCommand(identify, &state.device, state.result) || !state.result.IsSuccess())
        return;
    const unsigned short configured = ConfiguredLogicalDriveCount(identify.payload());
    const unsigned int maximum = state.device.getMaxLogicalDrives();
    unsigned int found = 0;
    // Numbers may have gaps, so the loop counts the drives found and not the numbers tried. With
    // two configured drives numbered 0 and 5 it asks for 0 to 5 and stops there.
    for (unsigned int j = 0; state.result.IsSuccess() && j < maximum && found < configured; ++j) {
        if (placeLogicalDrive(state, static_cast<unsigned short>(j)))
            ++found;
    }
    // A walk that reached the controller's limit before its own count names fewer logical drives
    // than it holds (limits not read): the arrays' maps lack the others.
    state.shortOfCount = found < configured;
}

// Arrays that only the tree knows (deleted-marked ones too), unless pending or emptied of drives.
void keepTreeOnlyArrays(Core::Device &visited, BMICDevice &device, DiscoverArray::ArrayInfoList &arrays)
{
    Core::DeletedDeviceFinder finder(visited.GetSharedThis());
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY));
    Core::DeviceList found;
    finder.FindAll(found, Core::DeviceFinder::SCOPE_DESCENDANTS);
    for (const Core::DevicePtr &each : found) {
        auto *array = dynamic_cast<Schema::Array *>(each.get());
        // Arrays in the tree that name logical drives are passed over; only those with none are
        // carried on to the merge.
        if (array == nullptr || array->IsPending() || array->GetLogicalDrives().Count() != 0)
            continue;
        DiscoverArray::_ArrayInfo info = emptyInfo(device);
        info.dataDrives = array->GetDataDrives();
        info.spareDrives = array->GetSpareDrives();
        // With keepOnly true, an entry that shares a data drive with this one is left as the walk
        // built it, and the tree's array is dropped.
        DiscoverArray::MergeArrayInfo(info, arrays, true);
    }
}

void attachLibraryDrives(void *handle, NumberToArray &numbers)
{
    LocalLogicalDriveIterator drives(handle);
    for (void *drive : drives) {
        const unsigned short number = drives.getLogicalDriveNumber(drive);
        auto placed = numbers.find(number);
        // The library may list a drive whose number the walk did not place; it belongs to no entry
        // and is skipped.
        if (placed == numbers.end())
            continue;
        placed->second->records.push_back({number, drive, drives.getInUseFlag(drive), drives.getLabel(drive)});
    }
}

Core::OperationReturn discoverArrays(Core::Device &visited, ConcreteBMICDevice &device)
{
    Core::OperationReturn result;
    DiscoverArray::ArrayInfoList arrays;
    NumberToArray numbers;
    PhysicalDriveMap currentDataDrives(device);
    WalkState state{device, result, arrays, numbers, currentDataDrives};
    walkLogicalDrives(state);
    // Recorded before the failure return, so a failed walk also writes the mark, as false.
    UnreadValueMark::Record(visited, UnreadValueMark::kLogicalDrives, result.IsSuccess() && state.shortOfCount);
    if (!result.IsSuccess())
        return result;
    keepTreeOnlyArrays(visited, device, arrays);
    // Needs the numbers filled by the walk. It must come before the children are made, because
    // each Schema::Array is given its records on construction.
    attachLibraryDrives(device.getHandle(), numbers);
    // Array numbers start at 0 and follow the list order: arrays from the walk first, then those
    // kept from the tree.
    unsigned short number = 0;
    for (DiscoverArray::_ArrayInfo &info : arrays) {
        // A drive that carries data of any logical drive now is not transient.
        PhysicalDriveMap notCurrent(currentDataDrives);
        notCurrent.Invert();
        // placeLogicalDrive could remove only the drive's own current data drives, since later
        // ones were still unread. If logical drive 0 has left physical drive 3 and logical drive 1
        // now uses it, drive 3 is dropped here.
        info.transientDataDrives &= notCurrent;
        visited.AddChildDevice(
            Core::DevicePtr(new Schema::Array(number++, info.logicalDrives, info.dataDrives, info.transientDataDrives,
                                              info.spareDrives, info.activeSpares, info.failedDrives, info.records)));
    }
    return result;
}

} // namespace

DiscoverArray::DiscoverArray() : Core::DeviceOperation(7)
{
}

Common::string DiscoverArray::GetName()
{
    return OPERATION_DISCOVER_ARRAYS;
}

int DiscoverArray::GetKind()
{
    return KIND_DISCOVER;
}

Core::FilterPtr DiscoverArray::pFilterImpl() const
{
    return Core::FilterPtr(new DiscoverArrayFilter());
}

Core::OperationReturn DiscoverArray::Visit(Schema::StorageSystem &system)
{
    return discoverArrays(system, system);
}

Core::OperationReturn DiscoverArray::Visit(Schema::ArrayController &controller)
{
    return discoverArrays(controller, controller);
}

// Two entries are the same array when they share at least one data drive: a logical drive on 1, 2
// and 3 and another on 2, 3 and 4 end up in one entry. The first overlapping entry is used. An
// entry without data drives overlaps nothing and is always appended.
DiscoverArray::ArrayInfoList::iterator DiscoverArray::MergeArrayInfo(const _ArrayInfo &info, ArrayInfoList &list,
                                                                     bool keepOnly)
{
    for (auto existing = list.begin(); existing != list.end(); ++existing) {
        if (!overlaps(existing->dataDrives, info.dataDrives))
            continue;
        // The existing entry is returned unchanged; nothing of info is taken over.
        if (keepOnly)
            return existing;
        // Records are not merged here; discoverArrays attaches them after the merging is done.
        existing->logicalDrives |= info.logicalDrives;
        existing->dataDrives |= info.dataDrives;
        existing->transientDataDrives |= info.transientDataDrives;
        existing->spareDrives |= info.spareDrives;
        existing->activeSpares |= info.activeSpares;
        existing->failedDrives |= info.failedDrives;
        return existing;
    }
    return list.insert(list.end(), info);
}

} // namespace Operations
