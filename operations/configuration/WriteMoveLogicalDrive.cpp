/*
 * Moves one logical drive to another array of the same controller, either an existing one or one
 * built for it from unassigned drives. The filter, the offer and the visit each read a new
 * MoveContext from the tree, so a target is judged by the same rules when it is offered and when
 * it is used. Visit builds the offer again, resolves the target from it, commits the target's plan
 * with the drive appended, and only then takes the drive out of the source array and commits that
 * plan if a gap is left. A failure in the first commit therefore ends the work before the source
 * array is changed.
 */
#include "operations/configuration/WriteMoveLogicalDrive.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/DriveVocabulary.h"
#include "operations/common/FirstArrayController.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/SetArgumentStatus.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/common/TreeSearches.h"
#include "operations/common/Vocabulary.h"
#include "operations/configuration/AttributeNumber.h"
#include "operations/configuration/ArrayResizeVocabulary.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/configuration/NamedDrives.h"
#include "operations/configuration/ControllerRaidClass.h"
#include "operations/configuration/NewArrayDrives.h"
#include "operations/configuration/TransformationFilters.h"
#include "operations/configuration/UnreadInOffer.h"
#include "operations/configuration/VirtualArray.h"
#include "operations/configuration/Vocabulary.h"

#include "core/AttributePublisher.h"
#include "core/DeviceFinder.h"
#include "core/Filter.h"
#include "core/Vocabulary.h"
#include "foundation/NumberText.h"
#include "schema/Array.h"
#include "schema/FindController.h"
#include "schema/LogicalDrive.h"
#include "schema/PhysicalDrive.h"
#include "schema/Vocabulary.h"

#include <algorithm>

namespace Operations {
namespace {

// Alignment sizes are divided by this, which turns them into blocks, the unit of the free and
// total figures they are set against.
constexpr uint64_t kSectorBytes = 512;

// A null root gives an empty list, so a drive whose controller was not found simply has no target
// arrays.
Core::DeviceList devicesBelow(const Core::DevicePtr &root, std::initializer_list<Core::Attribute> criteria)
{
    Core::DeviceList found;
    if (root.get() == nullptr)
        return found;
    Core::DeviceFinder finder(root);
    for (const Core::Attribute &criterion : criteria)
        finder.AddAttribute(criterion);
    finder.FindAll(found, Core::DeviceFinder::SCOPE_DESCENDANTS);
    return found;
}

// The cast yields null for a null device as well as for one that is not an array, and both count
// as 0 drives.
uint16_t dataDriveCount(const Core::DevicePtr &array)
{
    auto *schemaArray = dynamic_cast<Schema::Array *>(array.get());
    return schemaArray == nullptr ? 0 : static_cast<uint16_t>(schemaArray->GetDataDrives().Count());
}

// What the move weighs its targets against, read afresh from the tree.
struct MoveContext {
    Core::DevicePtr drive;
    Core::DevicePtr source;
    Core::DevicePtr controller;
    // A bare pointer to a device at or below the controller, null when no controller was found;
    // the context does not own it.
    Core::Device *arrayController = nullptr;
    uint16_t driveCount = 0;
    // The drive's whole size, which an existing array must have free; blocksPerDrive is the figure
    // used to choose drives for a new array.
    uint64_t driveTotal = 0;
    uint64_t blocksPerDrive = 0;
};

// The controller is looked up from the source array, not from the drive, so the array has to be
// found first. The drive itself must not be null, as its attributes are read without a test.
MoveContext readContext(const Core::DevicePtr &drive)
{
    MoveContext context;
    context.drive = drive;
    context.source = arrayAbove(drive);
    context.controller = Schema::FindController(context.source);
    if (context.controller.get() != nullptr)
        context.arrayController = firstArrayControllerAtOrBelow(*context.controller);
    context.driveCount = dataDriveCount(context.source);
    context.driveTotal = attributeNumber(*drive, ATTR_NAME_TOTAL_BLOCKS);
    context.blocksPerDrive = attributeNumber(*drive, ATTR_NAME_BLOCKS_PER_DRIVE);
    return context;
}

// The free blocks of the array less what aligning the drive there may cost.
uint64_t freeForDrive(const MoveContext &context, const Core::DevicePtr &array)
{
    const uint64_t free = attributeNumber(*array, ATTR_NAME_FREE_BLOCKS);
    // An array that does not publish this figure is charged nothing for alignment, and its free
    // blocks count in full.
    if (!array->HasAttribute(ATTR_NAME_TOTAL_BLOCKS_FOR_ALIGNMENT))
        return free;
    const auto own = static_cast<uint32_t>(Common::toInt32(context.drive->GetAttribute(ATTR_NAME_ALIGNMENT_SIZE)));
    const auto there = static_cast<uint32_t>(Common::toInt32(array->GetAttribute(ATTR_NAME_ALIGNMENT_SIZE)));
    // The coarser of the two alignments decides. With 262144 bytes for the drive and 4096 for the
    // array, the step is 262144 / 512 = 512 blocks, so up to 511 blocks may be lost on each data
    // drive; on four drives that reserves 2044 blocks, plus the array's own alignment total. A
    // step of 0, from alignments below a sector, must not reach the subtraction, where it would
    // wrap.
    const uint64_t step = std::max(own, there) / kSectorBytes;
    const uint64_t reserve = (step == 0 ? 0 : step - 1) * dataDriveCount(array) +
                             attributeNumber(*array, ATTR_NAME_TOTAL_BLOCKS_FOR_ALIGNMENT);
    // The figures are unsigned, so a reserve larger than the free space would wrap round to an
    // enormous room without this floor.
    return free > reserve ? free - reserve : 0;
}

// The source is recognised by object identity, not by its ID, so both pointers must come from the
// same tree. Room that exactly equals the drive's total is enough.
bool isTarget(const MoveContext &context, const Core::DevicePtr &array)
{
    return array.get() != context.source.get() && dataDriveCount(array) == context.driveCount &&
           array->HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK) &&
           !hasLogicalDriveWithStatus(array, ATTR_VALUE_STATUS_FAILED) &&
           freeForDrive(context, array) >= context.driveTotal;
}

// The class stays empty when no array qualifies. Visit later looks the caller's ID up in this same
// class, so whatever is left out here is also refused there.
Core::CapabilityPtr targetArrays(const MoveContext &context)
{
    Core::CapabilityPtr targets = argumentClass(ATTR_NAME_UNIQUE_ID, ATTR_VALUE_INSTANCE_TYPE_DEVICE,
                                                ATTR_VALUE_CARDINALITY_SINGLE, ATTR_VALUE_INSTANCE_RANGE_CLOSED);
    for (const Core::DevicePtr &array :
         devicesBelow(context.controller, {Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY)}))
        if (isTarget(context, array))
            targets->AddCapability(
                argumentValue(Core::AttributeValue(array->GetAttribute(ATTR_NAME_UNIQUE_ID)), false));
    return targets;
}

// The tests run from the shared transformation filters through the source array and the controller
// to the offer itself. The first refusal is the answer, so their order decides which reason is
// reported when several apply.
class WriteMoveLogicalDriveFilter : public Core::Filter {
public:
    explicit WriteMoveLogicalDriveFilter(WriteMoveLogicalDrive *operation) : operation_(operation) {}

    Core::FilterReturn Evaluate(Core::DevicePtr device) override
    {
        const Core::FilterReturn answer = transformationFilters(device);
        if (!answer.IsAvailable())
            return answer;
        const MoveContext context = readContext(device);
        // The null test comes first because the context is filled even for a drive with no array
        // above it, and the status is read through that pointer.
        if (context.source.get() == nullptr ||
            !context.source->HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_STATUS_NOT_OK);
        if (context.arrayController == nullptr || !context.arrayController->HasPrivateAttributeValue(
                                                      ATTR_NAME_MOVE_LUN_SUPPORTED, ATTR_VALUE_MOVE_LUN_SUPPORTED_TRUE))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_NOT_SUPPORTED);
        if (hasLogicalDriveWithStatus(context.source, ATTR_VALUE_STATUS_FAILED))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_HAS_FAILED_LOGICAL_DRIVE);
        // This builds the complete offer, so an evaluation that gets this far also weighs the
        // arrays below the controller.
        return UnreadInOffer::AnswerOf(*operation_->GetCapability(device));
    }

private:
    // Not owned: the operation must outlive any filter it hands out.
    WriteMoveLogicalDrive *operation_;
};

// The plan is discarded after a failed commit as well as after a good one, so callers must not use
// it again.
Core::OperationReturn commitPlan(const VirtualArrayPtr &plan)
{
    Core::OperationReturn result;
    plan->Commit(result, false);
    VirtualArray::Discard(plan);
    return result;
}

} // namespace

WriteMoveLogicalDrive::WriteMoveLogicalDrive() : Core::DeviceOperation(7)
{
}

Core::CapabilityPtr WriteMoveLogicalDrive::GetCapability(Core::DevicePtr device)
{
    Core::CapabilityPtr capability = Core::DeviceOperation::GetCapability(device);
    UnreadInOffer(device).NameOn(*capability);
    const MoveContext context = readContext(device);
    // The two branches of the offer use different measures: existing arrays are weighed by the
    // drive's total blocks, new ones by its data drive count and its blocks per drive.
    publishTargetChoice(*capability, ATTR_NAME_MOVE_TYPE, ATTR_VALUE_MOVE_TYPE_EXISTING_ARRAY,
                        ATTR_VALUE_MOVE_TYPE_NEW_ARRAY, targetArrays(context),
                        newArrayInterfaces(context.controller, context.driveCount, context.blocksPerDrive),
                        ATTR_VALUE_UNAVAILABLE_REASON_VALID_TARGET_ARRAY_NOT_AVAILABLE);
    return capability;
}

Core::OperationReturn WriteMoveLogicalDrive::Visit(Schema::LogicalDrive &drive)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    // Both arguments are tested before the return, so a call that lacks both has each of them
    // recorded.
    if (!HasArgument(ATTR_NAME_UNIQUE_ID))
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_MISSING, ATTR_NAME_UNIQUE_ID, result);
    if (!HasArgument(ATTR_NAME_MOVE_TYPE))
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_MISSING, ATTR_NAME_MOVE_TYPE, result);
    if (!result.IsSuccess())
        return result;
    const Core::DevicePtr self = drive.GetSharedThis();
    const MoveContext context = readContext(self);
    auto *source = dynamic_cast<Schema::Array *>(context.source.get());
    if (source == nullptr || context.controller.get() == nullptr)
        return failureWithReason(ATTR_VALUE_OPERATION_FAILURE_REASON_ARRAY_STATUS_NOT_OK);
    // This has to be asked before the move: the source's gap is closed only after the drive has
    // gone to the target, when a refusal would come too late.
    if (!VirtualArray::GapClosesWithoutLoss(context.source, drive.GetDriveNumber()))
        return Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_FAILURE));
    // Every named device is checked against what the description offers before the tree changes.
    const Core::CapabilityPtr capability = GetCapability(self);
    // Anything but the new-array value is handled as an existing array, and the ID must then
    // appear in that part of the offer.
    const bool newArray = GetArgument(ATTR_NAME_MOVE_TYPE) == ATTR_VALUE_MOVE_TYPE_NEW_ARRAY;
    Core::DevicePtr target;
    if (newArray) {
        const Core::DeviceList drives = offeredNewArrayDrives(
            context.controller,
            classUnder(capability, ATTR_NAME_MOVE_TYPE, ATTR_VALUE_MOVE_TYPE_NEW_ARRAY, ATTR_NAME_INTERFACE),
            absoluteArgumentValues(*this, ATTR_NAME_UNIQUE_ID), context.driveCount);
        if (drives.empty()) {
            SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_UNIQUE_ID, result);
            return result;
        }
        // From here on the tree may hold a planned array, which is why the later failures withdraw
        // it when newArray is set.
        target = buildNewArray(context.controller, context.source, drives, result);
        if (!result.IsSuccess())
            return result;
    } else {
        const Common::string id = GetArgument(ATTR_NAME_UNIQUE_ID);
        if (!offersId(
                classUnder(capability, ATTR_NAME_MOVE_TYPE, ATTR_VALUE_MOVE_TYPE_EXISTING_ARRAY, ATTR_NAME_UNIQUE_ID),
                id)) {
            SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_UNIQUE_ID, result);
            return result;
        }
        target = deviceWithId(context.controller, id);
    }
    if (target.get() == nullptr || !target->HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK)) {
        if (newArray)
            withdrawPlannedArray(target);
        return failureWithReason(ATTR_VALUE_OPERATION_FAILURE_REASON_ARRAY_STATUS_NOT_OK);
    }
    // Counted before the drive is removed below, so that 1 means the source array is about to
    // become empty.
    const uint32_t sourceDrives = source->GetLogicalDrives().Count();
    VirtualLogicalDrive moved(self);
    // The drive goes into the plan with the source's data drives as its map, sized by the
    // controller's physical drive count.
    moved.SetDriveMaps(source->GetDataDrives(),
                       Common::toUInt16(context.controller->GetAttribute(ATTR_NAME_PHYSICAL_DRIVE_COUNT)));
    const VirtualArrayPtr targetPlan = VirtualArray::Get(target);
    targetPlan->AppendLogicalDrive(moved);
    result = commitPlan(targetPlan);
    if (!result.IsSuccess()) {
        if (newArray)
            withdrawPlannedArray(target);
        return result;
    }
    source->RemoveLogicalDrive(drive.GetDriveNumber());
    // A gap arises only if the drive was not the last deletable one. If the array names 3 as the
    // last and drive 3 moves, nothing has to shift and the source needs no plan; if drive 1 moves,
    // the plan is committed without it.
    if (context.source->GetAttribute(ATTR_NAME_LAST_DELETEABLE_LOGICAL_DRIVE) !=
        self->GetAttribute(ATTR_NAME_DRIVE_NUMBER)) {
        const VirtualArrayPtr sourcePlan = VirtualArray::Get(context.source);
        sourcePlan->DeleteLogicalDrive(drive.GetDriveNumber());
        result = commitPlan(sourcePlan);
    }
    // The source array has lost its only logical drive, so it is marked pending, but not if
    // closing the gap failed.
    if (result.IsSuccess() && sourceDrives == 1)
        source->SetPending(true);
    return result;
}

Common::string WriteMoveLogicalDrive::GetName()
{
    return OPERATION_WRITE_MOVE_LOGICAL_DRIVE;
}

int WriteMoveLogicalDrive::GetKind()
{
    return KIND_WRITE;
}

// The cast is needed because the filter calls GetCapability, which is not const.
Core::FilterPtr WriteMoveLogicalDrive::pFilterImpl() const
{
    return Core::FilterPtr(new WriteMoveLogicalDriveFilter(const_cast<WriteMoveLogicalDrive *>(this)));
}

} // namespace Operations
