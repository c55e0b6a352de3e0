/*
 * Exchanges the numbers of two logical drives by sending the controller a complete list of numbers
 * in which only those two positions differ from their own. GetCapability offers the numbers below
 * the controller's limit. Visit makes sure that limit has been read, checks the requested number
 * against it, and has swapList build the payload.
 */
#include "operations/configuration/WriteRenumberLogicalDrive.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/FilterControllerStatus.h"
#include "operations/common/FilterIsVirtualStateCacheEmpty.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/SetArgumentStatus.h"
#include "operations/common/Vocabulary.h"
#include "operations/configuration/ConfigurationTree.h"
#include "operations/configuration/ControllerLimitsRead.h"
#include "operations/configuration/UnreadInOffer.h"
#include "operations/configuration/FilterConfiguredController.h"
#include "operations/configuration/Vocabulary.h"

#include "commands/CommandRunners.h"
#include "commands/ControllerCommand.h"
#include "commands/FieldMaps.h"
#include "commands/WriteCommandTraits.h"
#include "core/Filter.h"
#include "core/Vocabulary.h"
#include "foundation/NumberText.h"
#include "schema/FindController.h"
#include "schema/LogicalDrive.h"
#include "schema/Vocabulary.h"

namespace Operations {
namespace {

// The extended list of the 512-byte payload starts at 44 and holds 16-bit numbers.
constexpr uint16_t kExtendedListOffset = 44;
// (512 - 44) / 2 = 234 positions fit behind the fixed part.
constexpr uint16_t kMostListedDrives = (512 - kExtendedListOffset) / 2;
// The extended fields are filled only above this count; a controller with exactly 32 still goes
// without them.
constexpr uint16_t kLegacyDrives = 32;

class WriteRenumberLogicalDriveFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override
    {
        // The shared filters run in the order listed, and the first refusal is returned with its
        // own reason.
        for (Core::FilterPtr filter :
             {Core::FilterPtr(new FilterIsVirtualStateCacheEmpty()), Core::FilterPtr(new FilterControllerStatus()),
              Core::FilterPtr(new FilterConfiguredController())}) {
            const Core::FilterReturn answer = filter->Evaluate(device);
            if (!answer.IsAvailable())
                return answer;
        }
        // A missing array controller gets the same answer as one whose firmware lacks the command.
        const Core::DevicePtr controller = FirstArrayControllerBelow(Schema::FindController(device));
        if (controller.get() == nullptr ||
            !controller->HasPrivateAttributeValue(ATTR_NAME_FIRMWARE_SUPPORTS_REORDER_COMMAND,
                                                  ATTR_VALUE_FIRMWARE_SUPPORTS_REORDER_COMMAND_TRUE))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_REQUIRE_CONTROLLER_FIRMWARE_UPGRADE);
        if (device->HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_NOT_CONFIGURED))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_LOGICAL_DRIVE_NOT_CONFIGURED);
        return Core::FilterReturn();
    }
};

// Every position holding its own number, but the drive's and the target's exchanged.
Common::copy_ptr<_REORDER_LOGICAL_DRIVES> swapList(BMICDevice &facet, uint16_t count, uint16_t current, uint16_t target)
{
    // The fields are written without an allocation first, so this relies on a default-made
    // copy_ptr already holding a payload.
    Common::copy_ptr<_REORDER_LOGICAL_DRIVES> payload;
    // For a count of 64 the list is placed at 44, the total length is 2 * 64 + 44 = 172 and the
    // fixed length 44.
    if (count > kLegacyDrives) {
        payload->wOffsetToExtendedUnitNumber = kExtendedListOffset;
        payload->wMaximumLogicalDevicesSupported = count;
        payload->dwTotalStructureLength = 2u * count + kExtendedListOffset;
        payload->dwFixedStructureLength = kExtendedListOffset;
    }
    // Numbers are set on this helper and reach the payload through Store, so Store has to come
    // after the last Set.
    UnitNumbers numbers(facet, payload);
    for (uint16_t position = 0; position < count; ++position)
        numbers.Set(position, position);
    // The swap is laid over the finished identity list, so it must follow the loop. With four
    // drives, current 1 and target 3, the list becomes 0, 3, 2, 1. It reads the same whether a
    // position means the old number or the new one, because an exchange is its own inverse. Both
    // numbers must lie below count.
    numbers.Set(current, target);
    numbers.Set(target, current);
    numbers.Store(payload);
    return payload;
}

} // namespace

WriteRenumberLogicalDrive::WriteRenumberLogicalDrive() : Core::DeviceOperation(7)
{
}

Core::OperationReturn WriteRenumberLogicalDrive::Visit(Schema::LogicalDrive &drive)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    // Without a number the list would swap the drive with logical drive 0.
    if (!HasArgument(ATTR_NAME_DRIVE_NUMBER)) {
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_MISSING, ATTR_NAME_DRIVE_NUMBER, result);
        return result;
    }
    // The list holds a position for every number the controller counts, and the number must lie
    // below that count.
    if (!ControllerLimitsRead(drive.GetSharedThis(), result))
        return result;
    const uint16_t count = drive.getMaxLogicalDrives();
    // A payload of 512 bytes lists at most 234 drives; a larger controller cannot be served.
    if (count > kMostListedDrives)
        return Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_FAILURE));
    const uint16_t target = Common::toUInt16(GetArgument(ATTR_NAME_DRIVE_NUMBER));
    // With a count of 64 the highest number accepted is 63; a count of 0 refuses every number.
    if (target >= count) {
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_DRIVE_NUMBER, result);
        return result;
    }
    // The drive's present number is not refused: the list then holds each position's own number
    // and is still sent.
    SetControllerCommand<ReorderLogicalDriveTrait> reorder(swapList(drive, count, drive.GetDriveNumber(), target), 0,
                                                           0);
    runBmicCommand(reorder, &drive, result);
    return result;
}

Core::CapabilityPtr WriteRenumberLogicalDrive::GetCapability(Core::DevicePtr device)
{
    Core::CapabilityPtr capability = Core::DeviceOperation::GetCapability(device);
    // The numbers offered end at the controller's limit.
    UnreadInOffer(device, UnreadControllerLimits).NameOn(*capability);
    auto *drive = dynamic_cast<Schema::LogicalDrive *>(device.get());
    // A device that is not a logical drive, or that has no number yet, keeps the basic description
    // without a list of numbers.
    if (drive == nullptr || !device->HasAttribute(ATTR_NAME_DRIVE_NUMBER))
        return capability;
    Core::CapabilityPtr numbers = argumentClass(ATTR_NAME_DRIVE_NUMBER, ATTR_VALUE_INSTANCE_TYPE_NUMERIC,
                                                ATTR_VALUE_CARDINALITY_SINGLE, ATTR_VALUE_INSTANCE_RANGE_CLOSED);
    const Common::string current = device->GetAttribute(ATTR_NAME_DRIVE_NUMBER);
    const uint16_t count = drive->getMaxLogicalDrives();
    // Every number below the limit is offered, including those already held by other drives, since
    // choosing one of them means an exchange.
    for (uint16_t number = 0; number < count; ++number) {
        const Common::string text = Common::toString(number);
        // The comparison is between texts, so it depends on the attribute being written in the
        // same form that toString gives.
        const bool isCurrent = text == current;
        PublishCapability(numbers.get(), argumentValue(Core::AttributeValue(text), isCurrent, isCurrent));
    }
    PublishCapability(capability.get(), numbers);
    return capability;
}

Common::string WriteRenumberLogicalDrive::GetName()
{
    return OPERATION_WRITE_REORDER_LOGICAL_DRIVE;
}

int WriteRenumberLogicalDrive::GetKind()
{
    return KIND_WRITE;
}

// The filter needs nothing from the operation, so it is made without a pointer back to it.
Core::FilterPtr WriteRenumberLogicalDrive::pFilterImpl() const
{
    return Core::FilterPtr(new WriteRenumberLogicalDriveFilter());
}

} // namespace Operations
