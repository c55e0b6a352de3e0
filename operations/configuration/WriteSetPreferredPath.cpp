/*
 * Hands a logical drive to one of two controllers by reading, editing and writing back one
 * parameter block that covers all the drives. The filter admits drives under a storage system in a
 * single redundancy mode, and GetCapability offers both slots with the present owner marked. The
 * offer takes the owner from the tree, while Visit edits the block it has just sensed. Inside
 * Visit the order matters: sense, edit the maps, store them into the block, and only then build
 * the set command.
 */
#include "operations/configuration/WriteSetPreferredPath.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/FilterControllerStatus.h"
#include "operations/common/FirstArrayController.h"
#include "operations/common/SetArgumentStatus.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/configuration/Vocabulary.h"

#include "commands/CommandRunners.h"
#include "commands/ControllerCommand.h"
#include "commands/FieldMaps.h"
#include "commands/ReadCommandTraits.h"
#include "commands/WriteCommandTraits.h"
#include "core/Filter.h"
#include "core/Vocabulary.h"
#include "schema/FindController.h"
#include "schema/LogicalDrive.h"
#include "schema/StorageSystem.h"
#include "schema/Vocabulary.h"

namespace Operations {
namespace {

// Added to bSlotControlFlags before the block is written back; the other bits of that byte stay as
// sensed.
constexpr uint8_t kSlotControlChange = 0x80;
constexpr char kSlotZero[] = "0";
constexpr char kSlotOne[] = "1";

class WriteSetPreferredPathFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override
    {
        const Core::FilterReturn answer = FilterControllerStatus().Apply(device);
        if (!answer.IsAvailable())
            return answer;
        // The redundancy attributes belong to the storage system, not to the drive, so it is
        // looked up first. The null test has to precede the type test, which dereferences the
        // result.
        const Core::DevicePtr controller = Schema::FindController(device);
        if (controller.get() == nullptr ||
            !controller->HasAttributeValue(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_STORAGE_SYSTEM))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
        // Finding no array controller is not an obstacle here. Only one that reports the alternate
        // algorithm rules the operation out.
        Core::Device *arrayController = firstArrayControllerAtOrBelow(*controller);
        if (arrayController != nullptr &&
            arrayController->HasPrivateAttributeValue(ATTR_NAME_ALTERNATE_QEV_PREFERRED_PATH_ALGORITHM,
                                                      ATTR_VALUE_ALTERNATE_QEV_PREFERRED_PATH_ALGORITHM_TRUE))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
        // Absence is tested apart from a differing value to give each its own reason: no
        // redundancy mode at all, or a mode other than asymmetrical active-active.
        if (!controller->HasAttribute(ATTR_NAME_REDUNDANCY_MODE))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_CONTROLLER_NOT_REDUNDANT);
        if (!controller->HasAttributeValue(ATTR_NAME_REDUNDANCY_MODE,
                                           ATTR_VALUE_REDUNDANCY_MODE_ASYMMETRICAL_ACTIVE_ACTIVE))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_REDUNDANCY_MODE_NOT_ASYMMETRICAL_ACTIVE_ACTIVE);
        return Core::FilterReturn();
    }
};

// Whether the storage system's last read has the drive on the controller in slot "1"; a drive
// without a storage system above it counts as slot "0".
bool ownedBySlotOne(Schema::LogicalDrive &drive)
{
    // The cast gives null both for a controller that was not found and for one that is not a
    // storage system, so one test covers both.
    auto *system = dynamic_cast<Schema::StorageSystem *>(Schema::FindController(drive.GetSharedThis()).get());
    return system != nullptr && system->GetRedundancyMap().IsSet(drive.GetDriveNumber());
}

} // namespace

WriteSetPreferredPath::WriteSetPreferredPath() : Core::DeviceOperation(7)
{
}

Core::CapabilityPtr WriteSetPreferredPath::GetCapability(Core::DevicePtr device)
{
    Core::CapabilityPtr capability = Core::DeviceOperation::GetCapability(device);
    auto *drive = dynamic_cast<Schema::LogicalDrive *>(device.get());
    // A device that is not a logical drive is treated like one in slot "0", so exactly one of the
    // two values below is marked.
    const bool slotOne = drive != nullptr && ownedBySlotOne(*drive);
    Core::CapabilityPtr slot = closedTextArgument(ATTR_NAME_IO_SLOT);
    // The flags of the two values are opposites: for a drive in slot "1", "0" gets false twice and
    // "1" gets true twice.
    PublishCapability(slot.get(), argumentValue(Core::AttributeValue(kSlotZero), !slotOne, !slotOne));
    PublishCapability(slot.get(), argumentValue(Core::AttributeValue(kSlotOne), slotOne, slotOne));
    PublishCapability(capability.get(), slot);
    return capability;
}

Core::OperationReturn WriteSetPreferredPath::Visit(Schema::LogicalDrive &drive)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    if (!HasArgument(ATTR_NAME_IO_SLOT)) {
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_MISSING, ATTR_NAME_IO_SLOT, result);
        return result;
    }
    const unsigned short number = drive.GetDriveNumber();
    SenseControllerCommand<SenseRedundantParameterTrait> sense(0, 0);
    if (!runBmicCommand(sense, &drive, result) || !result.IsSuccess())
        return result;
    // All edits go into the sensed block, so fields that are not touched here return to the
    // controller as they were read.
    Common::copy_ptr<_REDUNDANT_CONTROLLER_PARAMETERS> parameters = sense.payload();
    parameters->bSlotControlFlags = parameters->bSlotControlFlags | kSlotControlChange;
    BMICDevice &facet = drive;
    CurrentLunOwnershipMap current(facet, parameters);
    PreferredLunOwnershipMap preferred(facet, parameters);
    // A clear bit means slot "0" and a set bit slot "1". To give drive 5 to slot "1", bit 5 is set
    // in both maps and the bits of the other drives stay as sensed.
    const bool slotOne = GetArgument(ATTR_NAME_IO_SLOT) != kSlotZero;
    // Both maps get the same value, so the block never names one slot as the current owner and the
    // other as the preferred one for this drive.
    current.SetBit(number, slotOne);
    preferred.SetBit(number, slotOne);
    // The bits were changed in the map objects. Storing them puts them into the parameters, so it
    // has to happen before the set command takes the block.
    current.Store(parameters);
    preferred.Store(parameters);
    SetControllerCommand<SetRedundantParameterTrait> set(parameters, 0, 0);
    runBmicCommand(set, &drive, result);
    return result;
}

Common::string WriteSetPreferredPath::GetName()
{
    return OPERATION_WRITE_SET_PREFERRED_PATH;
}

int WriteSetPreferredPath::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteSetPreferredPath::pFilterImpl() const
{
    return Core::FilterPtr(new WriteSetPreferredPathFilter());
}

} // namespace Operations
