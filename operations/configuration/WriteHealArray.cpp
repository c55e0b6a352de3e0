/*
 * Replaces the failed data drives of an array with unassigned drives that are large enough, one
 * for each failure. GetCapability lists the suitable drives and preselects the smallest, and the
 * filter takes its final answer from that same description. Visit builds the description again and
 * holds each named drive against it, so the offer and the write follow one set of rules. It then
 * merges the replacements with the surviving drives and hands the whole set to
 * CommitDriveReplacement.
 */
#include "operations/configuration/WriteHealArray.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/common/AssociationVocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/DriveVocabulary.h"
#include "operations/common/FilterCacheStatus.h"
#include "operations/common/FilterControllerStatus.h"
#include "operations/common/SetArgumentStatus.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/common/TreeSearches.h"
#include "operations/common/Vocabulary.h"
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
#include "operations/discovery/switches/CapabilityMask.h"

#include "core/AttributePublisher.h"
#include "core/DeviceAssociation.h"
#include "core/DeviceFinder.h"
#include "core/Filter.h"
#include "core/Vocabulary.h"
#include "foundation/NumberText.h"
#include "schema/Array.h"
#include "schema/FindController.h"
#include "schema/PhysicalDrive.h"
#include "schema/Vocabulary.h"

#include <algorithm>
#include <vector>

namespace Operations {
namespace {

// Drive states that keep a drive from standing in for a failed one.
constexpr const char *kUnsuitableStates[] = {ATTR_VALUE_STATUS_NOT_SUPPORTED,    ATTR_VALUE_STATUS_FAILED,
                                             ATTR_VALUE_STATUS_QUEUED_FOR_ERASE, ATTR_VALUE_STATUS_ERASE_IN_PROGRESS,
                                             ATTR_VALUE_STATUS_ERASE_COMPLETED,  ATTR_VALUE_STATUS_ERASE_FAILED,
                                             ATTR_VALUE_STATUS_ERASE_ABORTED};

// An association the array does not have gives an empty list, so callers can loop over the result
// or test it for emptiness without a null check.
Core::DeviceList associated(Core::Device &array, const char *name)
{
    Core::DeviceList devices;
    const Core::DeviceAssociationPtr association = array.GetAssociation(name);
    if (association.get() == nullptr)
        return devices;
    for (Core::DeviceList::iterator device = association->BeginDevices(); device != association->EndDevices(); ++device)
        devices.push_back(*device);
    return devices;
}

// The size of this list is the number of replacements GetCapability asks for, and Visit clears the
// same drives from its map of survivors.
Core::DeviceList failedDataDrives(Core::Device &array)
{
    Core::DeviceList failed;
    for (const Core::DevicePtr &drive : associated(array, ASSOCIATION_DATA_DRIVE))
        if (drive->HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_FAILED))
            failed.push_back(drive);
    return failed;
}

bool isSuitable(const Core::DevicePtr &drive, uint64_t required, bool predictiveSpareRebuild)
{
    if (isExcludedDrive(drive, kUnsuitableStates, predictiveSpareRebuild))
        return false;
    const uint64_t total = attributeNumber(*drive, ATTR_NAME_TOTAL_BLOCKS);
    const uint64_t reserved = attributeNumber(*drive, ATTR_NAME_RIS_BLOCKS);
    // The reserved blocks are compared first because the subtraction is unsigned and would wrap to
    // a huge size. A drive of 1,000 blocks with 200 reserved fits a need of 800 but not of 801.
    return total >= reserved && total - reserved >= required &&
           drive->HasAttributeValue(ATTR_NAME_DRIVE_TYPE, ATTR_VALUE_DRIVE_TYPE_UNASSIGNED);
}

// The physical drives of the array's interface under the controller, smallest first; drives of
// equal size keep the order in which the search met them.
std::vector<Core::DevicePtr> candidatesBySize(const Core::DevicePtr &controller, const Core::DevicePtr &array)
{
    Core::DeviceList found;
    Core::DeviceFinder finder(controller);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_PHYSICAL_DRIVE));
    finder.AddAttribute(Core::Attribute(ATTR_NAME_INTERFACE, array->GetAttribute(ATTR_NAME_INTERFACE)));
    finder.FindAll(found, Core::DeviceFinder::SCOPE_DESCENDANTS);
    std::vector<Core::DevicePtr> candidates(found.begin(), found.end());
    // GetCapability preselects from the front of this list, so ascending order makes it pick the
    // smallest drives that fit and leave larger ones free. The stable sort keeps that choice
    // repeatable among equal sizes.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Core::DevicePtr &a, const Core::DevicePtr &b) {
        return attributeNumber(*a, ATTR_NAME_TOTAL_BLOCKS) < attributeNumber(*b, ATTR_NAME_TOTAL_BLOCKS);
    });
    return candidates;
}

// Runs from the general conditions to the particular ones, and the first that fails gives the
// reason. The costlier search for replacement drives comes last, through the operation's own
// GetCapability.
class WriteHealArrayFilter : public Core::Filter {
public:
    explicit WriteHealArrayFilter(WriteHealArray *operation) : operation_(operation) {}

    Core::FilterReturn Evaluate(Core::DevicePtr device) override
    {
        if (!IsCapabilityMaskExperimental())
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_NOT_SUPPORTED);
        if (device->HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_STATUS_OK);
        auto *array = dynamic_cast<Schema::Array *>(device.get());
        // An array without logical drives has nothing to rebuild and is turned away with the
        // unknown reason.
        if (array == nullptr || array->GetLogicalDrives().Count() == 0)
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_UNKNOWN);
        Core::FilterReturn answer = FilterControllerStatus().Apply(device);
        // The cache is looked at only once the controller's status has passed, so a controller
        // problem is the one reported.
        if (answer.IsAvailable())
            answer = FilterCacheStatus().Apply(device);
        if (!answer.IsAvailable())
            return answer;
        // A single spare drive associated with the array is enough to make the operation
        // unavailable.
        if (!associated(*device, ASSOCIATION_SPARE_DRIVE).empty())
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_HAS_SPARES);
        // GetCapability leaves a reason on the capability when no drive has failed or too few
        // replacements exist, and the filter's answer is drawn from there.
        return UnreadInOffer::AnswerOf(*operation_->GetCapability(device));
    }

private:
    // Not owned: the operation must outlive the filter.
    WriteHealArray *operation_;
};

} // namespace

WriteHealArray::WriteHealArray() : Core::DeviceOperation(7)
{
}

// Describes the replacement as one argument that takes as many drive IDs as there are failed
// drives. Where that cannot be met, the capability carries an unavailable reason and no drive
// argument.
Core::CapabilityPtr WriteHealArray::GetCapability(Core::DevicePtr device)
{
    Core::CapabilityPtr capability = Core::DeviceOperation::GetCapability(device);
    UnreadInOffer(device).NameOn(*capability);
    const auto failed = static_cast<uint16_t>(failedDataDrives(*device).size());
    if (failed == 0) {
        Core::AttributePublisher::PublishAttribute(
            capability.get(),
            Core::Attribute(ATTR_NAME_UNAVAILABLE_REASON, ATTR_VALUE_UNAVAILABLE_REASON_NO_FAILED_DRIVES));
        return capability;
    }
    const Core::DevicePtr controller = Schema::FindController(device);
    // Without a controller the setting counts as off, and the candidate search further down is
    // skipped as well.
    const bool predictive = controller.get() != nullptr &&
                            controller->HasPrivateAttributeValue(ATTR_NAME_PREDICTIVE_SPARE_REBUILD,
                                                                 ATTR_VALUE_PREDICTIVE_SPARE_REBUILD_ENABLED);
    const uint64_t required = RequiredBlocksPerDrive(device);
    // The minimum and maximum are both the number of failed drives, so the choice must match it
    // exactly: two failures give a multiple choice of two to two, and one failure a single choice.
    // The range is closed, as only the listed drives may be named.
    Core::CapabilityPtr drives =
        argumentClass(ATTR_NAME_UNIQUE_ID, ATTR_VALUE_INSTANCE_TYPE_DEVICE,
                      failed == 1 ? ATTR_VALUE_CARDINALITY_SINGLE : ATTR_VALUE_CARDINALITY_MULTIPLE,
                      ATTR_VALUE_INSTANCE_RANGE_CLOSED);
    const Common::string n = Common::toString(failed);
    Core::AttributePublisher::PublishAttribute(drives.get(),
                                               Core::Attribute(ATTR_NAME_CARDINALITY_MULTIPLE_MAXIMUM, n));
    Core::AttributePublisher::PublishAttribute(drives.get(),
                                               Core::Attribute(ATTR_NAME_CARDINALITY_MULTIPLE_MINIMUM, n));
    unsigned offered = 0;
    if (controller.get() != nullptr)
        for (const Core::DevicePtr &candidate : candidatesBySize(controller, device)) {
            if (!isSuitable(candidate, required, predictive))
                continue;
            // With two failures and suitable drives of 300, 500 and 900 blocks, the first two are
            // marked as chosen and the third is listed unmarked, as an alternative.
            const bool chosen = offered < failed;
            drives->AddCapability(
                argumentValue(Core::AttributeValue(candidate->GetAttribute(ATTR_NAME_UNIQUE_ID)), chosen, chosen));
            ++offered;
        }
    // A partial list is not published: with two failures and one suitable drive, the reason takes
    // the place of the argument.
    if (offered < failed)
        Core::AttributePublisher::PublishAttribute(
            capability.get(), Core::Attribute(ATTR_NAME_UNAVAILABLE_REASON,
                                              ATTR_VALUE_UNAVAILABLE_REASON_DRIVES_FOR_TRANSFORMATION_NOT_AVAILABLE));
    else
        PublishCapability(capability.get(), drives);
    return capability;
}

Core::OperationReturn WriteHealArray::Visit(Schema::Array &array)
{
    const Core::DevicePtr self = array.GetSharedThis();
    // The write has its own refusal for an array with a logical drive that is still OK, a
    // condition the filter does not test by itself. The reason is given both as the operation's
    // failure and as an unavailable reason.
    if (hasLogicalDriveWithStatus(self, ATTR_VALUE_STATUS_OK)) {
        Core::OperationReturn result = failureWithReason(ATTR_VALUE_OPERATION_FAILURE_REASON_HAS_OK_VOLUMES);
        Core::AttributePublisher::PublishAttribute(
            result, Core::Attribute(ATTR_NAME_UNAVAILABLE_REASON, ATTR_VALUE_UNAVAILABLE_REASON_HAS_OK_VOLUMES));
        return result;
    }
    // Starts from all the data drives and clears the failed ones, which leaves the survivors. With
    // six data drives and two failed, four bits remain and the difference below gives two.
    PhysicalDriveMap remaining(array.GetDataDrives());
    for (const Core::DevicePtr &drive : failedDataDrives(array))
        if (auto *physical = dynamic_cast<Schema::PhysicalDrive *>(drive.get()))
            remaining.ClearBit(physical->GetDeviceNumber());
    const uint32_t failed = array.GetDataDrives().Count() - remaining.Count();
    const Core::DevicePtr controller = Schema::FindController(self);
    const uint64_t required = RequiredBlocksPerDrive(self);
    // Each drive must be one the description offers: unassigned, of the array's interface, sound
    // and large enough. A drive named twice stands in once, so the count below catches it.
    const Core::CapabilityPtr offered =
        capabilityChildWith(GetCapability(self), ATTR_NAME_ATTRIBUTE_NAME, ATTR_NAME_UNIQUE_ID);
    // Seeded with the survivors, so that its map ends up as the full set of members once the
    // replacements are added.
    ReplacementDrives chosen(remaining);
    for (const Common::string &id : absoluteArgumentValues(*this, ATTR_NAME_UNIQUE_ID)) {
        auto *drive = controller.get() == nullptr
                          ? nullptr
                          : dynamic_cast<Schema::PhysicalDrive *>(deviceWithId(controller, id).get());
        // Covers a missing controller, an ID that matches no device and a device that is not a
        // physical drive.
        if (drive == nullptr)
            return invalidArgument(ATTR_NAME_UNIQUE_ID);
        // Take runs before the drive is checked against the offer, which does no harm to the array
        // because the selection is local and dropped on a refusal. Testing the size first gives a
        // drive that is too small its own reason, where the offer check would call it an invalid
        // argument. A zero from Take skips the size test and leaves the decision to the checks
        // that follow.
        const uint64_t usable = chosen.Take(*drive);
        if (usable != 0 && usable < required)
            return failureWithReason(ATTR_VALUE_OPERATION_FAILURE_REASON_DRIVE_SIZE_TOO_SMALL);
        if (!offersId(offered, id))
            return invalidArgument(ATTR_NAME_UNIQUE_ID);
    }
    // With four survivors and two failures, two different drives make six and pass. One drive
    // named twice makes five, a difference of one, and is refused, as are too few, too many or no
    // drives at all.
    if (chosen.drives.Count() - remaining.Count() != failed)
        return failureWithReason(ATTR_VALUE_OPERATION_FAILURE_REASON_INVALID_NUMBER_OF_DISKS);
    // Copied and then cleared to give an empty map for the third argument of the commit.
    PhysicalDriveMap none(remaining);
    none.Clear();
    // All the refusals above return before this call, so an unsuitable choice never reaches the
    // commit. The alignment and the smallest usable size were gathered by the selection while the
    // drives were taken.
    return CommitDriveReplacement(self, chosen.drives, none, chosen.alignment, chosen.smallestUsable, true);
}

Common::string WriteHealArray::GetName()
{
    return OPERATION_WRITE_HEAL_ARRAY;
}

int WriteHealArray::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteHealArray::pFilterImpl() const
{
    // The cast is needed because this method is const while the filter calls GetCapability, which
    // is not. The filter keeps the bare pointer, so it must not be used after this operation is
    // gone.
    return Core::FilterPtr(new WriteHealArrayFilter(const_cast<WriteHealArray *>(this)));
}

} // namespace Operations
