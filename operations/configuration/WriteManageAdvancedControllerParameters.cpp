/*
 * Describes and writes a set of tuning parameters for a storage system or an array controller.
 * GetCapability builds the offer from the device's attributes, and both Visit overloads lead to
 * one routine that applies the arguments given. That routine first edits the controller's
 * parameter block through a callback, then sends the MNP delay as a command of its own, but only
 * while the result is still a success. The Switch rows serve both the offer and the edit, so the
 * texts offered are the same ones the edit compares against.
 */
#include "operations/configuration/WriteManageAdvancedControllerParameters.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/configuration/Vocabulary.h"
#include "operations/discovery/switches/CapabilityMask.h"
#include "operations/settings/EditControllerParameters.h"

#include "commands/payloads/MnpDelay.h"
#include "core/AttributePublisher.h"
#include "core/Vocabulary.h"
#include "schema/ArrayController.h"
#include "schema/StorageSystem.h"

#include "foundation/Map.h"
#include "foundation/NumberText.h"

#include <algorithm>

namespace Operations {
namespace {

// Upper bound both published in the offer and enforced in setMNPDelay, so the two stay in step.
constexpr unsigned short kMaxMNPDelay = 1440;
// Kept as text because it is compared with the attribute's text and published as it stands.
constexpr char kDefaultMNPDelay[] = "60";
// Written for the automatic choice, and also for any depth text the table does not know.
constexpr unsigned short kAutomaticQueueDepth = 0xFFFF;

// Bits of bControllerConfigurationFlags.
constexpr uint8_t kRaid1WriteBuffering = 0x40;
constexpr uint8_t kInconsistencyEvent = 0x10;
constexpr uint8_t kDegradedOptimization = 0x08;
constexpr uint8_t kInconsistencyRepair = 0x04;

// A switch of the parameters: its on and off texts, which of them is the default, and the bit it
// sets. On and off are listed in that order.
struct Switch {
    const char *name;
    const char *on;
    const char *off;
    // Exactly one of the two texts is offered as the default: on where this is true, off
    // otherwise.
    bool onIsDefault;
    // Mask within bControllerConfigurationFlags. It is 0 where the state lives in another field;
    // such a row must not go through setFlag, which would report a change without altering a bit.
    uint8_t bit;
};

const Switch degradedOptimization{ATTR_NAME_DEGRADED_PERFORMANCE_OPTIMIZATION,
                                  ATTR_VALUE_DEGRADED_PERFORMANCE_OPTIMIZATION_ENABLED,
                                  ATTR_VALUE_DEGRADED_PERFORMANCE_OPTIMIZATION_DISABLED, false, kDegradedOptimization};
const Switch elevatorSort{ATTR_NAME_ELEVATOR_SORT, ATTR_VALUE_ELEVATOR_SORT_ENABLED, ATTR_VALUE_ELEVATOR_SORT_DISABLED,
                          true, 0};
// Left out of flagSwitches although it has a flag bit: editParameters applies it separately, after
// the elevator sort.
const Switch inconsistencyRepair{ATTR_NAME_INCONSISTENCY_REPAIR_POLICY, ATTR_VALUE_INCONSISTENCY_REPAIR_POLICY_ENABLED,
                                 ATTR_VALUE_INCONSISTENCY_REPAIR_POLICY_DISABLED, false, kInconsistencyRepair};
const Switch raid1WriteBuffering{ATTR_NAME_RAID1_WRITE_BUFFERING, ATTR_VALUE_RAID1_WRITE_BUFFERING_TRUE,
                                 ATTR_VALUE_RAID1_WRITE_BUFFERING_FALSE, false, kRaid1WriteBuffering};
const Switch inconsistencyEvent{ATTR_NAME_SURFACE_ANALYSIS_INCONSISTENCY_EVENT_NOTIFICATION,
                                ATTR_VALUE_SURFACE_ANALYSIS_INCONSISTENCY_EVENT_NOTIFICATION_TRUE,
                                ATTR_VALUE_SURFACE_ANALYSIS_INCONSISTENCY_EVENT_NOTIFICATION_FALSE, false,
                                kInconsistencyEvent};

// The flag switches in the order the edit applies them.
const Switch *const flagSwitches[] = {&raid1WriteBuffering, &inconsistencyEvent, &degradedOptimization};

// The first entry is the one queueDepthArgument marks as the default, so moving another to the
// front changes the default offered.
const char *const queueDepths[] = {ATTR_VALUE_QUEUE_DEPTH_AUTOMATIC, ATTR_VALUE_QUEUE_DEPTH_32,
                                   ATTR_VALUE_QUEUE_DEPTH_16,        ATTR_VALUE_QUEUE_DEPTH_8,
                                   ATTR_VALUE_QUEUE_DEPTH_4,         ATTR_VALUE_QUEUE_DEPTH_2};

// Turns the offered texts into the numbers written to wQueueDepth. No text maps to 0, which leaves
// 0 free to mean that the text was not found.
Common::map<Common::string, unsigned short> queueDepthTable()
{
    Common::map<Common::string, unsigned short> table;
    table[ATTR_VALUE_QUEUE_DEPTH_2] = 2;
    table[ATTR_VALUE_QUEUE_DEPTH_4] = 4;
    table[ATTR_VALUE_QUEUE_DEPTH_8] = 8;
    table[ATTR_VALUE_QUEUE_DEPTH_16] = 16;
    table[ATTR_VALUE_QUEUE_DEPTH_32] = 32;
    table[ATTR_VALUE_QUEUE_DEPTH_AUTOMATIC] = kAutomaticQueueDepth;
    return table;
}

// The switch's class: on, then off, current on "on" only where the device's attribute reads so.
Core::CapabilityPtr switchArgument(const Core::Device &device, const Switch &row)
{
    const bool on = device.HasAttributeValue(row.name, row.on);
    Core::CapabilityPtr argument = closedTextArgument(row.name);
    Core::CapabilityPublisher::PublishCapability(argument.get(), argumentValue(row.on, row.onIsDefault, on));
    Core::CapabilityPublisher::PublishCapability(argument.get(), argumentValue(row.off, !row.onIsDefault, !on));
    return argument;
}

Core::CapabilityPtr queueDepthArgument(const Core::Device &device)
{
    Core::CapabilityPtr argument = closedTextArgument(ATTR_NAME_QUEUE_DEPTH);
    for (const char *depth : queueDepths)
        Core::CapabilityPublisher::PublishCapability(
            argument.get(),
            argumentValue(depth, depth == queueDepths[0], device.HasAttributeValue(ATTR_NAME_QUEUE_DEPTH, depth)));
    return argument;
}

// The delay as the device reads it (current) and the default, one instance where they agree.
Core::CapabilityPtr mnpDelayArgument(const Core::Device &device)
{
    // The range is open, with bounds of 0 and 1440 published beside it, so the instances below
    // show the current and default values rather than the whole choice.
    Core::CapabilityPtr argument = argumentClass(ATTR_NAME_MNP_DELAY, ATTR_VALUE_INSTANCE_TYPE_TIME,
                                                 ATTR_VALUE_CARDINALITY_SINGLE, ATTR_VALUE_INSTANCE_RANGE_OPEN);
    Core::AttributePublisher::PublishAttribute(
        argument.get(), Core::Attribute(ATTR_NAME_MAXIMUM_VALUE, Common::toString(kMaxMNPDelay)));
    Core::AttributePublisher::PublishAttribute(argument.get(), Core::Attribute(ATTR_NAME_MINIMUM_VALUE, "0"));
    const Common::string current = device.GetAttribute(ATTR_NAME_MNP_DELAY);
    // A device reading "60" gets one instance that is both default and current; one reading "90"
    // gets "90" as current and then "60" as default.
    if (current == kDefaultMNPDelay) {
        Core::CapabilityPublisher::PublishCapability(argument.get(), argumentValue(kDefaultMNPDelay, true, true));
        return argument;
    }
    Core::CapabilityPublisher::PublishCapability(argument.get(), argumentValue(current, false, true));
    Core::CapabilityPublisher::PublishCapability(argument.get(), argumentValue(kDefaultMNPDelay, true));
    return argument;
}

} // namespace

WriteManageAdvancedControllerParameters::WriteManageAdvancedControllerParameters() : Core::DeviceOperation(7)
{
}

Common::string WriteManageAdvancedControllerParameters::GetName()
{
    return OPERATION_WRITE_MANAGE_ADVANCED_CONTROLLER_PARAMETERS;
}

int WriteManageAdvancedControllerParameters::GetKind()
{
    return KIND_WRITE;
}

// Starts from an empty capability and adds an argument where the device shows it can take it,
// mostly by having the attribute at all.
Core::CapabilityPtr WriteManageAdvancedControllerParameters::GetCapability(Core::DevicePtr device)
{
    Core::CapabilityPtr root(new Core::Capability());
    const auto offer = [&](const Core::CapabilityPtr &argument) { PublishCapability(root.get(), argument); };
    if (device->HasAttribute(ATTR_NAME_DEGRADED_PERFORMANCE_OPTIMIZATION))
        offer(switchArgument(*device, degradedOptimization));
    // Offered without asking for the attribute; on a device that lacks it, off is marked as
    // current while on remains the default.
    offer(switchArgument(*device, elevatorSort));
    if (device->HasAttribute(ATTR_NAME_INCONSISTENCY_REPAIR_POLICY))
        offer(switchArgument(*device, inconsistencyRepair));
    if (device->HasAttribute(ATTR_NAME_QUEUE_DEPTH))
        offer(queueDepthArgument(*device));
    if (device->HasAttribute(ATTR_NAME_MNP_DELAY))
        offer(mnpDelayArgument(*device));
    // Under this mask the two switches below are withheld, whatever the firmware supports.
    if (IsCapabilityMaskKorr())
        return root;
    // These last two depend on private attributes that state firmware support, not on the presence
    // of the switch's own attribute.
    if (device->HasPrivateAttributeValue(ATTR_NAME_FIRMWARE_SUPPORTS_CONFIGURING_RAID1_WRITE_BUFFERING,
                                         ATTR_VALUE_FIRMWARE_SUPPORTS_CONFIGURING_RAID1_WRITE_BUFFERING_TRUE))
        offer(switchArgument(*device, raid1WriteBuffering));
    if (device->HasPrivateAttributeValue(ATTR_NAME_FIRMWARE_SUPPORTS_INCONSISTENCY_EVENT_NOTIFICATION_CONTROL,
                                         ATTR_VALUE_FIRMWARE_SUPPORTS_INCONSISTENCY_EVENT_NOTIFICATION_CONTROL_TRUE))
        offer(switchArgument(*device, inconsistencyEvent));
    return root;
}

// Both device kinds convert to BMICDevice and share the lower-case visit, so a change there
// affects both.
Core::OperationReturn WriteManageAdvancedControllerParameters::Visit(Schema::StorageSystem &storageSystem)
{
    return visit(storageSystem);
}

Core::OperationReturn WriteManageAdvancedControllerParameters::Visit(Schema::ArrayController &controller)
{
    return visit(controller);
}

Core::OperationReturn WriteManageAdvancedControllerParameters::visit(BMICDevice &device)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    editControllerParameters(device, result,
                             [this](_CONTROLLER_PARAMETERS &parameters) { return editParameters(parameters); });
    // The delay goes last and is skipped once the edit has failed. If the delay itself fails,
    // nothing here takes the earlier edit back.
    if (result.IsSuccess() && HasArgument(ATTR_NAME_MNP_DELAY))
        setMNPDelay(device, result);
    return result;
}

// Touches only the fields whose arguments were given and leaves the rest of the block as it was
// passed in. Returns true once any of these arguments is present, even if its value equals the one
// already set; the MNP delay does not count, as it is not part of this block.
bool WriteManageAdvancedControllerParameters::editParameters(_CONTROLLER_PARAMETERS &parameters) const
{
    bool changed = false;
    const auto setFlag = [&](const Switch &row) {
        if (!HasArgument(row.name))
            return;
        changed = true;
        // Any text other than the row's on text clears the bit. Only that bit moves: with flags
        // 0x48, turning RAID 1 write buffering off gives 0x48 & ~0x40 = 0x08, so degraded
        // optimization stays set.
        if (GetArgument(row.name) == row.on)
            parameters.bControllerConfigurationFlags |= row.bit;
        else
            parameters.bControllerConfigurationFlags &= static_cast<uint8_t>(~row.bit);
    };
    for (const Switch *row : flagSwitches)
        setFlag(*row);
    if (HasArgument(ATTR_NAME_ELEVATOR_SORT)) {
        changed = true;
        // The field is inverted: 0 means enabled, and any text but the enabled one writes 1.
        parameters.bElevatorState = GetArgument(ATTR_NAME_ELEVATOR_SORT) == ATTR_VALUE_ELEVATOR_SORT_ENABLED ? 0 : 1;
    }
    setFlag(inconsistencyRepair);
    if (HasArgument(ATTR_NAME_QUEUE_DEPTH)) {
        changed = true;
        Common::map<Common::string, unsigned short> table = queueDepthTable();
        const unsigned short depth = table[GetArgument(ATTR_NAME_QUEUE_DEPTH)];
        // Text "16" is written as 16; a text missing from the table yields 0 and is written as
        // 0xFFFF, so a depth of 0 is never stored.
        parameters.wQueueDepth = depth == 0 ? kAutomaticQueueDepth : depth;
    }
    return changed;
}

void WriteManageAdvancedControllerParameters::setMNPDelay(BMICDevice &device, Core::OperationReturn &result) const
{
    Common::copy_ptr<_MNP_DELAY> delay;
    // Caps the request instead of refusing it: 90 is sent as 90, 2000 as 1440. The lower bound
    // needs no check because the value is unsigned.
    delay->wDelay = std::min(Common::toUInt16(GetArgument(ATTR_NAME_MNP_DELAY)), kMaxMNPDelay);
    SetControllerCommand<SetMNPDelayTrait> set(delay, 0, 0);
    runBmicCommand(set, &device, result);
}

} // namespace Operations
