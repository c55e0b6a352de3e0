/*
 * Takes data drives out of an array and lays its logical drives out over those that stay. The
 * offer and the execution work from the same helpers for the fewest drives to keep, the step, the
 * space per drive and the blocks needed. The filter builds the offer itself and draws its last
 * answer from it. Visit turns the named drives into a removal map, tests that map against the
 * counts, the space and the spares, and commits the plan only if the result is still a success.
 */
#include "operations/configuration/WriteShrinkArray.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/AssociationVocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/DriveVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/SetArgumentStatus.h"
#include "operations/common/TreeSearches.h"
#include "operations/configuration/ArrayResizeContext.h"
#include "operations/configuration/EveryLogicalDriveSeen.h"
#include "operations/configuration/ArrayResizeVocabulary.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/configuration/NamedDrives.h"
#include "operations/configuration/ShrinkDriveCounts.h"
#include "operations/configuration/TransformationFilters.h"
#include "operations/configuration/UnreadInOffer.h"
#include "operations/configuration/VirtualArray.h"
#include "operations/configuration/VirtualLogicalDrive.h"
#include "operations/configuration/Vocabulary.h"
#include "operations/discovery/switches/CapabilityMask.h"

#include "core/AttributePublisher.h"
#include "core/DeviceAssociation.h"
#include "core/DeviceFinder.h"
#include "core/Filter.h"
#include "core/Vocabulary.h"
#include "foundation/NumberText.h"
#include "foundation/TextUtilities.h"
#include "schema/PhysicalDrive.h"
#include "schema/Vocabulary.h"

#include <algorithm>
#include <cstdint>

namespace Operations {
namespace {

// Converts alignments, which the tree gives in bytes, into sectors.
constexpr uint32_t kSectorBytes = 512;

// The blocks of each member drive that logical drives may use; none when the reserved blocks
// take them all.
uint64_t spacePerDrive(const Core::Device &array)
{
    const uint64_t total = Common::parseUInt64(array.GetAttribute(ATTR_NAME_TOTAL_BLOCKS_PER_PHYSICAL_DRIVE));
    const auto reserved =
        static_cast<uint32_t>(Common::toInt32(array.GetAttribute(ATTR_NAME_RIS_BLOCKS_PER_PHYSICAL_DRIVE)));
    // The subtraction is unsigned: 100 blocks with 128 reserved would wrap around to a huge
    // number, so that case counts as no space.
    return total > reserved ? total - reserved : 0;
}

Core::DeviceList dataDrivesOf(const Core::DevicePtr &array)
{
    // An array without this association yields an empty list, so callers can loop without a null
    // test.
    const Core::DeviceAssociationPtr drives = array->GetAssociation(ASSOCIATION_DATA_DRIVE);
    Core::DeviceList found;
    if (drives.get() != nullptr)
        for (Core::DeviceList::iterator drive = drives->BeginDevices(); drive != drives->EndDevices(); ++drive)
            found.push_back(*drive);
    return found;
}

// The fewest drives to keep and the step, over every logical drive of the array.
struct Counts {
    // Both start at 1, so an array without logical drives could shrink to a single drive, one
    // drive at a time.
    uint16_t minimum = 1;
    uint16_t step = 1;
};

// The strictest logical drive decides, since they all share the same drives: minimums of 3 and 4
// give 4. The steps are folded together for the same reason, as one removal has to suit each of
// them. The figures differ between the two shrink types, hence the flag.
Counts countsOf(const ArrayResizeContext &context, bool removeGroups)
{
    Counts counts;
    for (const Core::DevicePtr &drive : context.logicalDrives) {
        counts.minimum = std::max(counts.minimum, ShrinkMinimumDriveCount(drive, context.dataDriveCount, removeGroups));
        counts.step =
            driveCountMultiple(counts.step, ShrinkDriveIncrement(drive, context.dataDriveCount, removeGroups));
    }
    return counts;
}

// The most drives that may go, in whole steps, keeping at least the minimum.
uint16_t largestRemoval(uint16_t dataDrives, const Counts &counts)
{
    // With 10 data drives, a minimum of 3 and a step of 2, the spare 7 round down to 6, which
    // leaves 4. The first branch is needed because 3 drives against a minimum of 5 would give -2,
    // which the cast would turn into 65534.
    return dataDrives < counts.minimum
               ? uint16_t{0}
               : static_cast<uint16_t>((dataDrives - counts.minimum) / counts.step * counts.step);
}

// What the logical drives take of each drive count: their blocks and, while drive alignment is
// on, what aligning each of them may cost on each drive.
struct Need {
    uint64_t used = 0;
    uint64_t alignmentPerDrive = 0;
};

Need needOf(const ArrayResizeContext &context)
{
    Need need;
    const auto arrayAlignment =
        static_cast<uint32_t>(Common::toInt32(context.array->GetAttribute(ATTR_NAME_ALIGNMENT_SIZE)));
    for (const Core::DevicePtr &drive : context.logicalDrives) {
        // Added before the alignment test, because the blocks count whether alignment is on or
        // off.
        need.used += Common::parseUInt64(drive->GetAttribute(ATTR_NAME_TOTAL_BLOCKS));
        if (!CapabilityMask::IsLDAlignmentEnabled())
            continue;
        const auto own = static_cast<uint32_t>(Common::toInt32(drive->GetAttribute(ATTR_NAME_ALIGNMENT_SIZE)));
        // An alignment below one sector reserves nothing rather than wrapping around.
        const uint32_t sectors = std::max(own, arrayAlignment) / kSectorBytes;
        // The larger of the drive's and the array's alignment applies. At 1048576 bytes that is
        // 2048 sectors, so reaching the next boundary costs at most 2047 of them on each drive.
        need.alignmentPerDrive += sectors == 0 ? 0 : sectors - 1;
    }
    return need;
}

// The type's instance with its drive class, or null with the reason on the root.
Core::CapabilityPtr typeOffer(const ArrayResizeContext &context, const char *type, bool isDefault,
                              const Core::CapabilityPtr &root)
{
    const bool removeGroups = Common::string(type) == ATTR_VALUE_SHRINK_TYPE_REMOVE_PARITY_GROUPS;
    Counts counts = countsOf(context, removeGroups);
    const uint16_t dataDrives = context.dataDriveCount;
    // The data drive count rounded down to whole steps, which ends the loop below: 11 drives with
    // a step of 2 give 10.
    const auto limit = static_cast<uint16_t>(dataDrives / counts.step * counts.step);
    const uint64_t space = spacePerDrive(*context.array);
    const Need need = needOf(context);
    // Raises the minimum until that many drives hold everything. With 1000 blocks per drive, 3500
    // used, no alignment, a minimum of 2 and a step of 1, it goes from 2 to 3 to 4, where 4000
    // blocks are enough. The alignment cost grows with the count, because each drive pays it.
    while (counts.minimum < limit) {
        const uint64_t wanted = need.used + need.alignmentPerDrive * counts.minimum;
        if (space * counts.minimum >= wanted)
            break;
        counts.minimum = static_cast<uint16_t>(counts.minimum + counts.step);
    }
    // Nothing can be offered if the minimum has reached the limit, or if taking away a single step
    // would go below it. The second test matters when the count is not a multiple of the step: 6
    // drives with a step of 4 and a minimum of 3 have a limit of 4, but removing 4 would leave
    // only 2.
    if (counts.minimum >= limit || int{dataDrives} - int{counts.step} < int{counts.minimum}) {
        Core::AttributePublisher::PublishAttribute(
            root.get(), Core::Attribute(ATTR_NAME_UNAVAILABLE_REASON,
                                        ATTR_VALUE_UNAVAILABLE_REASON_MINIMUM_PHYSICAL_DRIVES_REACHED));
        return Core::CapabilityPtr();
    }
    Core::CapabilityPtr drives = argumentClass(ATTR_NAME_UNIQUE_ID, ATTR_VALUE_INSTANCE_TYPE_DEVICE,
                                               ATTR_VALUE_CARDINALITY_MULTIPLE, ATTR_VALUE_INSTANCE_RANGE_CLOSED);
    // Each data drive may be chosen and none is preset; the counts published next say how many
    // have to go.
    for (const Core::DevicePtr &drive : dataDrivesOf(context.array))
        drives->AddCapability(argumentValue(Core::AttributeValue(drive->GetAttribute(ATTR_NAME_UNIQUE_ID)), false));
    // At least one step has to go. With 10 drives, a minimum of 4 and a step of 2, the caller may
    // name 2, 4 or 6 drives.
    publishCounts(*drives, counts.step, largestRemoval(dataDrives, counts), counts.step);
    Core::CapabilityPtr instance = argumentValue(Core::AttributeValue(type), isDefault);
    instance->AddCapability(drives);
    return instance;
}

class WriteShrinkArrayFilter : public Core::Filter {
public:
    explicit WriteShrinkArrayFilter(WriteShrinkArray *operation) : operation_(operation) {}

    Core::FilterReturn Evaluate(Core::DevicePtr device) override
    {
        Core::FilterReturn answer = arrayLayoutFilters(device);
        if (!answer.IsAvailable())
            return answer;
        if (!device->HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_STATUS_NOT_OK);
        if (!ArrayResizeContext(device).ArrayControllerHas(ATTR_NAME_UFQ_SUPPORTED, ATTR_VALUE_UFQ_SUPPORTED_TRUE))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_UFQ_NOT_SUPPORTED);
        if (hasLogicalDriveWithStatus(device, ATTR_VALUE_STATUS_FAILED))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_HAS_FAILED_LOGICAL_DRIVE);
        // The offer is built here just for its answer, so availability rests on the same
        // calculation that the caller will see. It runs after the tests of the array's own state.
        return UnreadInOffer::AnswerOf(*operation_->GetCapability(device));
    }

private:
    // Borrowed, not owned: the operation has to outlive its filter, because Evaluate calls back
    // into it.
    WriteShrinkArray *operation_;
};

// The alignment the remaining drives need: every kept data drive's native block size.
uint32_t keptDrivesAlignment(const Core::DevicePtr &array, const DriveMap &removal)
{
    // Starting from 512 keeps the result a multiple of one sector. Kept drives with 512-byte and
    // 4096-byte blocks together give 4096.
    uint32_t alignment = 512;
    for (const Core::DevicePtr &device : dataDrivesOf(array)) {
        auto *drive = dynamic_cast<Schema::PhysicalDrive *>(device.get());
        // Drives that are leaving do not count, so taking out the last 4096-byte drive can bring
        // the alignment back to 512.
        if (drive == nullptr || removal.IsSet(drive->GetDeviceNumber()))
            continue;
        alignment = Common::leastCommonMultiple(
            static_cast<uint32_t>(Common::toInt32(device->GetAttribute(ATTR_NAME_NATIVE_BLOCK_SIZE))), alignment);
    }
    return alignment;
}

Core::DeviceList physicalDrivesOfType(const Core::DevicePtr &controller, const char *driveType)
{
    Core::DeviceList found;
    // A missing controller yields an empty list instead of a search from a null device.
    if (controller.get() == nullptr)
        return found;
    Core::DeviceFinder finder(controller);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_PHYSICAL_DRIVE));
    finder.AddAttribute(Core::Attribute(ATTR_NAME_DRIVE_TYPE, driveType));
    finder.FindAll(found, Core::DeviceFinder::SCOPE_DESCENDANTS);
    return found;
}

} // namespace

// A spare has to be at least as large as the smallest data drive that stays. If drives of 1000 and
// 1200 blocks are kept, a spare of 1000 fits and one of 900 does not. Removing the smallest data
// drive can therefore make a spare too small that was large enough before.
bool SparesFitRemainingDrives(Schema::Array &array, const Core::DevicePtr &controller, const DriveMap &removal)
{
    // Starts at the largest value, so the first kept drive with a known size replaces it.
    uint64_t smallest = UINT64_MAX;
    for (const Core::DevicePtr &device : physicalDrivesOfType(controller, ATTR_VALUE_DRIVE_TYPE_DATA)) {
        auto *drive = dynamic_cast<Schema::PhysicalDrive *>(device.get());
        // The search covers the whole controller, so the array's own map picks out its drives.
        // Drives without a block count are passed over, because they cannot be compared.
        if (drive == nullptr || removal.IsSet(drive->GetDeviceNumber()) ||
            !array.GetDataDrives().IsSet(drive->GetDeviceNumber()) || !device->HasAttribute(ATTR_NAME_TOTAL_BLOCKS))
            continue;
        smallest = std::min(smallest, signedBlocks(*device, ATTR_NAME_TOTAL_BLOCKS));
    }
    for (const Core::DevicePtr &device : physicalDrivesOfType(controller, ATTR_VALUE_DRIVE_TYPE_SPARE)) {
        auto *drive = dynamic_cast<Schema::PhysicalDrive *>(device.get());
        if (drive != nullptr && array.GetSpareDrives().IsSet(drive->GetDeviceNumber()) &&
            device->HasAttribute(ATTR_NAME_TOTAL_BLOCKS) && signedBlocks(*device, ATTR_NAME_TOTAL_BLOCKS) < smallest)
            return false;
    }
    return true;
}

WriteShrinkArray::WriteShrinkArray() : Core::DeviceOperation(7)
{
}

Core::CapabilityPtr WriteShrinkArray::GetCapability(Core::DevicePtr device)
{
    Core::CapabilityPtr root = Core::DeviceOperation::GetCapability(device);
    // A device that is not an array gets the base capability with no shrink types, as the context
    // below is built for arrays.
    if (dynamic_cast<Schema::Array *>(device.get()) == nullptr)
        return root;
    UnreadInOffer(device).NameOn(*root);
    const ArrayResizeContext context(device);
    // The second type depends on the array having several parity groups and a level that uses
    // them. The callback also gets the root, where it leaves the reason when a type cannot be
    // offered.
    publishTypes(root, ATTR_NAME_SHRINK_TYPE, ATTR_VALUE_SHRINK_TYPE_ORIGINAL,
                 ATTR_VALUE_SHRINK_TYPE_REMOVE_PARITY_GROUPS, context.multipleParityGroups && context.holdsGroupedLevel,
                 [&](const char *type, bool isDefault) { return typeOffer(context, type, isDefault, root); });
    return root;
}

Core::OperationReturn WriteShrinkArray::Visit(Schema::Array &array)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    // A missing type does not end the run at once: the drive ids are still looked up, and invalid
    // ones are marked in the same result.
    if (!HasArgument(ATTR_NAME_SHRINK_TYPE))
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_MISSING, ATTR_NAME_SHRINK_TYPE, result);
    const Core::DevicePtr self = array.GetSharedThis();
    // The counts below come from every logical drive's layout: none may be planned from unread.
    if (result.IsSuccess() && !EveryLogicalDriveSeen(self, result))
        return result;
    const ArrayResizeContext context(self);
    PhysicalDriveMap removal(VirtualLogicalDrive::ControllerMap(self));
    // Only this array's data drives may go: a drive of another array, or no drive at all, would
    // make the counts below and the plan's layout wrong. Every id is looked up.
    for (const Common::string &id : absoluteArgumentValues(*this, ATTR_NAME_UNIQUE_ID)) {
        auto *drive = dynamic_cast<Schema::PhysicalDrive *>(deviceWithId(context.controller, id).get());
        if (drive == nullptr || !array.GetDataDrives().IsSet(drive->GetDeviceNumber())) {
            SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_UNIQUE_ID, result);
            continue;
        }
        // The map works as a set, so an id that is given twice counts as one drive in the count
        // below.
        removal.SetBit(drive->GetDeviceNumber(), true);
    }
    // The kept drives are examined only if alignment is on and the arguments were accepted;
    // otherwise 512 is passed to the plan.
    const uint32_t alignment =
        result.IsSuccess() && CapabilityMask::IsLDAlignmentEnabled() ? keptDrivesAlignment(self, removal) : 512;
    const bool removeGroups = GetArgument(ATTR_NAME_SHRINK_TYPE) == ATTR_VALUE_SHRINK_TYPE_REMOVE_PARITY_GROUPS;
    const uint16_t dataDrives = context.dataDriveCount;
    const auto removed = static_cast<uint16_t>(removal.Count());
    const Counts counts = countsOf(context, removeGroups);
    // Enough drives have to stay, and the number removed may not exceed the largest removal and
    // has to be in whole steps. With 10 drives, a minimum of 3 and a step of 2, removing 4 passes,
    // removing 3 leaves a remainder, and removing 8 leaves too few.
    if (result.IsSuccess() && (dataDrives - removed < counts.minimum || removed > largestRemoval(dataDrives, counts) ||
                               removed % counts.step != 0))
        result = failureWithReason(ATTR_VALUE_OPERATION_FAILURE_REASON_INVALID_NUMBER_OF_DISKS);
    // Only the drives that stay count: 10 drives less 4, at 1000 usable blocks each, have to hold
    // the logical drives in 6000.
    const uint64_t capacity = spacePerDrive(array) * static_cast<uint16_t>(dataDrives - removed);
    if (result.IsSuccess() && capacity < needOf(context).used)
        result = failureWithReason(ATTR_VALUE_OPERATION_FAILURE_REASON_NOT_ENOUGH_SPACE_ON_PHYSICAL_DRIVE);
    // Needs the finished removal map, since the smallest kept drive sets the size a spare must
    // have. An array without spares skips the search.
    if (array.GetSpareDrives().Count() > 0 && !SparesFitRemainingDrives(array, context.controller, removal))
        result = failureWithReason(ATTR_VALUE_OPERATION_FAILURE_REASON_SPARE_DRIVE_SIZE_TOO_SMALL);
    // The last way out before the plan is made; up to here only the local result and the removal
    // map have been changed.
    if (!result.IsSuccess())
        return result;
    // The plan is edited through a callback and the outcome comes back in the result. The callback
    // captures local variables by reference, so it has to run before Visit returns.
    commitChange(
        self, [&](VirtualArray &plan) { plan.Shrink(removal, removeGroups, alignment); }, result);
    return result;
}

Common::string WriteShrinkArray::GetName()
{
    return OPERATION_WRITE_SHRINK_ARRAY;
}

int WriteShrinkArray::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteShrinkArray::pFilterImpl() const
{
    // GetCapability is not const and the filter has to call it, so the const of this method is
    // cast away. That call is all the filter does with the operation.
    return Core::FilterPtr(new WriteShrinkArrayFilter(const_cast<WriteShrinkArray *>(this)));
}

} // namespace Operations
