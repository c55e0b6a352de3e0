/*
 * Moves an array onto another set of as many data drives, which may include some of its present
 * ones. GetCapability searches the controller for drives of the array's interface and offers the
 * array's own and the unassigned ones that are large enough. Visit builds that offer anew, checks
 * each named drive against it while gathering the set, and hands the complete set to
 * CommitDriveReplacement only when its size matches the array.
 */
#include "operations/configuration/WriteMoveArray.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/DriveVocabulary.h"
#include "operations/common/SetArgumentStatus.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/common/Vocabulary.h"
#include "operations/configuration/ArrayTransferFilter.h"
#include "operations/configuration/AttributeNumber.h"
#include "operations/configuration/CommitDriveReplacement.h"
#include "operations/configuration/ArrayResizeVocabulary.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/configuration/InvalidArgument.h"
#include "operations/configuration/NamedDrives.h"
#include "operations/configuration/ControllerRaidClass.h"
#include "operations/configuration/NewArrayDrives.h"
#include "operations/configuration/ReplacementDrives.h"
#include "operations/configuration/RequiredBlocksPerDrive.h"
#include "operations/configuration/UnreadInOffer.h"
#include "operations/configuration/VirtualLogicalDrive.h"
#include "operations/configuration/Vocabulary.h"

#include "core/AttributePublisher.h"
#include "core/DeviceFinder.h"
#include "core/Filter.h"
#include "core/Vocabulary.h"
#include "foundation/NumberText.h"
#include "schema/Array.h"
#include "schema/FindController.h"
#include "schema/PhysicalDrive.h"
#include "schema/Vocabulary.h"

namespace Operations {
namespace {

// Drive states that keep a drive out of the new drive set.
constexpr const char *kUnsuitableStates[] = {ATTR_VALUE_STATUS_NOT_SUPPORTED,     ATTR_VALUE_STATUS_QUEUED_FOR_ERASE,
                                             ATTR_VALUE_STATUS_ERASE_IN_PROGRESS, ATTR_VALUE_STATUS_ERASE_COMPLETED,
                                             ATTR_VALUE_STATUS_ERASE_FAILED,      ATTR_VALUE_STATUS_ERASE_ABORTED};

// The blocks left once the reserved ones are taken off. A reservation as large as the total or
// larger gives 0, where the unsigned subtraction could wrap to a huge size and let the drive pass
// as large enough.
uint64_t usableBlocks(const Core::DevicePtr &drive)
{
    const uint64_t total = attributeNumber(*drive, ATTR_NAME_TOTAL_BLOCKS);
    const uint64_t reserved = attributeNumber(*drive, ATTR_NAME_RIS_BLOCKS);
    return total > reserved ? total - reserved : 0;
}

} // namespace

WriteMoveArray::WriteMoveArray() : Core::DeviceOperation(7)
{
}

Core::CapabilityPtr WriteMoveArray::GetCapability(Core::DevicePtr device)
{
    Core::CapabilityPtr capability = Core::DeviceOperation::GetCapability(device);
    UnreadInOffer(device).NameOn(*capability);
    auto *array = dynamic_cast<Schema::Array *>(device.get());
    const Core::DevicePtr controller = Schema::FindController(device);
    const uint16_t count = array == nullptr ? 0 : static_cast<uint16_t>(array->GetDataDrives().Count());
    const uint64_t required = RequiredBlocksPerDrive(device);
    // The controller root's own switch, also on a storage system, as the move has always read it.
    const bool predictive = controller.get() != nullptr &&
                            controller->HasPrivateAttributeValue(ATTR_NAME_PREDICTIVE_SPARE_REBUILD,
                                                                 ATTR_VALUE_PREDICTIVE_SPARE_REBUILD_ENABLED);
    Core::CapabilityPtr drives = argumentClass(ATTR_NAME_UNIQUE_ID, ATTR_VALUE_INSTANCE_TYPE_DEVICE,
                                               ATTR_VALUE_CARDINALITY_MULTIPLE, ATTR_VALUE_INSTANCE_RANGE_CLOSED);
    // The same number is published as maximum and minimum, so exactly as many drives must be named
    // as the array has data drives: with 4, not 3 and not 5.
    const Common::string n = Common::toString(count);
    Core::AttributePublisher::PublishAttribute(drives.get(),
                                               Core::Attribute(ATTR_NAME_CARDINALITY_MULTIPLE_MAXIMUM, n));
    Core::AttributePublisher::PublishAttribute(drives.get(),
                                               Core::Attribute(ATTR_NAME_CARDINALITY_MULTIPLE_MINIMUM, n));
    // Counts only drives from outside the array, since its own drives alone give nowhere to move
    // to.
    unsigned unassigned = 0;
    Core::DeviceList candidates;
    if (array != nullptr && controller.get() != nullptr) {
        Core::DeviceFinder finder(controller);
        finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_PHYSICAL_DRIVE));
        finder.AddAttribute(Core::Attribute(ATTR_NAME_INTERFACE, device->GetAttribute(ATTR_NAME_INTERFACE)));
        finder.FindAll(candidates, Core::DeviceFinder::SCOPE_DESCENDANTS);
    }
    for (const Core::DevicePtr &candidate : candidates) {
        auto *drive = dynamic_cast<Schema::PhysicalDrive *>(candidate.get());
        // This test stands before the split into own and unassigned drives, so the array's own
        // drives go through it too.
        if (drive == nullptr || isExcludedDrive(candidate, kUnsuitableStates, predictive))
            continue;
        const Core::AttributeValue id(candidate->GetAttribute(ATTR_NAME_UNIQUE_ID));
        // Own drives are offered without a size test and marked as default and current; an
        // unassigned drive has to bring the required blocks.
        if (array->GetDataDrives().IsSet(drive->GetDeviceNumber())) {
            drives->AddCapability(argumentValue(id, true, true));
        } else if (usableBlocks(candidate) >= required &&
                   candidate->HasAttributeValue(ATTR_NAME_DRIVE_TYPE, ATTR_VALUE_DRIVE_TYPE_UNASSIGNED)) {
            drives->AddCapability(argumentValue(id, false));
            ++unassigned;
        }
    }
    if (unassigned == 0)
        Core::AttributePublisher::PublishAttribute(
            capability.get(), Core::Attribute(ATTR_NAME_UNAVAILABLE_REASON,
                                              ATTR_VALUE_UNAVAILABLE_REASON_DRIVES_FOR_TRANSFORMATION_NOT_AVAILABLE));
    else
        PublishCapability(capability.get(), drives);
    return capability;
}

Core::OperationReturn WriteMoveArray::Visit(Schema::Array &array)
{
    const Core::DevicePtr self = array.GetSharedThis();
    const Core::DevicePtr controller = Schema::FindController(self);
    const PhysicalDriveMap &present = array.GetDataDrives();
    const uint64_t required = RequiredBlocksPerDrive(self);
    // A drive is checked against what the description offers (its own drives or suitable
    // unassigned ones of its interface) before anything is sent.
    const Core::CapabilityPtr offered =
        capabilityChildWith(GetCapability(self), ATTR_NAME_ATTRIBUTE_NAME, ATTR_NAME_UNIQUE_ID);
    // Starts from the controller's map and is then emptied, which gives a map for this controller
    // with no drive in it. It is both the starting set of chosen and the empty set passed to the
    // commit.
    PhysicalDriveMap none(VirtualLogicalDrive::ControllerMap(self));
    none.Clear();
    ReplacementDrives chosen(none);
    for (const Common::string &id : absoluteArgumentValues(*this, ATTR_NAME_UNIQUE_ID)) {
        auto *drive = controller.get() == nullptr
                          ? nullptr
                          : dynamic_cast<Schema::PhysicalDrive *>(deviceWithId(controller, id).get());
        if (drive == nullptr)
            return invalidArgument(ATTR_NAME_UNIQUE_ID);
        // Take adds the drive to the set and also keeps the alignment and smallest usable size
        // that the commit is given, so it has to run for each named drive. An early return below
        // drops the set with nothing sent.
        const uint64_t usable = chosen.Take(*drive);
        // Comes before the offer test because a drive that is too small is not offered either, and
        // would be reported only as an invalid argument. With 1000000 blocks required, an outside
        // drive with 900000 gets the size reason here. Own drives are exempt, and a usable size of
        // 0 is left to the offer test.
        if (!present.IsSet(drive->GetDeviceNumber()) && usable != 0 && usable < required)
            return failureWithReason(ATTR_VALUE_OPERATION_FAILURE_REASON_DRIVE_SIZE_TOO_SMALL);
        if (!offersId(offered, id))
            return invalidArgument(ATTR_NAME_UNIQUE_ID);
    }
    // Counts the drives in the map, not the arguments, so a drive named twice counts once: A, B,
    // C, C gives 3 and is refused for an array of 4.
    if (chosen.drives.Count() != present.Count())
        return failureWithReason(ATTR_VALUE_OPERATION_FAILURE_REASON_INVALID_NUMBER_OF_DISKS);
    return CommitDriveReplacement(self, chosen.drives, none, chosen.alignment, chosen.smallestUsable, false);
}

Common::string WriteMoveArray::GetName()
{
    return OPERATION_WRITE_MOVE_ARRAY;
}

int WriteMoveArray::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteMoveArray::pFilterImpl() const
{
    return Core::FilterPtr(new ArrayTransferFilter(const_cast<WriteMoveArray *>(this)));
}

} // namespace Operations
