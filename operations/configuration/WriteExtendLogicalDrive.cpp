/*
 * Finds how far a logical drive can grow inside its array and carries the growth out through the
 * array's plan. LargestSize sets the limit for the filter, the published size range and the write
 * alike, so a change to it moves all three together. Visit works the limit out afresh, checks the
 * request against it, extends the drive in the plan and compares what would be written with the
 * current size before it commits. Once the plan is taken, both ways out of Visit discard it.
 */
#include "operations/configuration/WriteExtendLogicalDrive.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/common/ArgumentNumber.h"
#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/FirstArrayController.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/SetArgumentStatus.h"
#include "operations/common/TreeSearches.h"
#include "operations/common/Vocabulary.h"
#include "operations/configuration/AttributeNumber.h"
#include "operations/configuration/ConfigurationRefresh.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/configuration/ControllerRescan.h"
#include "operations/configuration/FilterCreateLogicalDrive.h"
#include "operations/configuration/TransformationFilters.h"
#include "operations/configuration/UnreadInOffer.h"
#include "operations/configuration/VirtualArray.h"
#include "operations/configuration/Vocabulary.h"
#include "operations/discovery/switches/CapabilityMask.h"

#include "core/AttributePublisher.h"
#include "core/Filter.h"
#include "core/Vocabulary.h"
#include "foundation/NumberText.h"
#include "schema/Array.h"
#include "schema/ArrayController.h"
#include "schema/FindController.h"
#include "schema/LogicalDrive.h"
#include "schema/Vocabulary.h"

namespace Operations {
namespace {

// A controller lays sizes out in units of this many blocks: a request within the largest size's
// unit means the largest size.
constexpr uint64_t kSizeUnit = 2048;
// Turns the array's alignment, held in bytes, into blocks.
constexpr uint64_t kSectorBytes = 512;

// The blocks over all the array's drives that the drive may grow into: the array's free blocks
// and its own, less, while alignment is on, what aligning the next drive may cost on each drive.
uint64_t spaceToGrowInto(const Core::DevicePtr &drive, const Core::DevicePtr &array, uint16_t driveCount)
{
    const uint64_t free = attributeNumber(*array, ATTR_NAME_FREE_BLOCKS);
    const uint64_t total = attributeNumber(*drive, ATTR_NAME_TOTAL_BLOCKS);
    // With alignment switched off, or no alignment size on the array, the free blocks count in
    // full.
    if (!CapabilityMask::IsLDAlignmentEnabled() || !array->HasAttribute(ATTR_NAME_MAX_LOGICAL_DRIVE_ALIGNMENT_SIZE))
        return free + total;
    const uint64_t alignmentBlocks = attributeNumber(*array, ATTR_NAME_MAX_LOGICAL_DRIVE_ALIGNMENT_SIZE) / kSectorBytes;
    // Aligning can skip up to one block less than the alignment on each drive. An alignment of
    // 1,048,576 bytes is 2,048 blocks, so four drives may lose 4 x 2,047 = 8,188. An alignment
    // below one sector divides to zero and is kept from wrapping round when one is taken off.
    const auto slack = static_cast<uint32_t>((alignmentBlocks == 0 ? 0 : alignmentBlocks - 1) * driveCount);
    // With 10,000 free blocks and a slack of 8,188, the drive gains 1,812 on top of its own. When
    // the slack takes up all the free blocks the answer is the drive's own total, as the unsigned
    // subtraction would otherwise wrap.
    return free > slack ? free - slack + total : total;
}

// Answers false when no controller is found above the array, or when what is found is not an array
// controller, so the size is then worked out without large drive support.
bool supportsLargeLogicalDrives(const Core::DevicePtr &array)
{
    const Core::DevicePtr controller = Schema::FindController(array);
    Core::Device *found = controller.get() != nullptr ? firstArrayControllerAtOrBelow(*controller) : nullptr;
    auto *arrayController = dynamic_cast<Schema::ArrayController *>(found);
    return arrayController != nullptr && arrayController->SupportsLargeLogicalDrives();
}

uint64_t writtenSize(const VirtualArray &plan, uint16_t driveNumber)
{
    for (const VirtualLogicalDrive &planned : plan.logicalDrives)
        if (planned.driveNumber == driveNumber)
            return planned.WrittenBlocks();
    // A drive missing from the plan counts as zero blocks, which Visit refuses as smaller than the
    // current size.
    return 0;
}

// The general transformation filters come first and their reason is passed on unchanged. Lack of
// space is judged after them, from two conditions that must both hold: a size larger than the
// present one, and an array on which FilterCreateLogicalDrive is available.
class WriteExtendLogicalDriveFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override
    {
        const Core::FilterReturn answer = arrayTransformationFilters(device);
        if (!answer.IsAvailable())
            return answer;
        const Core::DevicePtr array = arrayAbove(device);
        const UnreadInOffer unread(device);
        if (!WriteExtendLogicalDrive::LargestSize(device) || !FilterCreateLogicalDrive(true).Apply(array).IsAvailable())
            return unread.Lack(ATTR_VALUE_UNAVAILABLE_REASON_SPACE_FOR_TRANSFORMATION_NOT_AVAILABLE);
        return Core::FilterReturn();
    }
};

} // namespace

WriteExtendLogicalDrive::WriteExtendLogicalDrive() : Core::DeviceOperation(7)
{
}

// Works out the whole new size, not the increase, because the space handed to ComputeSize includes
// the blocks the drive already has. The answer is empty when the drive has no array above it, when
// the free or useable blocks are not known, when no stripe size results, or when there is nothing
// to gain.
std::optional<uint64_t> WriteExtendLogicalDrive::LargestSize(const Core::DevicePtr &drive)
{
    const Core::DevicePtr arrayDevice = arrayAbove(drive);
    auto *array = dynamic_cast<Schema::Array *>(arrayDevice.get());
    if (array == nullptr || !array->HasAttribute(ATTR_NAME_FREE_BLOCKS) ||
        !drive->HasAttribute(ATTR_NAME_USEABLE_BLOCKS))
        return std::nullopt;
    const auto sectors = static_cast<unsigned char>(attributeNumber(*drive, ATTR_NAME_SECTORS));
    const std::optional<unsigned short> stripe = Schema::LogicalDrive::GetMaxStripeSize(
        *drive, static_cast<unsigned short>(attributeNumber(*drive, ATTR_NAME_STRIPE_SIZE)));
    if (!stripe)
        return std::nullopt;
    const auto parityGroups = static_cast<unsigned char>(attributeNumber(*drive, ATTR_NAME_PARITY_GROUP_COUNT));
    const auto driveCount = static_cast<unsigned short>(array->GetDataDrives().Count());
    unsigned short dataDrives = 0;
    // The RAID level, the drive count and the parity groups decide how many drives' worth of space
    // holds data; the count comes back in the last argument.
    Schema::LogicalDrive::GetDataDriveCount(drive->GetAttribute(ATTR_NAME_RAID), driveCount, parityGroups, dataDrives);
    uint64_t largest = 0;
    Schema::LogicalDrive::ComputeSize(supportsLargeLogicalDrives(arrayDevice), true,
                                      spaceToGrowInto(drive, arrayDevice, driveCount), sectors, *stripe, driveCount,
                                      dataDrives, largest, false);
    // Equal sizes count as no growth, so a caller that gets a value can rely on it being above the
    // current size.
    if (largest <= attributeNumber(*drive, ATTR_NAME_USEABLE_BLOCKS))
        return std::nullopt;
    return largest;
}

Core::CapabilityPtr WriteExtendLogicalDrive::GetCapability(Core::DevicePtr device)
{
    Core::CapabilityPtr capability = Core::DeviceOperation::GetCapability(device);
    const UnreadInOffer unread(device);
    const std::optional<uint64_t> largest = LargestSize(device);
    // NameOn stands first so that it runs even when there is no larger size. In either case the
    // capability goes back without a size argument.
    if (unread.NameOn(*capability) || !largest)
        return capability;
    // An open range: the minimum and maximum bound it, and the current and largest sizes are also
    // listed as values of their own.
    Core::CapabilityPtr size = argumentClass(ATTR_NAME_USEABLE_BLOCKS, ATTR_VALUE_INSTANCE_TYPE_BLOCK,
                                             ATTR_VALUE_CARDINALITY_SINGLE, ATTR_VALUE_INSTANCE_RANGE_OPEN);
    const Common::string current = device->GetAttribute(ATTR_NAME_USEABLE_BLOCKS);
    const Common::string largestText = Common::toString(*largest);
    Core::AttributePublisher::PublishAttribute(size.get(), Core::Attribute(ATTR_NAME_MINIMUM_VALUE, current));
    Core::AttributePublisher::PublishAttribute(size.get(), Core::Attribute(ATTR_NAME_MAXIMUM_VALUE, largestText));
    PublishCapability(size.get(), argumentValue(Core::AttributeValue(current), false, true));
    PublishCapability(size.get(), argumentValue(Core::AttributeValue(largestText), true));
    PublishCapability(capability.get(), size);
    return capability;
}

Core::OperationReturn WriteExtendLogicalDrive::Visit(Schema::LogicalDrive &drive)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    const Core::DevicePtr self = drive.GetSharedThis();
    const Core::DevicePtr array = arrayAbove(self);
    if (!HasArgument(ATTR_NAME_USEABLE_BLOCKS)) {
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_MISSING, ATTR_NAME_USEABLE_BLOCKS, result);
        return result;
    }
    // A size outside what the description offers would shrink or zero the drive, or overrun the
    // array: it is refused before the plan is taken.
    // The largest size comes from a read of the controller: one it refused ends the write, naming it.
    const Core::WriteLedger::Scope reads;
    const std::optional<uint64_t> largest = LargestSize(self);
    if (EndsAtRefusedRead(reads, result))
        return result;
    // The largest size goes in as the upper bound here, since the test below compares only with
    // the current size. The zero used when there is no largest size merely lets the call go ahead;
    // that case is refused below.
    const std::optional<uint64_t> requested =
        wholeDecimal(GetArgument(ATTR_NAME_USEABLE_BLOCKS).c_str(), largest.value_or(0));
    const uint64_t current = attributeNumber(*self, ATTR_NAME_USEABLE_BLOCKS);
    if (!largest || !requested || *requested < current) {
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_USEABLE_BLOCKS, result);
        return result;
    }
    // With a largest size of 1,000,000 blocks, which lies in unit 488, a request for 999,500 is in
    // the same unit and becomes 1,000,000, while 999,000 is in unit 487 and stays as asked.
    const uint64_t size = *requested / kSizeUnit == *largest / kSizeUnit ? *largest : *requested;
    const VirtualArrayPtr plan = VirtualArray::Get(array);
    plan->ExtendLogicalDrive(drive.GetDriveNumber(), size);
    // What the written configuration carries is whole cylinders, or the 64-bit size beyond them:
    // a request to grow that would come back to the current size, or below it, answers no success.
    const uint64_t written = writtenSize(*plan, drive.GetDriveNumber());
    // If the current size is 1,000,000 and a request for 1,000,100 would be written as 1,000,000,
    // it is refused. A request for exactly the current size may come back unchanged and still goes
    // on to the commit.
    if (written < current || (written == current && *requested != current)) {
        VirtualArray::Discard(plan);
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_USEABLE_BLOCKS, result);
        return result;
    }
    // Commit reports through the result, which the next two steps do not look at: the plan is
    // discarded and the controller rescanned whatever the outcome.
    plan->Commit(result, false);
    VirtualArray::Discard(plan);
    rescanControllerOf(array);
    return result;
}

Common::string WriteExtendLogicalDrive::GetName()
{
    return OPERATION_WRITE_EXTEND_LOGICAL_DRIVE;
}

int WriteExtendLogicalDrive::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteExtendLogicalDrive::pFilterImpl() const
{
    // The filter needs no link back to this operation, because LargestSize is static.
    return Core::FilterPtr(new WriteExtendLogicalDriveFilter());
}

} // namespace Operations
