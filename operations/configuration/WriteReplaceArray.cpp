/*
 * Puts the logical drives of one array on the drives of another, either an existing empty array or
 * one built from unassigned drives. readContext sums up what the source's logical drives need,
 * isTarget weighs an array against that, and GetCapability publishes the arrays that pass beside
 * the interfaces for a new one. Visit resolves the target through existingTarget or newTarget,
 * which both check the caller's names against that offer. The target's data and spare drives are
 * then handed to CommitDriveReplacement for the source array.
 */
#include "operations/configuration/WriteReplaceArray.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/SetArgumentStatus.h"
#include "operations/common/TreeSearches.h"
#include "operations/common/Vocabulary.h"
#include "operations/configuration/ArrayTransferFilter.h"
#include "operations/configuration/AttributeNumber.h"
#include "operations/configuration/CommitDriveReplacement.h"
#include "operations/configuration/ConfigurationTree.h"
#include "operations/configuration/ArrayResizeVocabulary.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/configuration/InvalidArgument.h"
#include "operations/configuration/NamedDrives.h"
#include "operations/configuration/NewArrayDrives.h"
#include "operations/configuration/RequiredBlocksPerDrive.h"
#include "operations/configuration/UnreadInOffer.h"
#include "operations/configuration/VirtualLogicalDrive.h"
#include "operations/configuration/Vocabulary.h"
#include "operations/discovery/switches/CapabilityMask.h"

#include "core/AttributePublisher.h"
#include "core/Filter.h"
#include "core/Vocabulary.h"
#include "schema/Array.h"
#include "schema/FindController.h"
#include "schema/Vocabulary.h"

#include <algorithm>
#include <map>

namespace Operations {
namespace {

// Serves both to turn alignment sizes into blocks and as the alignment passed on when logical
// drive alignment is off.
constexpr uint32_t kSectorBytes = 512;

// Gives 0 for a null device or one that is not an array, since the cast yields null for both.
uint16_t dataDriveCount(const Core::DevicePtr &array)
{
    auto *schemaArray = dynamic_cast<Schema::Array *>(array.get());
    return schemaArray == nullptr ? 0 : static_cast<uint16_t>(schemaArray->GetDataDrives().Count());
}

uint32_t alignmentOf(const Core::DevicePtr &device)
{
    return static_cast<uint32_t>(attributeNumber(*device, ATTR_NAME_ALIGNMENT_SIZE));
}

// What the source array's logical drives need of a target, read afresh from the tree.
struct ReplaceContext {
    Core::DevicePtr source;
    Core::DevicePtr controller;
    uint16_t driveCount = 0;
    // The sum over the source's logical drives, which an existing target must hold; blocksPerDrive
    // is used to choose the drives for a new array.
    uint64_t totalBlocks = 0;
    uint64_t blocksPerDrive = 0;
    // Logical drives per alignment size, while alignment is on.
    std::map<uint32_t, uint64_t> alignments;
};

// The array must not be null. One without logical drives yields a need of 0 blocks and an empty
// alignment map.
ReplaceContext readContext(const Core::DevicePtr &array)
{
    ReplaceContext context;
    context.source = array;
    context.controller = Schema::FindController(array);
    context.driveCount = dataDriveCount(array);
    context.blocksPerDrive = RequiredBlocksPerDrive(array);
    for (const Core::DevicePtr &drive : logicalDrivesBelow(array)) {
        context.totalBlocks += attributeNumber(*drive, ATTR_NAME_TOTAL_BLOCKS);
        // With alignment off the map stays empty, so needOn adds no padding and asks for the plain
        // total.
        if (CapabilityMask::IsLDAlignmentEnabled())
            ++context.alignments[alignmentOf(drive)];
    }
    return context;
}

// The blocks the logical drives need on the target: their own, plus on each of its drives what
// aligning each of them to the coarser of its and the target's alignment may cost. Worked out in
// 64 bits, so that no reserve wraps round to a smaller need; an alignment below a sector costs
// nothing.
uint64_t needOn(const ReplaceContext &context, const Core::DevicePtr &array, uint16_t drives)
{
    const uint32_t there = alignmentOf(array);
    uint64_t padding = 0;
    for (const auto &[size, count] : context.alignments) {
        // Two logical drives aligned to 262144 bytes on a target aligned to 4096 give a step of
        // 512 blocks and a padding of 2 * 511 = 1022; on four data drives the need grows by 4088
        // blocks.
        const uint64_t step = std::max(size, there) / kSectorBytes;
        padding += count * (step == 0 ? 0 : step - 1);
    }
    return context.totalBlocks + padding * drives;
}

// The blocks of each drive past what the controller reserves, floored at 0.
uint64_t usableBlocksPerDrive(const Core::DevicePtr &array)
{
    const uint64_t total = attributeNumber(*array, ATTR_NAME_TOTAL_BLOCKS_PER_PHYSICAL_DRIVE);
    const uint64_t reserved = attributeNumber(*array, ATTR_NAME_RIS_BLOCKS_PER_PHYSICAL_DRIVE);
    return total > reserved ? total - reserved : 0;
}

// Only an array without logical drives qualifies, as its drives are to be taken over as a whole.
// Its spares play no part in the test.
bool isTarget(const ReplaceContext &context, const Core::DevicePtr &array)
{
    auto *schemaArray = dynamic_cast<Schema::Array *>(array.get());
    if (schemaArray == nullptr || array.get() == context.source.get() || schemaArray->GetLogicalDrives().Count() != 0)
        return false;
    const uint16_t drives = dataDriveCount(array);
    if (drives != context.driveCount || !array->HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK))
        return false;
    const uint64_t perDrive = usableBlocksPerDrive(array);
    // The whole usable space is compared, which is enough because the target is empty. Four drives
    // of 1000 usable blocks hold a need of 4000 but not one of 4001.
    return perDrive * drives >= needOn(context, array, drives);
}

// existingTarget looks the caller's ID up in this class, so an array left out here cannot be
// chosen by naming it.
Core::CapabilityPtr targetArrays(const ReplaceContext &context)
{
    Core::CapabilityPtr targets = argumentClass(ATTR_NAME_UNIQUE_ID, ATTR_VALUE_INSTANCE_TYPE_DEVICE,
                                                ATTR_VALUE_CARDINALITY_SINGLE, ATTR_VALUE_INSTANCE_RANGE_CLOSED);
    for (const Core::DevicePtr &array : DevicesOfTypeBelow(context.controller, ATTR_VALUE_TYPE_ARRAY))
        if (isTarget(context, array))
            targets->AddCapability(
                argumentValue(Core::AttributeValue(array->GetAttribute(ATTR_NAME_UNIQUE_ID)), false));
    return targets;
}

// The existing array named as target: one the description offers, with its status OK.
Core::DevicePtr existingTarget(const ReplaceContext &context, const Core::CapabilityPtr &description,
                               const Common::string &id, Core::OperationReturn &result)
{
    // An ID that matches nothing and one that belongs to some other kind of device are answered
    // alike, as an invalid argument.
    const Core::DevicePtr target = deviceWithId(context.controller, id);
    if (dynamic_cast<Schema::Array *>(target.get()) == nullptr) {
        result = invalidArgument(ATTR_NAME_UNIQUE_ID);
        return Core::DevicePtr();
    }
    // The offer leaves out arrays that are not OK too, so this test has to come before the lookup
    // there; otherwise the caller would hear only of an invalid argument and not of the array's
    // status.
    if (!target->HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK)) {
        result = failureWithReason(ATTR_VALUE_OPERATION_FAILURE_REASON_ARRAY_STATUS_NOT_OK);
        return Core::DevicePtr();
    }
    // Not the source, empty, as many drives, room for the logical drives: what the description offers.
    if (!offersId(classUnder(description, ATTR_NAME_REPLACE_TYPE, ATTR_VALUE_REPLACE_TYPE_EXISTING_ARRAY,
                             ATTR_NAME_UNIQUE_ID),
                  id)) {
        result = invalidArgument(ATTR_NAME_UNIQUE_ID);
        return Core::DevicePtr();
    }
    return target;
}

// A new array of exactly the source's drive count of offered drives of one interface, planned,
// added and discovered.
Core::DevicePtr newTarget(const ReplaceContext &context, const Core::CapabilityPtr &description,
                          const std::vector<Common::string> &ids, Core::OperationReturn &result)
{
    const Core::DeviceList drives = offeredNewArrayDrives(
        context.controller,
        classUnder(description, ATTR_NAME_REPLACE_TYPE, ATTR_VALUE_REPLACE_TYPE_NEW_ARRAY, ATTR_NAME_INTERFACE), ids,
        context.driveCount);
    // An empty list is the refusal, and at this point nothing has been built yet.
    if (drives.empty()) {
        result = invalidArgument(ATTR_NAME_UNIQUE_ID);
        return Core::DevicePtr();
    }
    // This is the step that changes the tree. If it fails, its own result goes back to the caller
    // as it stands.
    const Core::DevicePtr target = buildNewArray(context.controller, context.source, drives, result);
    if (!result.IsSuccess())
        return Core::DevicePtr();
    // The build can report success and still leave no array with status OK, so the planned array
    // is withdrawn before the failure is returned.
    if (target.get() == nullptr || !target->HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK)) {
        withdrawPlannedArray(target);
        result = failureWithReason(ATTR_VALUE_OPERATION_FAILURE_REASON_ARRAY_STATUS_NOT_OK);
        return Core::DevicePtr();
    }
    return target;
}

} // namespace

WriteReplaceArray::WriteReplaceArray() : Core::DeviceOperation(7)
{
}

// Called for the description shown to the user and again by Visit, which tests the named devices
// against it.
Core::CapabilityPtr WriteReplaceArray::GetCapability(Core::DevicePtr device)
{
    Core::CapabilityPtr capability = Core::DeviceOperation::GetCapability(device);
    UnreadInOffer(device).NameOn(*capability);
    const ReplaceContext context = readContext(device);
    publishTargetChoice(*capability, ATTR_NAME_REPLACE_TYPE, ATTR_VALUE_REPLACE_TYPE_EXISTING_ARRAY,
                        ATTR_VALUE_REPLACE_TYPE_NEW_ARRAY, targetArrays(context),
                        newArrayInterfaces(context.controller, context.driveCount, context.blocksPerDrive),
                        ATTR_VALUE_UNAVAILABLE_REASON_VALID_REPLACEMENT_ARRAY_NOT_AVAILABLE);
    return capability;
}

Core::OperationReturn WriteReplaceArray::Visit(Schema::Array &array)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    // Both arguments are looked at before returning, so a call without either has both recorded as
    // missing.
    if (!HasArgument(ATTR_NAME_UNIQUE_ID))
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_MISSING, ATTR_NAME_UNIQUE_ID, result);
    if (!HasArgument(ATTR_NAME_REPLACE_TYPE))
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_MISSING, ATTR_NAME_REPLACE_TYPE, result);
    if (!result.IsSuccess())
        return result;
    const ReplaceContext context = readContext(array.GetSharedThis());
    if (context.controller.get() == nullptr)
        return failureWithReason(ATTR_VALUE_OPERATION_FAILURE_REASON_ARRAY_STATUS_NOT_OK);
    // Every named device is checked against what the description offers before the tree changes.
    const Core::CapabilityPtr description = GetCapability(context.source);
    const bool newArray = GetArgument(ATTR_NAME_REPLACE_TYPE) == ATTR_VALUE_REPLACE_TYPE_NEW_ARRAY;
    // Only the chosen branch runs, so the tree is changed here only for a new array. A new array
    // takes all the IDs given, an existing one a single ID.
    const Core::DevicePtr target =
        newArray ? newTarget(context, description, absoluteArgumentValues(*this, ATTR_NAME_UNIQUE_ID), result)
                 : existingTarget(context, description, GetArgument(ATTR_NAME_UNIQUE_ID), result);
    // Both helpers fill in the result before they return a null target, so it already holds the
    // reason.
    if (target.get() == nullptr)
        return result;
    // A cast to a reference throws if the device is not an array. existingTarget has tested for
    // that; for a new target it rests on what buildNewArray returns.
    auto &targetArray = dynamic_cast<Schema::Array &>(*target);
    PhysicalDriveMap dataDrives(VirtualLogicalDrive::ControllerMap(context.source));
    // The spare map is copied before the data drives are merged in; a line later it would list the
    // data drives as spares too. The source's controller map suits both, as the target was found
    // or built under the same controller.
    PhysicalDriveMap spares(dataDrives);
    dataDrives |= targetArray.GetDataDrives();
    spares |= targetArray.GetSpareDrives();
    uint32_t alignment = kSectorBytes;
    uint64_t blocksPerDrive = 0;
    // With alignment off the call gets 512 and 0 instead of the target's own figures.
    if (CapabilityMask::IsLDAlignmentEnabled()) {
        alignment = alignmentOf(target);
        blocksPerDrive = usableBlocksPerDrive(target);
    }
    // The commit is made on the source array with the target's drives, so it is the source that
    // goes on with new drives underneath.
    result = CommitDriveReplacement(context.source, dataDrives, spares, alignment, blocksPerDrive, false);
    // An existing target is left as it is after a failure; only an array built for this call is
    // withdrawn.
    if (!result.IsSuccess() && newArray)
        withdrawPlannedArray(target);
    return result;
}

Common::string WriteReplaceArray::GetName()
{
    return OPERATION_WRITE_REPLACE_ARRAY;
}

int WriteReplaceArray::GetKind()
{
    return KIND_WRITE;
}

// The shared filter takes a non-const operation, hence the cast; the operation has to outlive the
// filter if that keeps the pointer.
Core::FilterPtr WriteReplaceArray::pFilterImpl() const
{
    return Core::FilterPtr(new ArrayTransferFilter(const_cast<WriteReplaceArray *>(this)));
}

} // namespace Operations
