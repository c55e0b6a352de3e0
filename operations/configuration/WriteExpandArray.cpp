/*
 * Grows an array by unassigned physical drives and works out which drives, and how many at a time,
 * may be offered for it. GetCapability gathers the eligible drives and builds an offer per
 * expansion type, its counts stepped by how the logical drives group their disks. The filter and
 * Visit both rely on that description: the filter draws its answer from it, and Visit builds it
 * again and accepts only the ids and counts it holds. The change is planned and committed last,
 * after all arguments have passed.
 */
#include "operations/configuration/WriteExpandArray.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/DriveVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/SetArgumentStatus.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/common/TreeSearches.h"
#include "operations/configuration/ArrayResizeContext.h"
#include "operations/configuration/ArrayResizeVocabulary.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/configuration/ControllerRaidClass.h"
#include "operations/configuration/NamedDrives.h"
#include "operations/configuration/TransformationFilters.h"
#include "operations/configuration/UnreadInOffer.h"
#include "operations/configuration/VirtualArray.h"
#include "operations/configuration/VirtualLogicalDrive.h"
#include "operations/configuration/Vocabulary.h"
#include "operations/discovery/switches/CapabilityMask.h"

#include "core/AttributePublisher.h"
#include "core/DeviceFinder.h"
#include "core/Filter.h"
#include "core/Vocabulary.h"
#include "foundation/NumberText.h"
#include "foundation/TextUtilities.h"
#include "schema/Array.h"
#include "schema/PhysicalDrive.h"
#include "schema/Vocabulary.h"

#include <algorithm>
#include <iterator>

namespace Operations {
namespace {

// States that keep an unassigned drive out of an array, whatever its size.
constexpr const char *kUnusableStates[] = {ATTR_VALUE_STATUS_NOT_SUPPORTED,     ATTR_VALUE_STATUS_QUEUED_FOR_ERASE,
                                           ATTR_VALUE_STATUS_ERASE_IN_PROGRESS, ATTR_VALUE_STATUS_ERASE_COMPLETED,
                                           ATTR_VALUE_STATUS_ERASE_FAILED,      ATTR_VALUE_STATUS_ERASE_ABORTED};
// Levels whose drives need no group to be added whole.
constexpr const char *kUngroupedLevels[] = {ATTR_VALUE_RAID_0, ATTR_VALUE_RAID_1, ATTR_VALUE_RAID_10,
                                            ATTR_VALUE_RAID_1E};

// The array's length is deduced, so entries can be added to the lists above without keeping a
// count. The comparison is by text.
template <std::size_t N>
bool isOneOf(const Common::string &text, const char *const (&values)[N])
{
    return std::any_of(std::begin(values), std::end(values), [&](const char *value) { return text == value; });
}

// The unassigned drives of the array's interface that may join it, in tree order.
std::vector<Core::DevicePtr> eligibleDrives(const ArrayResizeContext &context)
{
    std::vector<Core::DevicePtr> eligible;
    if (context.controller.get() == nullptr)
        return eligible;
    Core::DeviceList candidates;
    Core::DeviceFinder finder(context.controller);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_PHYSICAL_DRIVE));
    finder.AddAttribute(Core::Attribute(ATTR_NAME_DRIVE_TYPE, ATTR_VALUE_DRIVE_TYPE_UNASSIGNED));
    // Only drives with the same interface as the array are candidates.
    finder.AddAttribute(Core::Attribute(ATTR_NAME_INTERFACE, context.array->GetAttribute(ATTR_NAME_INTERFACE)));
    finder.FindAll(candidates, Core::DeviceFinder::SCOPE_DESCENDANTS);
    // The blocks the array takes on each of its drives. A candidate of exactly this size is
    // accepted, a smaller one is not.
    const uint64_t needed = signedBlocks(*context.array, ATTR_NAME_TOTAL_BLOCKS_PER_PHYSICAL_DRIVE);
    // A drive with a predicted failure is turned away only while this setting is enabled on the
    // array controller; otherwise it stays eligible.
    const bool predictiveRebuild =
        context.ArrayControllerHas(ATTR_NAME_PREDICTIVE_SPARE_REBUILD, ATTR_VALUE_PREDICTIVE_SPARE_REBUILD_ENABLED);
    for (const Core::DevicePtr &drive : candidates) {
        const Common::string status = drive->GetAttribute(ATTR_NAME_STATUS);
        if (isOneOf(status, kUnusableStates) || (predictiveRebuild && status == ATTR_VALUE_STATUS_PREDICTIVE_FAILURE))
            continue;
        if (signedBlocks(*drive, ATTR_NAME_TOTAL_BLOCKS) >= needed)
            eligible.push_back(drive);
    }
    return eligible;
}

// How the logical drives of the array group their drives: drives come in multiples of `group`;
// the widest stripe per group decides the full-stripe limit.
struct Geometry {
    // Stays 1 when no logical drive groups its disks, so that drives can be added one at a time.
    uint16_t group = 1;
    bool parity = false;
    // This and bestGroups belong to the same logical drive and change together, because only their
    // quotient is meaningful.
    uint16_t bestStripe = 0;
    uint16_t bestGroups = 1;
    // Published with the counts for the ordinary expansion; widthsLcm takes its place when parity
    // groups are added.
    uint16_t groupsLcm = 1;
    uint16_t widthsLcm = 1;
};

// Combines the needs of all logical drives, since an added disk serves every one of them. One that
// needs steps of 2 and one that needs steps of 3 together need steps of 6.
Geometry geometryOf(const ArrayResizeContext &context, bool addGroups)
{
    Geometry geometry;
    const uint16_t dataDrives = context.dataDriveCount;
    for (const Core::DevicePtr &drive : context.logicalDrives) {
        const Common::string raid = drive->GetAttribute(ATTR_NAME_RAID);
        // These levels put no condition on the count. If the array holds nothing else, parity
        // stays false and stripeLimited applies no limit.
        if (isOneOf(raid, kUngroupedLevels))
            continue;
        geometry.parity = true;
        const uint16_t stripe = Common::toUInt16(drive->GetAttribute(ATTR_NAME_STRIPE_SIZE));
        uint16_t groups = 1;
        // A level that is not grouped by name still takes this path if the drive carries a group
        // count.
        if (isGroupedLevel(raid) || drive->HasAttribute(ATTR_NAME_PARITY_GROUP_COUNT)) {
            groups = parityGroupsOf(*drive);
            // The drives in one group. The count from parityGroupsOf must not be 0.
            const auto width = static_cast<uint16_t>(dataDrives / groups);
            geometry.groupsLcm = driveCountMultiple(geometry.groupsLcm, groups);
            geometry.widthsLcm = driveCountMultiple(geometry.widthsLcm, width);
            // With 12 data drives in 2 groups, an ordinary expansion widens each group by one and
            // steps by 2, while a new group of the same width needs 6 drives.
            geometry.group = driveCountMultiple(geometry.group, addGroups ? width : groups);
        } else if (raid == ATTR_VALUE_RAID_1JMV || raid == ATTR_VALUE_RAID_10JMV) {
            // Triple mirrors: drives go in sets of three.
            groups = 3;
            geometry.groupsLcm = driveCountMultiple(geometry.groupsLcm, 3);
            geometry.widthsLcm = driveCountMultiple(geometry.widthsLcm, 3);
            geometry.group = driveCountMultiple(geometry.group, 3);
        }
        // Compares stripe per group in whole numbers: 512 over 2 groups gives 256 and beats 128
        // over 1. On a tie the earlier drive stays.
        if (stripe / groups > geometry.bestStripe / geometry.bestGroups) {
            geometry.bestStripe = stripe;
            geometry.bestGroups = groups;
        }
    }
    return geometry;
}

// The drives that stay within the controller's largest safe full stripe, of the `offered` ones.
uint16_t stripeLimited(const ArrayResizeContext &context, const Geometry &geometry, uint16_t offered)
{
    // Without a parity layout or a published limit there is nothing to shorten, and the whole
    // offer stands.
    if (!geometry.parity || !context.controller->HasPrivateAttribute(ATTR_NAME_MAX_SAFE_FULL_STRIPE_SIZE))
        return offered;
    const auto safe =
        context.controller->GetPrivateAttribute(ATTR_NAME_MAX_SAFE_FULL_STRIPE_SIZE).as<unsigned long long>();
    // 64 bits wide, so that the product with the stripe in the loop cannot overflow.
    uint64_t total = uint64_t{context.dataDriveCount} + offered;
    uint16_t limited = offered;
    // Gives up one drive at a time. With 12 data drives, 4 offered, a stripe of 512 in 2 groups
    // and a limit of 3584, totals of 16 and 15 give 4096 and 3840, and 14 gives exactly 3584, so 2
    // drives remain. The result need not be a multiple of the group; the caller rounds it.
    while (limited > 0 && total * geometry.bestStripe / geometry.bestGroups > safe) {
        --total;
        --limited;
    }
    return limited;
}

// The reason goes on the root because a type that cannot be offered has no node of its own to
// carry it.
void publishReason(const Core::CapabilityPtr &root, const char *reason)
{
    Core::AttributePublisher::PublishAttribute(root.get(), Core::Attribute(ATTR_NAME_UNAVAILABLE_REASON, reason));
}

// The type's instance with its drive class, or null with the reason on the root.
Core::CapabilityPtr typeOffer(const ArrayResizeContext &context, const std::vector<Core::DevicePtr> &eligible,
                              const char *type, bool isDefault, const Core::CapabilityPtr &root)
{
    const bool addGroups = Common::string(type) == ATTR_VALUE_EXPAND_TYPE_ADD_PARITY_GROUPS;
    if (eligible.empty()) {
        publishReason(root, ATTR_VALUE_UNAVAILABLE_REASON_DRIVES_FOR_TRANSFORMATION_NOT_AVAILABLE);
        return Core::CapabilityPtr();
    }
    Core::CapabilityPtr drives = argumentClass(ATTR_NAME_UNIQUE_ID, ATTR_VALUE_INSTANCE_TYPE_DEVICE,
                                               ATTR_VALUE_CARDINALITY_MULTIPLE, ATTR_VALUE_INSTANCE_RANGE_CLOSED);
    // Every eligible drive is listed, even if fewer can be taken at once; the counts published
    // further down limit the number chosen.
    for (const Core::DevicePtr &drive : eligible)
        drives->AddCapability(argumentValue(Core::AttributeValue(drive->GetAttribute(ATTR_NAME_UNIQUE_ID)), false));
    const Geometry geometry = geometryOf(context, addGroups);
    const uint16_t group = geometry.group;
    const auto count = static_cast<uint16_t>(eligible.size());
    // Rounds down to whole groups: 7 eligible drives in steps of 3 give 6, and 2 give 0, which is
    // refused below.
    const auto offered = static_cast<uint16_t>(count / group * group);
    // Kept apart from the count above so that too few drives and a full stripe that would grow too
    // large each get their own reason. The lack of drives is tested first.
    const auto limited = static_cast<uint16_t>(stripeLimited(context, geometry, count) / group * group);
    if (offered < group) {
        publishReason(root, ATTR_VALUE_UNAVAILABLE_REASON_NOT_ENOUGH_DRIVES_FOR_PARITY_GROUPS);
        return Core::CapabilityPtr();
    }
    if (limited < group) {
        publishReason(root, ATTR_VALUE_UNAVAILABLE_REASON_MAX_PHYSICAL_DRIVE_AND_STRIPE_SIZE_REACHED);
        return Core::CapabilityPtr();
    }
    // The number of data drives the array can still gain before it reaches its maximum.
    const auto room = static_cast<uint16_t>(context.MaxDrivesPerArray() - context.dataDriveCount);
    publishCounts(*drives, std::max<uint16_t>(group, 1), std::min(offered, room),
                  addGroups ? geometry.widthsLcm : geometry.groupsLcm);
    Core::CapabilityPtr instance = argumentValue(Core::AttributeValue(type), isDefault);
    instance->AddCapability(drives);
    return instance;
}

uint16_t numberOf(const Core::Capability &node, const char *name)
{
    return Common::toUInt16(node.GetAttribute(name));
}

// Whether the description offers these drives for the type, in a count it offers. No drive at all
// is let through: the plan then only lays the logical drives out again.
bool offersDrives(const Core::CapabilityPtr &capability, const char *type, const std::vector<Common::string> &ids,
                  uint32_t count)
{
    if (ids.empty())
        return true;
    // A type that was not offered has to come through the nested lookups as null, which then
    // refuses the drives.
    const Core::CapabilityPtr instance = capabilityChildWith(
        capabilityChildWith(capability, ATTR_NAME_ATTRIBUTE_NAME, ATTR_NAME_EXPAND_TYPE), ATTR_NAME_EXPAND_TYPE, type);
    const Core::CapabilityPtr drives = capabilityChildWith(instance, ATTR_NAME_ATTRIBUTE_NAME, ATTR_NAME_UNIQUE_ID);
    if (drives.get() == nullptr)
        return false;
    for (const Common::string &id : ids)
        if (capabilityChildWith(drives, ATTR_NAME_UNIQUE_ID, id.c_str()).get() == nullptr)
            return false;
    const uint16_t step = numberOf(*drives, ATTR_NAME_CARDINALITY_MULTIPLE_MINIMUM);
    // The test for 0 must stay first, as it guards the remainder. With a step of 2 and a maximum
    // of 6, a count of 4 passes, while 3 and 8 are refused. The caller counts bits in a map, so an
    // id given twice counts once.
    return step != 0 && count % step == 0 && count <= numberOf(*drives, ATTR_NAME_CARDINALITY_MULTIPLE_MAXIMUM);
}

// Tests the array's own state first and builds the description only for an array that passes,
// since that means searching the drives.
class WriteExpandArrayFilter : public Core::Filter {
public:
    explicit WriteExpandArrayFilter(WriteExpandArray *operation) : operation_(operation) {}

    Core::FilterReturn Evaluate(Core::DevicePtr device) override
    {
        Core::FilterReturn answer = arrayLayoutFilters(device);
        if (!answer.IsAvailable())
            return answer;
        if (!device->HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_STATUS_NOT_OK);
        if (hasLogicalDriveWithStatus(device, ATTR_VALUE_STATUS_FAILED))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_HAS_FAILED_LOGICAL_DRIVE);
        // Built in full just to learn why nothing could be offered, so that the filter and the
        // description do not disagree.
        const Core::CapabilityPtr capability = operation_->GetCapability(device);
        answer = UnreadInOffer::AnswerOf(*capability);
        if (!answer.IsAvailable())
            return answer;
        // Checked after the description's own answer, which therefore has precedence over the
        // array being full.
        const ArrayResizeContext context(device);
        if (context.MaxDrivesPerArray() == context.dataDriveCount)
            return UnreadInOffer::LackIn(*capability,
                                         ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_HAS_REACHED_MAXIMUM_PHYSICAL_DRIVES);
        return answer;
    }

private:
    // Not owned: the operation must outlive the filter that it hands out.
    WriteExpandArray *operation_;
};

} // namespace

WriteExpandArray::WriteExpandArray() : Core::DeviceOperation(7)
{
}

Core::CapabilityPtr WriteExpandArray::GetCapability(Core::DevicePtr device)
{
    Core::CapabilityPtr root = Core::DeviceOperation::GetCapability(device);
    if (dynamic_cast<Schema::Array *>(device.get()) == nullptr)
        return root;
    const UnreadInOffer unread(device);
    const ArrayResizeContext context(device);
    if (context.controller.get() == nullptr)
        return root;
    // Gathered once and shared by both types, which differ in the counts they allow but not in the
    // drives.
    const std::vector<Core::DevicePtr> eligible = eligibleDrives(context);
    // Adding parity groups is tied to both conditions: support for multiple groups and a grouped
    // level on the array. The callback captures the locals by reference and is meant to run during
    // this call.
    publishTypes(root, ATTR_NAME_EXPAND_TYPE, ATTR_VALUE_EXPAND_TYPE_ORIGINAL, ATTR_VALUE_EXPAND_TYPE_ADD_PARITY_GROUPS,
                 context.multipleParityGroups && context.holdsGroupedLevel,
                 [&](const char *type, bool isDefault) { return typeOffer(context, eligible, type, isDefault, root); });
    unread.NameOn(*root);
    return root;
}

Core::OperationReturn WriteExpandArray::Visit(Schema::Array &array)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    // Does not return yet: the ids are still checked, and the result is tested once after all of
    // them.
    if (!HasArgument(ATTR_NAME_EXPAND_TYPE))
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_MISSING, ATTR_NAME_EXPAND_TYPE, result);
    const Core::DevicePtr self = array.GetSharedThis();
    const ArrayResizeContext context(self);
    // One bit per device number. Its size bounds the numbers accepted below, and its count is the
    // number of drives being added.
    PhysicalDriveMap added(VirtualLogicalDrive::ControllerMap(self));
    // In bytes. Without alignment support the plan gets this fixed value, whatever the drives'
    // block sizes are.
    uint32_t alignment = 512;
    if (CapabilityMask::IsLDAlignmentEnabled())
        alignment = static_cast<uint32_t>(Common::toInt32(array.GetAttribute(ATTR_NAME_ALIGNMENT_SIZE)));
    const std::vector<Common::string> ids = absoluteArgumentValues(*this, ATTR_NAME_UNIQUE_ID);
    // Every id is looked up, whatever an earlier one gave; only physical drives that the map
    // can hold are entered.
    for (const Common::string &id : ids) {
        const Core::DevicePtr found = deviceWithId(context.controller, id);
        auto *drive = dynamic_cast<Schema::PhysicalDrive *>(found.get());
        if (drive == nullptr || drive->GetDeviceNumber() >= added.BitCount()) {
            SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_UNIQUE_ID, result);
            continue;
        }
        // Each new drive can only raise the alignment, to a value that suits its native blocks
        // too: 4096 against 512 gives 4096, and 4096 against 262144 leaves 262144.
        if (CapabilityMask::IsLDAlignmentEnabled())
            alignment = Common::leastCommonMultiple(
                static_cast<uint32_t>(Common::toInt32(found->GetAttribute(ATTR_NAME_NATIVE_BLOCK_SIZE))), alignment);
        added.SetBit(drive->GetDeviceNumber(), true);
    }
    // Replaces the result, so this reason takes the place of argument errors noted above. The sum
    // is made in 32 bits so that it cannot wrap at 16.
    if (uint32_t{context.dataDriveCount} + added.Count() > context.MaxDrivesPerArray())
        result = failureWithReason(ATTR_VALUE_OPERATION_FAILURE_REASON_EXCEEDED_MAXIMUM_PHYSICAL_DRIVES_PER_ARRAY);
    if (!result.IsSuccess())
        return result;
    // Any text other than the one for added groups is treated as the ordinary expansion.
    const bool addGroups = GetArgument(ATTR_NAME_EXPAND_TYPE) == ATTR_VALUE_EXPAND_TYPE_ADD_PARITY_GROUPS;
    // The plan trusts its drives: only drives and counts that the description offers reach it.
    if (!offersDrives(GetCapability(self),
                      addGroups ? ATTR_VALUE_EXPAND_TYPE_ADD_PARITY_GROUPS : ATTR_VALUE_EXPAND_TYPE_ORIGINAL, ids,
                      added.Count())) {
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_UNIQUE_ID, result);
        return result;
    }
    // The lambda refers to locals of this method, so the plan has to be changed before
    // commitChange returns. Its outcome arrives in the result.
    commitChange(
        self, [&](VirtualArray &plan) { plan.Expand(added, addGroups, alignment); }, result);
    return result;
}

Common::string WriteExpandArray::GetName()
{
    return OPERATION_WRITE_EXPAND_ARRAY;
}

int WriteExpandArray::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteExpandArray::pFilterImpl() const
{
    // The filter calls GetCapability, which is not const, while this method is; the cast bridges
    // the two.
    return Core::FilterPtr(new WriteExpandArrayFilter(const_cast<WriteExpandArray *>(this)));
}

} // namespace Operations
