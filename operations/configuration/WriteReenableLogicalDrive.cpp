/*
 * Brings a logical drive back into service with one of two controller commands, chosen by the
 * state the drive publishes. The filter offers the operation only when the array above is in
 * service and the drive is in one of the two states. Visit does not repeat the array test, but has
 * PlanCheck confirm the drive before it sends anything.
 */
#include "operations/configuration/WriteReenableLogicalDrive.h"

#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/Vocabulary.h"
#include "operations/configuration/PlanCheck.h"
#include "operations/configuration/Vocabulary.h"

#include "commands/CommandRunners.h"
#include "commands/LogicalDriveCommand.h"
#include "commands/WriteCommandTraits.h"
#include "core/DeviceFinder.h"
#include "core/Filter.h"
#include "core/Vocabulary.h"
#include "schema/LogicalDrive.h"
#include "schema/Vocabulary.h"

namespace Operations {
namespace {

// A null array counts as out of service, so a drive with no array above it is refused. A spare
// that is too small does not stand in the way.
bool isArrayInService(const Core::DevicePtr &array)
{
    return array.get() != nullptr &&
           (array->HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK) ||
            array->HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_SPARE_DRIVE_SIZE_TOO_SMALL));
}

class WriteReenableLogicalDriveFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override
    {
        Core::DeviceFinder finder(device);
        finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY));
        // The array is judged before the drive, so a bad array is the reason given even when the
        // drive is not disabled either.
        if (!isArrayInService(finder.FindFirst(Core::DeviceFinder::SCOPE_ANCESTORS)))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_STATUS_NOT_OK);
        // One of the two states is enough here; which command it calls for is settled in Visit.
        if (device->HasAttributeValue(ATTR_NAME_EXPAND_FAILURE, ATTR_VALUE_EXPAND_FAILURE_TRUE) ||
            device->HasAttributeValue(ATTR_NAME_MEDIA_EXCHANGE_READY, ATTR_VALUE_MEDIA_EXCHANGE_READY_TRUE))
            return Core::FilterReturn();
        return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_LOGICAL_DRIVE_NOT_DISABLED);
    }
};

} // namespace

WriteReenableLogicalDrive::WriteReenableLogicalDrive() : Core::DeviceOperation(7)
{
}

Core::OperationReturn WriteReenableLogicalDrive::Visit(Schema::LogicalDrive &drive)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    const unsigned short number = drive.GetDriveNumber();
    // Another host's drive made at the number since the tree was read would be put back in service.
    const Core::DevicePtr self = drive.GetSharedThis();
    // On a refusal the check has already written its answer into the result, which is returned
    // unchanged.
    if (!PlanCheck(self).Changes(self).Holds(drive, result))
        return result;
    // The read publishes both states only when they hold, so their presence is the test.
    if (drive.HasAttribute(ATTR_NAME_EXPAND_FAILURE)) {
        // The failed expansion takes precedence: a drive that publishes both states gets only this
        // command in one call. The drive is addressed by its number, and no data goes with either
        // command.
        NoTransferLogicalDriveCommand<BypassVolumeStateTrait> bypass(number, 0, 0);
        runBmicCommand(bypass, &drive, result);
    } else if (drive.HasAttribute(ATTR_NAME_MEDIA_EXCHANGE_READY)) {
        NoTransferLogicalDriveCommand<AcceptMediaExchangeTrait> accept(number, 0, 0);
        runBmicCommand(accept, &drive, result);
    }
    return result;
}

Common::string WriteReenableLogicalDrive::GetName()
{
    return OPERATION_WRITE_REENABLE_LOGICAL_DRIVE;
}

int WriteReenableLogicalDrive::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteReenableLogicalDrive::pFilterImpl() const
{
    return Core::FilterPtr(new WriteReenableLogicalDriveFilter());
}

} // namespace Operations
