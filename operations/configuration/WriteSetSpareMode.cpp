/*
 * Switches a controller's spare mode by changing one flag of its parameters, after clearing the
 * spare maps of its RAID 0 drives. Visit first tests the argument, then returns early if the mode
 * is already in force, then runs its checks on the tree and the plan, and only then writes. The
 * list of RAID 0 drives is gathered once and serves both the checks and the writes, so the drives
 * checked are the drives written. The map writes run inside the callback that edits the
 * parameters, which lets a failed one hold back the mode change.
 */
#include "operations/configuration/WriteSetSpareMode.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/FilterControllerStatus.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/SetArgumentStatus.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/common/TreeSearches.h"
#include "operations/common/Vocabulary.h"
#include "operations/configuration/AttributeNumber.h"
#include "operations/configuration/ConfigurationTree.h"
#include "operations/configuration/EditLogicalDriveConfiguration.h"
#include "operations/configuration/EveryLogicalDriveSeen.h"
#include "operations/configuration/FilterConfiguredController.h"
#include "operations/configuration/SpareVocabulary.h"
#include "operations/configuration/UnreadInOffer.h"
#include "operations/configuration/VirtualLogicalDrive.h"
#include "operations/configuration/PlanCheck.h"
#include "operations/configuration/Vocabulary.h"
#include "operations/settings/EditControllerParameters.h"

#include "commands/FieldMaps.h"
#include "core/Filter.h"
#include "core/Vocabulary.h"
#include "schema/Array.h"
#include "schema/ArrayController.h"
#include "schema/LogicalDrive.h"
#include "schema/Vocabulary.h"

namespace Operations {
namespace {

constexpr uint8_t kPredictiveSpareRebuild = 0x80; // of bDriveConfigurationFlags

// The mode comes from the tree's private attribute, not from a fresh read. A controller without
// the enabled value counts as being in legacy mode.
bool inPredictiveMode(const Core::Device &controller)
{
    return controller.HasPrivateAttributeValue(ATTR_NAME_PREDICTIVE_SPARE_REBUILD,
                                               ATTR_VALUE_PREDICTIVE_SPARE_REBUILD_ENABLED);
}

bool hasRaid0Drive(const Core::DevicePtr &array)
{
    for (const Core::DevicePtr &drive : logicalDrivesBelow(array))
        if (drive->HasAttributeValue(ATTR_NAME_RAID, ATTR_VALUE_RAID_0))
            return true;
    return false;
}

// The tests over the controller's arrays; null when none is in the way.
const char *arrayReason(const Core::DevicePtr &controller)
{
    // Active spares stand in the way only when predictive mode is being left. A transforming array
    // blocks the switch in both directions.
    const bool predictive = inPredictiveMode(*controller);
    for (const Core::DevicePtr &device : DevicesOfTypeBelow(controller, ATTR_VALUE_TYPE_ARRAY)) {
        auto *array = dynamic_cast<Schema::Array *>(device.get());
        // A spare standing in for a RAID 0 drive would lose its place when that map is emptied.
        if (array != nullptr && predictive && array->GetActiveSpares().Count() != 0 && hasRaid0Drive(device))
            return ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_HAS_ACTIVE_SPARE;
        // This test needs only attributes, so it applies even where the cast above gave null.
        if (device->HasAttributeValue(ATTR_NAME_IS_ARRAY_TRANSFORMING, ATTR_VALUE_IS_ARRAY_TRANSFORMING_TRUE))
            return ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_IS_TRANSFORMING;
    }
    return nullptr;
}

class SpareModeFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override
    {
        // Support comes first, so a controller without the feature reports that rather than a
        // passing state. The walk over the arrays comes last, once the controller itself has
        // passed.
        if (!device->HasPrivateAttributeValue(ATTR_NAME_PREDICTIVE_SPARE_REBUILD_SUPPORTED,
                                              ATTR_VALUE_PREDICTIVE_SPARE_REBUILD_SUPPORTED_TRUE))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_NOT_SUPPORTED);
        const Core::FilterReturn status = FilterControllerStatus().Apply(device);
        if (!status.IsAvailable())
            return status;
        const Core::FilterReturn configured = FilterConfiguredController().Apply(device);
        if (!configured.IsAvailable())
            return configured;
        const char *reason = arrayReason(device);
        return reason == nullptr ? Core::FilterReturn() : Core::FilterReturn(reason);
    }
};

// Collects the drives array by array. The cast is tested here because emptyRaid0SpareMaps casts
// each entry to a reference, which would throw for a device that is not a logical drive.
Core::DeviceList raid0Drives(const Core::DevicePtr &controller)
{
    Core::DeviceList drives;
    for (const Core::DevicePtr &array : DevicesOfTypeBelow(controller, ATTR_VALUE_TYPE_ARRAY)) {
        for (const Core::DevicePtr &device : logicalDrivesBelow(array)) {
            if (dynamic_cast<Schema::LogicalDrive *>(device.get()) != nullptr &&
                device->HasAttributeValue(ATTR_NAME_RAID, ATTR_VALUE_RAID_0))
                drives.push_back(device);
        }
    }
    return drives;
}

// Empties the spare map of each RAID 0 logical drive, array by array; false after a failed command.
bool emptyRaid0SpareMaps(const Core::DeviceList &drives, Core::OperationReturn &result)
{
    for (const Core::DevicePtr &device : drives) {
        auto &drive = dynamic_cast<Schema::LogicalDrive &>(*device);
        // No bit is set in this map, so storing it means that the drive has no spares.
        const PhysicalDriveMap none(VirtualLogicalDrive::ControllerMap(device));
        // Only the spare assignment is changed in the configuration that is passed in; the rest of
        // it is left alone.
        const auto edit = [&](Common::copy_ptr<_LOGICAL_DRIVE_CONFIG> &configuration) {
            SpareAssignmentMap(drive, none).Store(configuration);
        };
        // Stops at the first failure. If the third of five drives fails, the first two have been
        // written and the last two are not tried. The false passes through the caller's callback
        // and keeps the parameters from being set.
        if (!editLogicalDriveConfiguration(drive, drive.GetDriveNumber(),
                                           attributeNumber(*device, ATTR_NAME_USEABLE_BLOCKS), result, edit))
            return false;
    }
    return true;
}

// Names all the drives to one plan check before asking it once, so a single mismatch stops the
// whole switch before any map is written. The reason is left in the result.
bool raid0DrivesHeld(Schema::ArrayController &controller, const Core::DeviceList &drives,
                     Core::OperationReturn &result)
{
    PlanCheck check(controller.GetSharedThis());
    for (const Core::DevicePtr &drive : drives)
        check.Changes(drive);
    return check.Holds(controller, result);
}

} // namespace

WriteSetSpareMode::WriteSetSpareMode() : Core::DeviceOperation(7)
{
}

Common::string WriteSetSpareMode::GetName()
{
    return OPERATION_WRITE_SET_SPARE_MODE;
}

int WriteSetSpareMode::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteSetSpareMode::pFilterImpl() const
{
    return Core::FilterPtr(new SpareModeFilter());
}

Core::CapabilityPtr WriteSetSpareMode::GetCapability(Core::DevicePtr device)
{
    Core::CapabilityPtr root(new Core::Capability());
    UnreadInOffer(device).NameOn(*root);
    const bool predictive = inPredictiveMode(*device);
    Core::CapabilityPtr mode = closedTextArgument(ATTR_NAME_SPARE_MODE);
    // Legacy is the default whatever the state, while the last flag marks the mode in force. On a
    // controller in predictive mode, legacy gets true and false, and predictive gets false and
    // true.
    PublishCapability(mode.get(), argumentValue(Core::AttributeValue(ATTR_VALUE_SPARE_MODE_LEGACY), true, !predictive));
    PublishCapability(mode.get(), argumentValue(Core::AttributeValue(ATTR_VALUE_SPARE_MODE_PREDICTIVE_SPARE_REBUILD),
                                                false, predictive));
    PublishCapability(root.get(), mode);
    return root;
}

Core::OperationReturn WriteSetSpareMode::Visit(Schema::ArrayController &controller)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    if (!HasArgument(ATTR_NAME_SPARE_MODE)) {
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_MISSING, ATTR_NAME_SPARE_MODE, result);
        return result;
    }
    const Common::string requested = GetArgument(ATTR_NAME_SPARE_MODE);
    // Read once and used twice: to see whether anything has to change, and to choose the direction
    // of the change in the callback.
    const bool predictive = inPredictiveMode(controller);
    // Unknown text has to be refused here, because the comparison that follows would take anything
    // but the predictive value for legacy.
    if (requested != ATTR_VALUE_SPARE_MODE_LEGACY && requested != ATTR_VALUE_SPARE_MODE_PREDICTIVE_SPARE_REBUILD) {
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_SPARE_MODE, result);
        return result;
    }
    // Both sides are true when predictive mode is asked for and in force, and both are false for
    // legacy. Either way the result is still the success it started with.
    if ((requested == ATTR_VALUE_SPARE_MODE_PREDICTIVE_SPARE_REBUILD) == predictive)
        return result;
    const Core::DevicePtr self = controller.GetSharedThis();
    // Every RAID 0 drive loses its spares: one the tree lacks would keep them.
    if (!EveryLogicalDriveSeen(self, result))
        return result;
    // A RAID 0 drive that its configuration, written back with no spares, would cut short or lay
    // out over the drive behind it fails the change before anything is sent.
    const Core::DeviceList raid0 = raid0Drives(self);
    // The whole list is judged at once, so one unsuitable drive stops the switch while all the
    // drives still have their spares.
    if (!ConfigurationWrite::RewritesHold(raid0))
        return Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_FAILURE));
    // The spare maps are written by number: another host's drive made at one would lose its spares.
    if (!raid0.empty() && !raid0DrivesHeld(controller, raid0, result))
        return result;
    // The callback edits the sensed parameters, and its return value decides whether they are
    // sent. Only the top bit moves: 0x01 becomes 0x81 when predictive mode is turned on, and 0x81
    // becomes 0x01 when it is turned off. The complement is computed as an int, so it is cast back
    // to a byte before the mask is applied.
    editControllerParameters(controller, result, [&](_CONTROLLER_PARAMETERS &parameters) {
        // Set to the mode asked for rather than flipped, so that parameters changed since the last
        // discovery still end in that mode.
        if (predictive)
            parameters.bDriveConfigurationFlags &= static_cast<uint8_t>(~kPredictiveSpareRebuild);
        else
            parameters.bDriveConfigurationFlags |= kPredictiveSpareRebuild;
        // Comes last, so the maps are written after the parameters were sensed and before they are
        // sent. With no RAID 0 drive the loop has nothing to do and returns true, and only the
        // flag changes.
        return emptyRaid0SpareMaps(raid0, result);
    });
    return result;
}

} // namespace Operations
