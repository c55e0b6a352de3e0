/*
 * Takes one logical drive off its array and lets the drives behind it close the hole. The filter
 * and the operation both ask whether the drive is the one the array names as last deleteable: such
 * a drive needs neither the transformation checks nor the gap closing. The operation makes its
 * refusals first, then puts the controller's settings back if this is its only logical drive,
 * deletes the drive, closes the gap and finally looks at the spares. A failure up to and including
 * the deletion ends the run at that step.
 */
#include "operations/configuration/WriteDeleteLogicalDrive.h"

#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/AssociationVocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/FirstArrayController.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/TreeSearches.h"
#include "operations/common/Vocabulary.h"
#include "operations/configuration/ApplyControllerDefaults.h"
#include "operations/configuration/ArraySpares.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/configuration/EveryLogicalDriveSeen.h"
#include "operations/configuration/LogicalDriveRemoval.h"
#include "operations/configuration/PlanCheck.h"
#include "operations/configuration/TransformationFilters.h"
#include "operations/configuration/VirtualArray.h"
#include "operations/configuration/Vocabulary.h"

#include "core/AttributePublisher.h"
#include "core/DeviceAssociation.h"
#include "core/DeviceFinder.h"
#include "core/Filter.h"
#include "core/Vocabulary.h"
#include "schema/Array.h"
#include "schema/FindController.h"
#include "schema/LogicalDrive.h"
#include "schema/Vocabulary.h"

namespace Operations {
namespace {

// Compares the two numbers as text. The filter makes sure that both attributes exist before it
// asks.
bool isLastDeleteable(const Core::DevicePtr &drive, const Core::DevicePtr &array)
{
    return drive->GetAttribute(ATTR_NAME_DRIVE_NUMBER) == array->GetAttribute(ATTR_NAME_LAST_DELETEABLE_LOGICAL_DRIVE);
}

// A missing controller or array controller counts as no support, so the filter then refuses any
// drive but the last deleteable one.
bool supportsMoveLun(const Core::DevicePtr &array)
{
    const Core::DevicePtr controller = Schema::FindController(array);
    Core::Device *arrayController = controller.get() != nullptr ? firstArrayControllerAtOrBelow(*controller) : nullptr;
    return arrayController != nullptr &&
           arrayController->HasPrivateAttributeValue(ATTR_NAME_MOVE_LUN_SUPPORTED, ATTR_VALUE_MOVE_LUN_SUPPORTED_TRUE);
}

// No failed logical drive on the array but, at most, the one to delete.
bool failedDrivesAllow(const Core::DevicePtr &drive, const Core::DevicePtr &array)
{
    Core::DeviceList failed;
    Core::DeviceFinder finder(array);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_LOGICAL_DRIVE));
    finder.AddAttribute(Core::Attribute(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_FAILED));
    finder.FindAll(failed, Core::DeviceFinder::SCOPE_DESCENDANTS);
    if (failed.empty())
        return true;
    // If drive 2 is the only failed one of drives 1 to 3, drive 2 may be deleted but drive 3 may
    // not. Two failed drives refuse every deletion that reaches this test.
    return failed.size() == 1 &&
           (*failed.begin())->GetAttribute(ATTR_NAME_DRIVE_NUMBER) == drive->GetAttribute(ATTR_NAME_DRIVE_NUMBER);
}

// The order of the tests decides which reason is reported when several apply. Those that matter
// only if other drives have to move are skipped for the last deleteable drive.
class DeleteableLogicalDriveFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override
    {
        const Core::DevicePtr array = arrayAbove(device);
        // Without these numbers nobody can tell whether the drive is the last deleteable one, and
        // the rest of the method depends on that.
        if (array.get() == nullptr || !device->HasAttribute(ATTR_NAME_DRIVE_NUMBER) ||
            !array->HasAttribute(ATTR_NAME_LAST_DELETEABLE_LOGICAL_DRIVE))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_UNKNOWN);
        const bool last = isLastDeleteable(device, array);
        if (!last) {
            Core::FilterReturn answer = transformationFilters(device);
            if (!answer.IsAvailable())
                return answer;
        }
        // Holds for the last deleteable drive too, which is why it stands before the early answer
        // below.
        for (const Core::DevicePtr &drive : logicalDrivesBelow(array))
            if (drive->HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_NOT_CONFIGURED))
                return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_LOGICAL_DRIVE_NOT_CONFIGURED);
        // No other drive moves in this case, so the array's status, the move support and failed
        // neighbours are not asked about.
        if (last)
            return Core::FilterReturn();
        if (!array->HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_STATUS_NOT_OK);
        if (!supportsMoveLun(array))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_NOT_SUPPORTED);
        if (!failedDrivesAllow(device, array))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_HAS_FAILED_LOGICAL_DRIVE);
        return Core::FilterReturn();
    }
};

// Whether a logical drive of the array other than the deleted one keeps fault tolerance.
bool faultTolerantDriveRemains(const Core::DevicePtr &array, const Common::string &deletedNumber)
{
    // Looks at the direct children only. The deleted drive may still be among them, so it is
    // passed over by its number. A drive without a RAID attribute does not count as fault
    // tolerant.
    for (Core::DeviceList::iterator child = array->BeginChildren(); child != array->EndChildren(); ++child) {
        const Core::DevicePtr &drive = *child;
        if (!drive->HasAttributeValue(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_LOGICAL_DRIVE) ||
            drive->GetAttribute(ATTR_NAME_DRIVE_NUMBER) == deletedNumber)
            continue;
        if (drive->HasAttribute(ATTR_NAME_RAID) && drive->GetAttribute(ATTR_NAME_RAID) != ATTR_VALUE_RAID_0)
            return true;
    }
    return false;
}

// Plans the array without the drive and commits that plan, whose outcome comes back through the
// result.
Core::OperationReturn closeGap(const Core::DevicePtr &array, uint16_t driveNumber)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    const VirtualArrayPtr plan = VirtualArray::Get(array);
    plan->DeleteLogicalDrive(driveNumber);
    plan->Commit(result, false);
    // Runs whether the commit succeeded or not, so a failed plan is not left behind for the array.
    VirtualArray::Discard(plan);
    return result;
}

} // namespace

WriteDeleteLogicalDrive::WriteDeleteLogicalDrive() : Core::DeviceOperation(7)
{
}

Core::OperationReturn WriteDeleteLogicalDrive::Visit(Schema::LogicalDrive &drive)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    const Core::DevicePtr self = drive.GetSharedThis();
    const Core::DevicePtr controller = Schema::FindController(self);
    const Core::DevicePtr arrayDevice = arrayAbove(self);
    auto *array = dynamic_cast<Schema::Array *>(arrayDevice.get());
    // Also covers a drive with no array above it, since the cast of a null pointer is null.
    if (array == nullptr)
        return Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_FAILURE));
    // The drives behind it close its gap and the controller's last drive takes its defaults with
    // it: both are told from the drives the tree shows, which must then be all of them.
    if (!EveryLogicalDriveSeen(controller, result))
        return result;
    const uint16_t number = drive.GetDriveNumber();
    // Asked before anything is sent: once the drive is deleted, it would be too late to refuse
    // because the gap cannot be closed.
    if (!VirtualArray::GapClosesWithoutLoss(arrayDevice, number))
        return Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_FAILURE));
    // The number may hold another host's drive by now: only the one the tree shows is deleted.
    if (!PlanCheck(self).Changes(self).Around(arrayDevice).Holds(*array, result))
        return result;
    // The drive being deleted is still counted here, so a size of 1 means that it is the
    // controller's only one.
    if (logicalDrivesBelow(controller).size() == 1)
        result = ApplyControllerDefaults(controller);
    if (!result.IsSuccess())
        return result;
    // Read before the removals below can touch the drive, because the spare check at the end needs
    // it.
    const Common::string numberText = drive.GetAttribute(ATTR_NAME_DRIVE_NUMBER);
    array->RemoveLogicalDrive(number);
    result = Schema::RemoveLogicalDrives(self);
    if (!result.IsSuccess())
        return result;
    // A failure here does not return at once: the drive is already gone, so the spares are still
    // looked at and the failure is answered afterwards.
    if (!isLastDeleteable(self, arrayDevice))
        result = closeGap(arrayDevice, number);
    // An array left without logical drives keeps its spares here; they are released only when
    // drives remain and none of them is fault tolerant.
    if (array->GetLogicalDrives().Count() != 0 && !faultTolerantDriveRemains(arrayDevice, numberText))
        ReleaseArraySpares(*array);
    return result;
}

Common::string WriteDeleteLogicalDrive::GetName()
{
    return OPERATION_WRITE_DELETE_LOGICAL_DRIVE;
}

int WriteDeleteLogicalDrive::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteDeleteLogicalDrive::pFilterImpl() const
{
    return Core::FilterPtr(new DeleteableLogicalDriveFilter());
}

} // namespace Operations
