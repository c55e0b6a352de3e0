/*
 * Turns a device of the storage tree into a set of physical drives and edits their blink flags in
 * the controller's maintenance table. Each typed visit builds the drive map for its kind of device
 * and passes it to BlinkDrives, which holds the shared sequence: check the limits, work out flag
 * offset and duration, see that the flags fit, read the table, edit it and send the same buffer
 * back. The interval and the concatenate argument together decide whether the listed drives
 * replace those blinking, join them or stop.
 */
#include "operations/settings/WriteDeviceBlink.h"

#include "operations/settings/DeviceVocabulary.h"
#include "operations/settings/Vocabulary.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/SetArgumentStatus.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/configuration/ControllerLimitsRead.h"
#include "operations/configuration/EveryPhysicalDriveSeen.h"
#include "operations/configuration/NamedDrives.h"
#include "operations/discovery/FilterSASControllerFeatures.h"

#include "commands/CommandRunners.h"
#include "commands/ControllerCommand.h"
#include "commands/FieldMaps.h"
#include "commands/WriteCommandTraits.h"
#include "core/DeviceFinder.h"
#include "core/Filter.h"
#include "core/Vocabulary.h"
#include "foundation/NumberText.h"
#include "schema/Array.h"
#include "schema/ArrayController.h"
#include "schema/DriveCage.h"
#include "schema/FindController.h"
#include "schema/LogicalDrive.h"
#include "schema/PhysicalDrive.h"
#include "schema/StorageEnclosure.h"
#include "schema/StorageSystem.h"
#include "schema/Vocabulary.h"

#include <optional>

namespace Operations {
namespace {

constexpr int kLongestInterval = 86400; // seconds
// Distance from a drive's number to its flag on a controller without the SAS features: drive 5
// then has flag 133, whereas with the features it has flag 5.
constexpr uint32_t kNoSASFeaturesOffset = 128;
// The one bit editFlags changes in a listed drive's flag; the other bits stay as the edit finds
// them.
constexpr unsigned char kBlinkBit = 0x01;

class WriteDeviceBlinkFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override
    {
        if (device->HasAttributeValue(ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_REMOTE))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
        return Core::FilterReturn();
    }
};

// The list holds plain devices, which is why callers cast each entry to the type they asked for
// and skip those that do not match.
Core::DeviceList devicesBelow(Core::Device &device, const char *type)
{
    Core::DeviceList found;
    Core::DeviceFinder finder(device.GetSharedThis());
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, type));
    finder.FindAll(found, Core::DeviceFinder::SCOPE_DESCENDANTS);
    return found;
}

// Every physical drive below a controller or storage system, and drive 0 in every case.
PhysicalDriveMap drivesBelow(Core::Device &device, BMICDevice &facet)
{
    PhysicalDriveMap drives(facet);
    for (const Core::DevicePtr &found : devicesBelow(device, ATTR_VALUE_TYPE_PHYSICAL_DRIVE)) {
        if (auto *drive = dynamic_cast<Schema::PhysicalDrive *>(found.get()))
            drives.SetBit(drive->GetDeviceNumber(), true);
    }
    drives.SetBit(0, true);
    return drives;
}

// A blink interval in seconds: none outside 0 to 86400. Without the argument the drives blink
// for the shortest time the controller counts.
std::optional<int> intervalOf(const Core::DeviceOperation &operation)
{
    if (!operation.HasArgument(ATTR_NAME_BLINK_INTERVAL))
        return 0;
    const int interval = Common::toInt32(operation.GetArgument(ATTR_NAME_BLINK_INTERVAL));
    if (interval < 0 || interval > kLongestInterval)
        return std::nullopt;
    return interval;
}

// Whether the table holds a flag for every listed drive.
bool fitsTheTable(const PhysicalDriveMap &drives, uint32_t offset, const MaintenanceFlags &flags)
{
    for (uint32_t n = 0; n < drives.BitCount(); ++n) {
        // A drive's flag index is its number plus the offset, and it must stay below the flag
        // count. With offset 128 and 256 flags, drive 127 fits at index 255 and drive 128 does
        // not.
        if (drives.IsSet(n) && n + offset >= flags.BitCount())
            return false;
    }
    return true;
}

// Handles three cases. Replacing clears the flags, restarts the timer and sets the listed drives;
// adding does the same without the clearing; stopping takes the blink bit from the listed drives
// and leaves the timer alone. The timer goes straight into the table, but the flag edits reach it
// only when the caller stores them.
void editFlags(_MAINTENANCE_OPERATION &table, MaintenanceFlags &flags, const PhysicalDriveMap &drives, uint32_t offset,
               uint32_t duration, bool concatenate)
{
    // Duration 1 is what interval 0 becomes in BlinkDrives (0 * 10 + 1), so this recognises
    // interval 0 combined with concatenation. A change to that formula has to be matched here.
    const bool stopListed = concatenate && duration == 1;
    // With the offset in use, stopping also zeroes flags 0 to 127, which lie below the flag of
    // drive 0. They are cleared whole, not just in the blink bit.
    if (stopListed && offset == kNoSASFeaturesOffset) {
        for (uint32_t at = 0; at < kNoSASFeaturesOffset; ++at)
            flags.Set(at, 0);
    }
    // The table has a single elapsed and duration pair for all drives. Adding drives therefore
    // restarts the time of those already blinking, while stopping some lets the rest run out their
    // time.
    if (!stopListed) {
        table.dwElapsed = 0;
        table.dwDuration = duration;
    }
    // Has to come before the loop below, or it would wipe the bits just set.
    if (!concatenate)
        flags.Clear();
    for (uint32_t n = 0; n < drives.BitCount(); ++n) {
        if (!drives.IsSet(n))
            continue;
        const unsigned char flag = flags[n + offset];
        // The cast complement is 0xFE, so stopping turns a flag of 0x03 into 0x02, and blinking
        // turns 0x02 into 0x03.
        flags.Set(n + offset, stopListed ? flag & static_cast<unsigned char>(~kBlinkBit) : flag | kBlinkBit);
    }
}

} // namespace

WriteDeviceBlink::WriteDeviceBlink() : Core::DeviceOperation(7)
{
}

Common::string WriteDeviceBlink::GetName()
{
    return OPERATION_WRITE_DEVICE_BLINK;
}

int WriteDeviceBlink::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteDeviceBlink::pFilterImpl() const
{
    return Core::FilterPtr(new WriteDeviceBlinkFilter());
}

Core::CapabilityPtr WriteDeviceBlink::GetCapability(Core::DevicePtr)
{
    Core::CapabilityPtr root(new Core::Capability());
    Core::CapabilityPtr interval = argumentClass(ATTR_NAME_BLINK_INTERVAL, ATTR_VALUE_INSTANCE_TYPE_TIME,
                                                 ATTR_VALUE_CARDINALITY_SINGLE, ATTR_VALUE_INSTANCE_RANGE_OPEN);
    PublishAttribute(interval.get(), Core::Attribute(ATTR_NAME_MAXIMUM_VALUE, Common::toString(kLongestInterval)));
    PublishAttribute(interval.get(), Core::Attribute(ATTR_NAME_MINIMUM_VALUE, "0"));
    // The advertised defaults, 0 here and FALSE below, must agree with what BlinkDrives does when
    // the arguments are absent: intervalOf answers 0 and concatenation is off.
    PublishCapability(interval.get(), argumentValue("0", true));
    PublishCapability(root.get(), interval);
    Core::CapabilityPtr concatenate = closedTextArgument(ATTR_NAME_CONCATENATE);
    PublishCapability(concatenate.get(), argumentValue(ATTR_VALUE_CONCATENATE_FALSE, true));
    PublishCapability(concatenate.get(), argumentValue(ATTR_VALUE_CONCATENATE_TRUE, false));
    PublishCapability(root.get(), concatenate);
    return root;
}

// Every drive below blinks only when the tree holds every drive the controller counts: a failed
// read that decides which drives it has (the controller's own, its limits, a drive visit, a box
// read) would leave the ones it did not place dark.
Core::OperationReturn WriteDeviceBlink::Visit(Schema::ArrayController &controller)
{
    Core::OperationReturn result;
    if (!EveryPhysicalDriveSeen(controller.GetSharedThis(), result))
        return result;
    return BlinkDrives(Schema::FindController(controller.GetSharedThis()), controller,
                       drivesBelow(controller, controller));
}

Core::OperationReturn WriteDeviceBlink::Visit(Schema::StorageSystem &system)
{
    Core::OperationReturn result;
    if (!EveryPhysicalDriveSeen(system.GetSharedThis(), result))
        return result;
    return BlinkDrives(Schema::FindController(system.GetSharedThis()), system, drivesBelow(system, system));
}

Core::OperationReturn WriteDeviceBlink::Visit(Schema::Array &array)
{
    PhysicalDriveMap drives = array.GetDataDrives();
    drives |= array.GetSpareDrives();
    return BlinkDrives(Schema::FindController(array.GetSharedThis()), array, drives);
}

Core::OperationReturn WriteDeviceBlink::Visit(Schema::DriveCage &cage)
{
    return BlinkDrives(Schema::FindController(cage.GetSharedThis()), cage, cage.GetDriveMap());
}

Core::OperationReturn WriteDeviceBlink::Visit(Schema::LogicalDrive &drive)
{
    PhysicalDriveMap drives(drive);
    Core::DeviceFinder finder(drive.GetParent());
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY));
    if (auto *array = dynamic_cast<Schema::Array *>(finder.FindFirst(Core::DeviceFinder::SCOPE_ANCESTORS).get())) {
        drives = array->GetDataDrives();
        // Despite the name, this holds for any RAID value other than RAID 0. A drive without the
        // attribute is treated like RAID 0 and leaves the spares out.
        const bool mirrored =
            drive.HasAttribute(ATTR_NAME_RAID) && !drive.HasAttributeValue(ATTR_NAME_RAID, ATTR_VALUE_RAID_0);
        if (mirrored)
            drives |= array->GetSpareDrives();
    }
    return BlinkDrives(Schema::FindController(drive.GetSharedThis()), drive, drives);
}

Core::OperationReturn WriteDeviceBlink::Visit(Schema::PhysicalDrive &drive)
{
    PhysicalDriveMap drives(drive);
    drives.SetBit(drive.GetDeviceNumber(), true);
    return BlinkDrives(Schema::FindController(drive.GetSharedThis()), drive, drives);
}

Core::OperationReturn WriteDeviceBlink::Visit(Schema::StorageEnclosure &enclosure)
{
    PhysicalDriveMap drives(enclosure);
    // Takes the drives from the cages' own maps instead of searching for drive devices as
    // drivesBelow does. Because the maps are merged, a drive listed by two cages counts once.
    for (const Core::DevicePtr &found : devicesBelow(enclosure, ATTR_VALUE_TYPE_DRIVE_CAGE)) {
        if (auto *cage = dynamic_cast<Schema::DriveCage *>(found.get()))
            drives |= cage->GetDriveMap();
    }
    return BlinkDrives(Schema::FindController(enclosure.GetSharedThis()), enclosure, drives);
}

// The facet is the device the commands run on and the flags are laid out for; the controller
// serves the limit and feature checks. The checks precede the first maintenance command, so a
// refused interval or drive leaves the table as it was.
Core::OperationReturn WriteDeviceBlink::BlinkDrives(const Core::DevicePtr &controller, BMICDevice &facet,
                                                    const PhysicalDriveMap &drives)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    // The table is laid out for the controller's drive limits.
    if (!ControllerLimitsRead(controller, result))
        return result;
    // A missing controller counts as one without the SAS features, which selects the offset of
    // 128.
    const bool sasFeatures =
        controller.get() != nullptr && FilterSASControllerFeatures().Evaluate(controller).IsAvailable();
    const uint32_t offset = sasFeatures ? 0 : kNoSASFeaturesOffset;
    const std::optional<int> interval = intervalOf(*this);
    if (!interval) {
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_BLINK_INTERVAL, result);
        return result;
    }
    // Interval 0 gives 1, 60 gives 601 and the longest, 86400, gives 864001, far inside 32 bits.
    // The added 1 keeps the duration from ever being zero.
    const uint32_t duration = static_cast<uint32_t>(*interval) * 10 + 1;
    const bool concatenate = HasArgumentValue(ATTR_NAME_CONCATENATE, ATTR_VALUE_CONCATENATE_TRUE);

    SenseControllerCommand<SenseMaintenanceTrait> sense(0, 0);
    // The table's size follows from the controller alone, so a drive it has no flag for is known
    // before anything is sent.
    if (!fitsTheTable(drives, offset, MaintenanceFlags(facet, sense.payload())))
        return failureWithReason(ATTR_VALUE_OPERATION_FAILURE_REASON_FEATURE_UNSUPPORTED);
    sense.setOption1(1); // the reply is not kept in the command cache
    sense.setOption2(1); // nor answered from it
    if (!runBmicCommand(sense, &facet, result) || !result.IsSuccess())
        return result;
    // Built anew from the reply, since the flags used for the size check were taken before the
    // buffer was filled.
    MaintenanceFlags flags(facet, sense.payload());
    editFlags(*sense.payload(), flags, drives, offset, duration, concatenate);
    // Without this the command would carry the new duration with the old flags.
    flags.Store(sense.payload());
    // Sends back the buffer that was read, so fields editFlags does not touch return as the
    // controller reported them.
    SetControllerCommand<SetMaintenanceTrait> set(sense.payload(), 0, 0);
    set.setOption2(1);
    runBmicCommand(set, &facet, result);
    return result;
}

} // namespace Operations
