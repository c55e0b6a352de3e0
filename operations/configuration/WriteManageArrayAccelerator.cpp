#include "operations/configuration/WriteManageArrayAccelerator.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/FilterControllerStatus.h"
#include "operations/common/FirstArrayController.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/SetArgumentStatus.h"
#include "operations/common/TreeSearches.h"
#include "operations/common/Vocabulary.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/configuration/EveryLogicalDriveSeen.h"
#include "operations/configuration/FilterConfiguredController.h"
#include "operations/configuration/PlanCheck.h"
#include "operations/configuration/UnreadInOffer.h"
#include "operations/configuration/Vocabulary.h"
#include "operations/discovery/switches/CapabilityMask.h"
#include "operations/settings/CacheVocabulary.h"

#include "commands/CommandRunners.h"
#include "commands/ControllerCommand.h"
#include "commands/FieldMaps.h"
#include "commands/ReadCommandTraits.h"
#include "commands/WriteCommandTraits.h"
#include "core/CapabilityClass.h"
#include "core/DeviceFinder.h"
#include "core/Filter.h"
#include "core/Vocabulary.h"
#include "schema/ArrayController.h"
#include "schema/FindController.h"
#include "schema/StorageSystem.h"
#include "schema/Vocabulary.h"

#include "foundation/NumberText.h"

namespace Operations {
namespace {

// The unnamed argument action that names a drive's state as off outright.
constexpr int kActionOff = 2;
constexpr uint8_t kNoBatteryWriteCache = 0x02; // of bCacheConfigurationFlags
constexpr uint8_t kWaitForCacheRoom = 0x04;

// The actions that name a logical drive's accelerator: absolute on and off, relative on and off.
bool isDriveAction(int action)
{
    return action == Core::DeviceOperation::ACTION_ABSOLUTE || action == kActionOff ||
           action == Core::DeviceOperation::ACTION_ADD || action == Core::DeviceOperation::ACTION_REMOVE;
}

class WriteManageArrayAcceleratorFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override
    {
        const Core::DevicePtr controlling = Schema::FindController(device);
        const Core::Device *controller =
            controlling.get() == nullptr ? nullptr : firstArrayControllerAtOrBelow(*controlling);
        if (controller == nullptr)
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_NOT_YET_DISCOVERED);
        if (!controller->HasAttributeValue(ATTR_NAME_CACHE_BOARD_PRESENT, ATTR_VALUE_CACHE_BOARD_PRESENT_TRUE))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_CACHE_BOARD_NOT_PRESENT);
        if (controller->HasAttributeValue(ATTR_NAME_CACHE_STATE,
                                          ATTR_VALUE_CACHE_STATE_DISABLED_BATTERY_WAS_HOT_REMOVED))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_BATTERY_WAS_HOT_REMOVED);
        if (device->HasAttributeValue(ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_REMOTE))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
        const Core::FilterReturn status = FilterControllerStatus().Evaluate(device);
        if (!status.IsAvailable())
            return status;
        return FilterConfiguredController().Evaluate(device);
    }
};

bool isAccelerated(const Core::Device &drive)
{
    return drive.HasAttributeValue(ATTR_NAME_ARRAY_ACCELERATOR, ATTR_VALUE_ARRAY_ACCELERATOR_ENABLED);
}

Core::CapabilityPtr logicalDriveArgument(const Core::DevicePtr &device)
{
    Core::CapabilityPtr argument(new CapabilityClass(
        Core::AttributeValue(ATTR_NAME_UNIQUE_ID), Core::AttributeValue(ATTR_VALUE_INSTANCE_TYPE_DEVICE),
        Core::AttributeValue(ATTR_VALUE_CARDINALITY_MULTIPLE), Core::AttributeValue(ATTR_VALUE_ACTION_BOTH),
        Core::AttributeValue(ATTR_VALUE_INSTANCE_RANGE_CLOSED)));
    for (const Core::DevicePtr &drive : logicalDrivesBelow(device)) {
        if (!drive->HasAttribute(ATTR_NAME_ARRAY_ACCELERATOR))
            continue;
        const bool on = isAccelerated(*drive);
        Core::CapabilityPublisher::PublishCapability(argument.get(),
                                                     argumentValue(drive->GetAttribute(ATTR_NAME_UNIQUE_ID), on, on));
    }
    return argument;
}

// Two values, the first of them current where the device's attribute holds it, else the second.
Core::CapabilityPtr pairArgument(const Core::Device &device, const char *name, const char *first, bool firstIsDefault,
                                 const char *second)
{
    const bool firstCurrent = device.HasAttributeValue(name, first);
    Core::CapabilityPtr argument = closedTextArgument(name);
    Core::CapabilityPublisher::PublishCapability(argument.get(), argumentValue(first, firstIsDefault, firstCurrent));
    Core::CapabilityPublisher::PublishCapability(argument.get(), argumentValue(second, !firstIsDefault, !firstCurrent));
    return argument;
}

bool supportsNoBatteryWriteCache(const Core::Device &device)
{
    return device.HasPrivateAttributeValue(ATTR_NAME_FIRMWARE_SUPPORTS_NOBATTERY_WRITE_CACHE,
                                           ATTR_VALUE_FIRMWARE_SUPPORTS_NOBATTERY_WRITE_CACHE_TRUE);
}

// Sets or clears the bit for the two texts of a switch; any other text leaves it.
void switchFlag(uint8_t &flags, uint8_t bit, const Common::string &value, const char *on, const char *off)
{
    if (value == on)
        flags |= bit;
    else if (value == off)
        flags &= static_cast<uint8_t>(~bit);
}

// Whether the write cache may hold data: a battery that works, or the no-battery write cache on,
// as discovery last read the controller. Discovery reports a working battery as the battery's own
// OK text; the general OK text counts as well, so that a good battery never costs the write cache.
bool writeCacheIsSafe(const Core::Device &controller)
{
    const bool noBattery =
        supportsNoBatteryWriteCache(controller) &&
        controller.HasAttributeValue(ATTR_NAME_NO_BATTERY_WRITE_CACHE, ATTR_VALUE_NO_BATTERY_WRITE_CACHE_ENABLED);
    const bool batteryOk = controller.HasAttributeValue(ATTR_NAME_BATTERY_STATUS, ATTR_VALUE_BATTERY_STATUS_OK) ||
                           controller.HasAttributeValue(ATTR_NAME_BATTERY_STATUS, ATTR_VALUE_STATUS_OK);
    const bool battery = controller.HasAttribute(ATTR_NAME_BATTERY_PACK_COUNT) &&
                         controller.GetAttribute(ATTR_NAME_BATTERY_PACK_COUNT) != "0" && batteryOk;
    return noBattery || battery;
}

// Each logical drive named is the one the tree shows: another host's drive made at its number
// since the tree was read gets no cache setting.
bool namedDrivesHeld(const Core::DeviceOperation &operation, const Core::DevicePtr &device, BMICDevice &facet,
                     Core::OperationReturn &result)
{
    PlanCheck check(device);
    for (auto it = operation.BeginArguments(); it != operation.EndArguments(); ++it) {
        if (!isDriveAction(it->first) || it->second.first != ATTR_NAME_UNIQUE_ID)
            continue;
        Core::DeviceFinder finder(device);
        finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_LOGICAL_DRIVE));
        finder.AddAttribute(it->second);
        check.Changes(finder.FindFirst(Core::DeviceFinder::SCOPE_DESCENDANTS));
    }
    return check.Holds(facet, result);
}

} // namespace

bool findLogicalDriveNumber(const Core::DevicePtr &device, const Core::Attribute &criterion, unsigned short &number)
{
    Core::DeviceFinder finder(device);
    finder.AddAttribute(criterion);
    const Core::DevicePtr found = finder.FindFirst(Core::DeviceFinder::SCOPE_DESCENDANTS);
    if (found.get() == nullptr || !found->HasAttribute(ATTR_NAME_DRIVE_NUMBER))
        return false;
    Common::parseUInt16(number, found->GetAttribute(ATTR_NAME_DRIVE_NUMBER));
    return true;
}

namespace {

// The drives an absolute argument answers for: those the offer lists. The offer is all the caller
// saw, so every other bit is the controller's to keep.
void clearOfferedLogicalDrives(const Core::DevicePtr &device, DriveMap &map)
{
    for (const Core::DevicePtr &drive : logicalDrivesBelow(device))
        if (drive->HasAttribute(ATTR_NAME_ARRAY_ACCELERATOR) && drive->HasAttribute(ATTR_NAME_DRIVE_NUMBER))
            map.SetBit(Common::toUInt16(drive->GetAttribute(ATTR_NAME_DRIVE_NUMBER)), false);
}

} // namespace

void markAcceleratedLogicalDrives(const Core::DevicePtr &device, const DriveMap &disabled, DriveMap &map)
{
    for (const Core::DevicePtr &drive : logicalDrivesBelow(device)) {
        if (!drive->HasAttribute(ATTR_NAME_DRIVE_NUMBER))
            continue;
        const unsigned short number = Common::toUInt16(drive->GetAttribute(ATTR_NAME_DRIVE_NUMBER));
        if (!disabled.IsSet(number))
            map.SetBit(number, true);
    }
}

WriteManageArrayAccelerator::WriteManageArrayAccelerator() : Core::DeviceOperation(7)
{
}

Common::string WriteManageArrayAccelerator::GetName()
{
    return OPERATION_WRITE_MANAGE_ARRAY_ACCELERATOR;
}

int WriteManageArrayAccelerator::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteManageArrayAccelerator::pFilterImpl() const
{
    return Core::FilterPtr(new WriteManageArrayAcceleratorFilter());
}

Core::CapabilityPtr WriteManageArrayAccelerator::GetCapability(Core::DevicePtr device)
{
    Core::CapabilityPtr root(new Core::Capability());
    UnreadInOffer(device).NameOn(*root);
    PublishCapability(root.get(), logicalDriveArgument(device));
    if (supportsNoBatteryWriteCache(*device))
        PublishCapability(root.get(), pairArgument(*device, ATTR_NAME_NO_BATTERY_WRITE_CACHE,
                                                   ATTR_VALUE_NO_BATTERY_WRITE_CACHE_ENABLED, false,
                                                   ATTR_VALUE_NO_BATTERY_WRITE_CACHE_DISABLED));
    if (IsCapabilityMaskKorr() || !device->HasAttribute(ATTR_NAME_WAIT_FOR_CACHE_ROOM))
        return root;
    PublishCapability(root.get(),
                      pairArgument(*device, ATTR_NAME_WAIT_FOR_CACHE_ROOM, ATTR_VALUE_WAIT_FOR_CACHE_ROOM_TRUE, false,
                                   ATTR_VALUE_WAIT_FOR_CACHE_ROOM_FALSE));
    return root;
}

Core::OperationReturn WriteManageArrayAccelerator::Visit(Schema::StorageSystem &storageSystem)
{
    return visit(storageSystem, storageSystem);
}

Core::OperationReturn WriteManageArrayAccelerator::Visit(Schema::ArrayController &controller)
{
    return visit(controller, controller);
}

const char *WriteManageArrayAccelerator::unresolvedDrive(const Core::DevicePtr &device) const
{
    for (auto it = BeginArguments(); it != EndArguments(); ++it) {
        if (!isDriveAction(it->first) || it->second.first != ATTR_NAME_UNIQUE_ID)
            continue;
        Core::DeviceFinder finder(device);
        finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_LOGICAL_DRIVE));
        finder.AddAttribute(it->second);
        const Core::DevicePtr drive = finder.FindFirst(Core::DeviceFinder::SCOPE_DESCENDANTS);
        if (drive.get() == nullptr || !drive->HasAttribute(ATTR_NAME_DRIVE_NUMBER))
            return ATTR_NAME_UNIQUE_ID;
    }
    return nullptr;
}

bool WriteManageArrayAccelerator::applyArguments(const Core::DevicePtr &device, const DriveMap &sensedDisabled,
                                                 DriveMap &enabled, uint8_t &flags) const
{
    bool namesDrives = false;
    bool offeredCleared = false;
    bool currentLoaded = false;
    for (auto it = BeginArguments(); it != EndArguments(); ++it) {
        const int action = it->first;
        const Common::string &name = it->second.first;
        const Common::string value = it->second.second.toString();
        if (action == ACTION_ABSOLUTE && name == ATTR_NAME_WAIT_FOR_CACHE_ROOM) {
            if (device->HasAttribute(ATTR_NAME_WAIT_FOR_CACHE_ROOM))
                switchFlag(flags, kWaitForCacheRoom, value, ATTR_VALUE_WAIT_FOR_CACHE_ROOM_TRUE,
                           ATTR_VALUE_WAIT_FOR_CACHE_ROOM_FALSE);
            continue;
        }
        if (action == ACTION_ABSOLUTE && name == ATTR_NAME_NO_BATTERY_WRITE_CACHE) {
            if (supportsNoBatteryWriteCache(*device))
                switchFlag(flags, kNoBatteryWriteCache, value, ATTR_VALUE_NO_BATTERY_WRITE_CACHE_ENABLED,
                           ATTR_VALUE_NO_BATTERY_WRITE_CACHE_DISABLED);
            continue;
        }
        if (name != ATTR_NAME_UNIQUE_ID || !isDriveAction(action))
            continue;
        const bool relative = action == ACTION_ADD || action == ACTION_REMOVE;
        namesDrives = true;
        if (!relative && !offeredCleared) {
            clearOfferedLogicalDrives(device, enabled);
            offeredCleared = true;
        }
        // The first relative change starts from the controller's own map, just sensed, once: the
        // tree shows a drive whose cache status could not be read as off, and starting from it
        // would turn that drive's cache off.
        if (relative && !currentLoaded) {
            markAcceleratedLogicalDrives(device, sensedDisabled, enabled);
            currentLoaded = true;
        }
        unsigned short number = 0;
        if (findLogicalDriveNumber(device, it->second, number))
            enabled.SetBit(number, action == ACTION_ABSOLUTE || action == ACTION_ADD);
    }
    return namesDrives;
}

Core::OperationReturn WriteManageArrayAccelerator::visit(Core::Device &device, BMICDevice &bmic)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    const Core::DevicePtr self = device.GetSharedThis();
    // A mistyped id would otherwise leave its drive, and with it perhaps every drive, without cache.
    if (const char *invalid = unresolvedDrive(self)) {
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_INVALID, invalid, result);
        return result;
    }
    SenseControllerCommand<SenseControllerCacheConfigStatusTrait> sense(0, 0);
    if (!runBmicCommand(sense, &bmic, result) || !result.IsSuccess())
        return result;
    Common::copy_ptr<_CACHE_CONFIG_STATUS> cache = sense.payload();
    const CacheDisabledMap sensedDisabled(bmic, cache);
    // The controller's own map, with a set disable flag read as every drive off: the disable flag
    // then goes only where no bit of the whole map is left on, for one that the tree lacks (another
    // host's drive) may hold its cache.
    CacheDisabledMap enabled(bmic);
    if (cache->bDisableFlag == 0) {
        enabled.LoadFrom(cache);
        enabled.Invert();
    }
    uint8_t flags = cache->bCacheConfigurationFlags;
    if (applyArguments(self, sensedDisabled, enabled, flags)) {
        // Absolute arguments answer for every drive offered: the offer must be what was read.
        if (!EveryLogicalDriveSeen(self, result) || !namedDrivesHeld(*this, self, bmic, result))
            return result;
        cache->bDisableFlag = enabled.Count() == 0 ? 1 : 0;
        enabled.Invert();
        enabled.Store(cache);
    }
    cache->bCacheConfigurationFlags = flags;
    const Core::Device *controller = firstArrayControllerAtOrBelow(device);
    if (!writeCacheIsSafe(controller == nullptr ? device : *controller) && cache->wWriteCacheSize > 0) {
        cache->wWriteCacheSize = 0;
        cache->wReadCacheSize = cache->wTotalMemorySize;
    }
    SetControllerCommand<SetControllerCacheConfigStatusTrait> set(cache, 0, 0);
    runBmicCommand(set, &bmic, result);
    return result;
}

} // namespace Operations
