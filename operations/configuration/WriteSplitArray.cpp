#include "operations/configuration/WriteSplitArray.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/SetArgumentStatus.h"
#include "operations/common/Vocabulary.h"
#include "operations/configuration/ConfigurationTree.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/configuration/EveryLogicalDriveSeen.h"
#include "operations/configuration/LogicalDriveCreationVocabulary.h"
#include "operations/configuration/MirrorArrayChecks.h"
#include "operations/configuration/MirrorLayout.h"
#include "operations/configuration/PlanCheck.h"
#include "operations/configuration/SplitJoinVocabulary.h"
#include "operations/configuration/UnreadInOffer.h"
#include "operations/configuration/Vocabulary.h"
#include "operations/settings/DeviceVocabulary.h"

#include "commands/CommandRunners.h"
#include "commands/FieldMaps.h"
#include "commands/LogicalDriveCommand.h"
#include "commands/LogicalDriveMap.h"
#include "commands/PhysicalDriveMap.h"
#include "commands/ReadCommandTraits.h"
#include "commands/WriteCommandTraits.h"
#include "core/AttributePublisher.h"
#include "core/Filter.h"
#include "core/Vocabulary.h"
#include "foundation/NumberText.h"
#include "schema/Array.h"
#include "schema/FindController.h"
#include "schema/LogicalDrive.h"
#include "schema/Vocabulary.h"

#include <optional>
#include <vector>

namespace Operations {
namespace {

constexpr uint16_t kTwoWay = 2;
constexpr uint16_t kThreeWay = 6;
constexpr uint16_t kNoFaultTolerance = 0;
constexpr uint8_t kSplit = 1;
constexpr uint8_t kHidden = 0x02;

// Room for one new logical drive per logical drive of the array; an array without any is not
// saved, which is told rather than the count.
const char *roomReason(const Core::DevicePtr &array, const Core::DevicePtr &controller)
{
    const int most = MaxLogicalDrives(controller);
    const int count = controller.get() != nullptr && controller->HasAttribute(ATTR_NAME_LOGICAL_DRIVE_COUNT)
                          ? Common::toInt32(controller->GetAttribute(ATTR_NAME_LOGICAL_DRIVE_COUNT))
                          : most + 1;
    const auto drives = static_cast<int>(DevicesOfTypeBelow(array, ATTR_VALUE_TYPE_LOGICAL_DRIVE).size());
    if (drives == 0)
        return ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_NOT_SAVED;
    return count + drives > most ? ATTR_VALUE_UNAVAILABLE_REASON_MAX_LOGICAL_DRIVE_COUNT_REACHED : nullptr;
}

// Every logical drive OK and mirrored, all one way or all the other.
const char *levelReason(const Core::DevicePtr &array)
{
    bool twoWay = false;
    bool threeWay = false;
    for (const Core::DevicePtr &drive : DevicesOfTypeBelow(array, ATTR_VALUE_TYPE_LOGICAL_DRIVE)) {
        if (!drive->HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK))
            return ATTR_VALUE_UNAVAILABLE_REASON_LOGICAL_DRIVE_STATUS_NOT_OK;
        if (!drive->HasAttribute(ATTR_NAME_RAID))
            continue;
        twoWay = twoWay || IsTwoWayMirror(drive);
        threeWay = threeWay || IsThreeWayMirror(drive);
        if (!IsTwoWayMirror(drive) && !IsThreeWayMirror(drive))
            return ATTR_VALUE_UNAVAILABLE_REASON_LOGICAL_DRIVE_NOT_RAID_1_OR_RAID_10;
        if (twoWay && threeWay)
            return ATTR_VALUE_UNAVAILABLE_REASON_MIXED_RAID_LEVELS;
    }
    return nullptr;
}

class WriteSplitArrayFilter : public Core::Filter {
public:
    explicit WriteSplitArrayFilter(WriteSplitArray *operation) : operation_(operation) {}

    Core::FilterReturn Evaluate(Core::DevicePtr device) override
    {
        const Core::FilterReturn basics = EvaluateMirrorArrayBasics(device);
        if (!basics.IsAvailable())
            return basics;
        for (const char *reason : {roomReason(device, Schema::FindController(device)), levelReason(device)}) {
            if (reason != nullptr)
                return Core::FilterReturn(reason);
        }
        return UnreadInOffer::AnswerOf(*operation_->GetCapability(device));
    }

private:
    WriteSplitArray *operation_;
};

std::vector<Common::string> chosenIds(const Core::DeviceOperation &operation)
{
    std::vector<Common::string> ids;
    for (auto argument = operation.BeginArguments(); argument != operation.EndArguments(); ++argument) {
        if (argument->first == Core::DeviceOperation::ACTION_ABSOLUTE && argument->second.first == ATTR_NAME_UNIQUE_ID)
            ids.push_back(argument->second.second.toString());
    }
    return ids;
}

// The chosen drives' map; every id that names no drive with a device number marks the result,
// and the walk goes on to the end.
PhysicalDriveMap chosenDrives(BMICDevice &facet, const Core::DevicePtr &controller,
                              const std::vector<Common::string> &ids, Core::OperationReturn &result)
{
    PhysicalDriveMap chosen(facet);
    for (const Common::string &id : ids) {
        const Core::DevicePtr drive = DeviceWithUniqueId(controller, id);
        if (drive.get() == nullptr || !drive->HasAttribute(ATTR_NAME_DEVICE_NUMBER)) {
            SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_UNIQUE_ID, result);
            continue;
        }
        chosen.SetBit(Common::toUInt16(drive->GetAttribute(ATTR_NAME_DEVICE_NUMBER)), true);
    }
    return chosen;
}

// The new number of each of the array's logical drives, lowest free first, or nothing when the
// controller's numbers run out before every drive has one.
std::optional<std::vector<std::pair<uint16_t, uint16_t>>> newNumbers(Schema::Array &array,
                                                                     const Core::DevicePtr &controller)
{
    LogicalDriveMap used(array);
    for (const Core::DevicePtr &device : DevicesOfTypeBelow(controller, ATTR_VALUE_TYPE_LOGICAL_DRIVE)) {
        if (const auto *drive = dynamic_cast<const Schema::LogicalDrive *>(device.get()))
            used.SetBit(drive->GetDriveNumber(), true);
    }
    std::vector<std::pair<uint16_t, uint16_t>> numbers;
    LogicalDriveMap &drives = array.GetLogicalDrives();
    uint32_t free = 0;
    for (uint32_t number = 0; number < drives.BitCount(); ++number) {
        if (!drives.IsSet(number))
            continue;
        while (free < used.BitCount() && used.IsSet(free))
            ++free;
        if (free >= used.BitCount())
            return std::nullopt;
        used.SetBit(free, true);
        numbers.emplace_back(static_cast<uint16_t>(number), static_cast<uint16_t>(free));
    }
    return numbers;
}

// What the filter withholds and the controller would refuse: no split support, or a logical drive
// that is not mirrored. Checked before anything is sent, so a refusal leaves the array as it was.
std::optional<Common::string> withheld(const Core::DevicePtr &array)
{
    const Core::FilterReturn basics = EvaluateMirrorArrayBasics(array);
    if (!basics.IsAvailable())
        return basics.GetAttribute(ATTR_NAME_UNAVAILABLE_REASON);
    if (const char *reason = levelReason(array))
        return Common::string(reason);
    return std::nullopt;
}

Core::OperationReturn failure(const char *reason)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_FAILURE)};
    Core::AttributePublisher::PublishAttribute(result, Core::Attribute(ATTR_NAME_OPERATION_FAILURE_REASON, reason));
    return result;
}

// One logical drive's split: its configuration as sensed, keeping the chosen drives one mirror
// level lower, and naming the new drive, its signature and whether it is hidden.
void splitLogicalDrive(Schema::Array &array, uint16_t number, uint16_t newNumber, const PhysicalDriveMap &chosen,
                       bool hide, Core::OperationReturn &result)
{
    SenseLogicalDriveCommand<SenseLogicalDriveConfigurationTrait> sense(number, 0, 0);
    if (!runBmicCommand(sense, &array, result) || !result.IsSuccess())
        return;
    Common::copy_ptr<_LOGICAL_DRIVE_CONFIG> configuration = sense.payload();
    _LOGICAL_DRIVE_CONFIG &config = *configuration;
    config.wOtherVolumeDriveNumber = newNumber;
    if (hide)
        config.bBIOSDisableFlag = static_cast<uint8_t>(config.bBIOSDisableFlag | kHidden);
    config.wFaultToleranceMode = config.wFaultToleranceMode == kThreeWay ? kTwoWay : kNoFaultTolerance;
    config.wAssignedDrives = static_cast<uint16_t>(chosen.Count());
    DriveAssignmentMap(array, chosen).Store(configuration);
    SpareAssignmentMap(array, PhysicalDriveMap(array)).Store(configuration);
    config.bBreakUpFlags = kSplit;
    uint32_t signature = 0;
    Schema::LogicalDrive::MakeSignature(signature);
    config.dwOtherVolumeSignature = signature;
    SetLogicalDriveCommand<JoinSplitLogicalDriveTrait> split(number, configuration, 0, 0);
    runBmicCommand(split, &array, result);
}

} // namespace

WriteSplitArray::WriteSplitArray() : Core::DeviceOperation(7)
{
}

Core::OperationReturn WriteSplitArray::Visit(Schema::Array &array)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    const Core::DevicePtr self = array.GetSharedThis();
    const Core::DevicePtr controller = Schema::FindController(self);
    if (const std::optional<Common::string> reason = withheld(self)) {
        Core::OperationReturn refused{Common::string(ATTR_VALUE_STATUS_FAILURE)};
        Core::AttributePublisher::PublishAttribute(refused, Core::Attribute(ATTR_NAME_UNAVAILABLE_REASON, *reason));
        return refused;
    }
    const std::vector<Common::string> ids = chosenIds(*this);
    // Without chosen drives every drive would leave, and the kept drive would hold none.
    if (ids.empty()) {
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_MISSING, ATTR_NAME_UNIQUE_ID, result);
        return result;
    }
    const PhysicalDriveMap chosen = chosenDrives(array, controller, ids, result);
    if (!result.IsSuccess())
        return result;
    if (!MirrorLayout::Read(self).Allows(ids)) {
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_UNIQUE_ID, result);
        return result;
    }
    // The new numbers are those no drive of the tree holds: a tree that lacks one would give its
    // number away.
    if (!EveryLogicalDriveSeen(self, result))
        return result;
    const auto numbers = newNumbers(array, controller);
    if (!numbers)
        return failure(ATTR_VALUE_OPERATION_FAILURE_REASON_VOLUME_COUNT_TOO_BIG);
    PlanCheck check(self);
    for (const Core::DevicePtr &drive : DevicesOfTypeBelow(self, ATTR_VALUE_TYPE_LOGICAL_DRIVE))
        check.Changes(drive);
    // Another host may have made a drive at a number the tree showed free: a half written there
    // would replace it.
    for (const auto &entry : *numbers)
        check.Gives(entry.second);
    if (!check.Around(self).Holds(array, result))
        return result;
    const bool hide = HasArgumentValue(ATTR_NAME_HIDE_BACKUP_VOLUME, ATTR_VALUE_HIDE_BACKUP_VOLUME_TRUE);
    for (const auto &[number, newNumber] : *numbers) {
        splitLogicalDrive(array, number, newNumber, chosen, hide, result);
        if (!result.IsSuccess())
            break;
    }
    return result;
}

Core::CapabilityPtr WriteSplitArray::GetCapability(Core::DevicePtr device)
{
    Core::CapabilityPtr capability = Core::DeviceOperation::GetCapability(device);
    // The pairs come from a read of each logical drive: one the controller refused leaves none
    // offered, named.
    const UnreadInOffer unread(device);
    const MirrorLayout layout = MirrorLayout::Read(device);
    if (unread.NameOn(*capability))
        return capability;
    if (!layout.matches) {
        Core::AttributePublisher::PublishAttribute(
            capability.get(), Core::Attribute(ATTR_NAME_UNAVAILABLE_REASON,
                                              ATTR_VALUE_UNAVAILABLE_REASON_MIRROR_DRIVE_PAIRS_DO_NOT_MATCH));
        return capability;
    }
    for (const MirrorLayout::Choice &choice : layout.choices) {
        Core::CapabilityPtr drives =
            argumentClass(ATTR_NAME_UNIQUE_ID, ATTR_VALUE_INSTANCE_TYPE_DEVICE,
                          choice.multiple ? ATTR_VALUE_CARDINALITY_MULTIPLE : ATTR_VALUE_CARDINALITY_SINGLE,
                          ATTR_VALUE_INSTANCE_RANGE_CLOSED);
        // A pair's first drive is the default; of a set, all but the last.
        const std::size_t defaults = choice.multiple ? choice.ids.size() - 1 : 1;
        for (std::size_t i = 0; i < choice.ids.size(); ++i)
            PublishCapability(drives.get(), argumentValue(Core::AttributeValue(choice.ids[i]), i < defaults));
        PublishCapability(capability.get(), drives);
    }
    Core::CapabilityPtr hide = argumentClass(ATTR_NAME_HIDE_BACKUP_VOLUME, ATTR_VALUE_INSTANCE_TYPE_DEVICE,
                                             ATTR_VALUE_CARDINALITY_SINGLE, ATTR_VALUE_INSTANCE_RANGE_CLOSED);
    PublishCapability(hide.get(), argumentValue(Core::AttributeValue(ATTR_VALUE_HIDE_BACKUP_VOLUME_FALSE), true));
    PublishCapability(hide.get(), argumentValue(Core::AttributeValue(ATTR_VALUE_HIDE_BACKUP_VOLUME_TRUE), false));
    PublishCapability(capability.get(), hide);
    return capability;
}

Common::string WriteSplitArray::GetName()
{
    return OPERATION_WRITE_SPLIT_ARRAY;
}

int WriteSplitArray::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteSplitArray::pFilterImpl() const
{
    return Core::FilterPtr(new WriteSplitArrayFilter(const_cast<WriteSplitArray *>(this)));
}

} // namespace Operations
