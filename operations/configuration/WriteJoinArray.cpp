#include "operations/configuration/WriteJoinArray.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/common/BackgroundActivityPause.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/SetArgumentStatus.h"
#include "operations/common/Vocabulary.h"
#include "operations/configuration/AttributeNumber.h"
#include "operations/configuration/ConfigurationTree.h"
#include "operations/configuration/ConfigurationWrite.h"
#include "operations/configuration/EveryLogicalDriveSeen.h"
#include "operations/configuration/MirrorArrayChecks.h"
#include "operations/configuration/SplitJoinVocabulary.h"
#include "operations/configuration/UnreadInOffer.h"
#include "operations/configuration/Vocabulary.h"
#include "operations/configuration/PlanCheck.h"
#include "operations/settings/DeviceVocabulary.h"

#include "commands/CommandRunners.h"
#include "commands/ControllerCommand.h"
#include "commands/FieldMaps.h"
#include "commands/LogicalDriveCommand.h"
#include "commands/LogicalDriveMap.h"
#include "commands/PhysicalDriveMap.h"
#include "commands/ReadCommandTraits.h"
#include "commands/WriteCommandTraits.h"
#include "core/AttributePublisher.h"
#include "core/DeviceAttributeCompare.h"
#include "core/Filter.h"
#include "core/Vocabulary.h"
#include "foundation/NumberText.h"
#include "schema/Array.h"
#include "schema/FindController.h"
#include "schema/Vocabulary.h"

#include <algorithm>
#include <iterator>

namespace Operations {
namespace {

constexpr uint16_t kTwoWay = 2;
constexpr uint16_t kThreeWay = 6;
constexpr uint8_t kJoin = 2;
constexpr uint8_t kHidden = 0x02;
constexpr uint32_t kPause = 1;
constexpr uint32_t kResume = 0;

bool nWayMirroring(const Core::DevicePtr &controller)
{
    return controller.get() != nullptr &&
           controller->HasPrivateAttributeValue(ATTR_NAME_NWAY_MIRRORING_SUPPORTED,
                                                ATTR_VALUE_NWAY_MIRRORING_SUPPORTED_TRUE);
}

bool isRaid(const Core::DevicePtr &drive, const char *level)
{
    return drive->HasAttributeValue(ATTR_NAME_RAID, level);
}

// A mirrored half holds its blocks twice where n-way mirroring joins it to a striped half.
uint64_t joinedBlocks(const Core::DevicePtr &drive, bool nWay)
{
    const uint64_t blocks = Common::parseUInt64(drive->GetAttribute(ATTR_NAME_TOTAL_BLOCKS));
    return nWay && IsTwoWayMirror(drive) ? blocks / 2 : blocks;
}

// Two striped halves always fit; a mirrored half fits a striped one only with n-way mirroring,
// and two mirrored halves never do.
bool isJoinCompatible(bool nWay, const Core::DevicePtr &mine, const Core::DevicePtr &theirs)
{
    const bool mineStriped = isRaid(mine, ATTR_VALUE_RAID_0);
    const bool theirsStriped = isRaid(theirs, ATTR_VALUE_RAID_0);
    const bool fit = (mineStriped && theirsStriped) || (nWay && mineStriped && IsTwoWayMirror(theirs)) ||
                     (nWay && IsTwoWayMirror(mine) && theirsStriped);
    return fit && joinedBlocks(mine, nWay) == joinedBlocks(theirs, nWay);
}

bool signaturesCross(const Core::DevicePtr &a, const Core::DevicePtr &b)
{
    return a->GetAttribute(ATTR_NAME_SIGNATURE_OTHER) == b->GetAttribute(ATTR_NAME_SIGNATURE) &&
           b->GetAttribute(ATTR_NAME_SIGNATURE_OTHER) == a->GetAttribute(ATTR_NAME_SIGNATURE);
}

bool sameText(const Core::DevicePtr &a, const Core::DevicePtr &b, const char *name)
{
    return a->HasAttribute(name) && b->HasAttribute(name) && a->GetAttribute(name) == b->GetAttribute(name);
}

// Everything the description asks of a pair but its signatures and its levels: both in order,
// of one layout, and of one size once joined.
bool pairFits(bool nWay, const Core::DevicePtr &mine, const Core::DevicePtr &theirs)
{
    const bool ok = mine->HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK) &&
                    theirs->HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK);
    return ok && joinedBlocks(mine, nWay) == joinedBlocks(theirs, nWay) &&
           std::ranges::all_of(std::initializer_list<const char *>{ATTR_NAME_STRIPE_SIZE, ATTR_NAME_SECTORS,
                                                                   ATTR_NAME_ARRAY_ACCELERATOR, ATTR_NAME_DATA_OFFSET},
                               [&](const char *name) { return sameText(mine, theirs, name); });
}

bool pairJoins(bool nWay, const Core::DevicePtr &mine, const Core::DevicePtr &theirs)
{
    return signaturesCross(mine, theirs) && isJoinCompatible(nWay, mine, theirs) && pairFits(nWay, mine, theirs);
}

// The array's logical drives by rising data offset, read as 32 bits like the controller's own
// order; both halves of a split sit at the same offsets, so they pair up whatever the width.
Core::DeviceList byOffset(const Core::DevicePtr &array)
{
    Core::DeviceList drives = DevicesOfTypeBelow(array, ATTR_VALUE_TYPE_LOGICAL_DRIVE);
    Common::sort(drives.begin(), drives.end(), Core::DeviceAttributeCompare(ATTR_NAME_DATA_OFFSET, 0));
    return drives;
}

// The level a pair joins into: a three-way mirror where n-way mirroring takes a mirrored half,
// else a two-way one.
bool joinsThreeWay(bool nWay, const Core::DevicePtr &mine, const Core::DevicePtr &theirs)
{
    return nWay && (IsTwoWayMirror(mine) || IsTwoWayMirror(theirs));
}

uint32_t dataDriveCount(const Core::DevicePtr &array)
{
    auto *schemaArray = dynamic_cast<Schema::Array *>(array.get());
    return schemaArray != nullptr ? schemaArray->GetDataDrives().Count() : 0;
}

// Whether the drives of both halves make the level the pair joins into: a two-way mirror takes an
// even count, a three-way one a multiple of three. The controller refuses to rewrite a mirror of
// any other count, so a join that made one would leave every later change of its array half done.
bool unionCarriesLevel(bool threeWay, uint32_t driveCount)
{
    return driveCount != 0 && driveCount % (threeWay ? 3 : 2) == 0;
}

bool arraysJoin(bool nWay, const Core::DevicePtr &array, const Core::DevicePtr &candidate)
{
    const Core::DeviceList mine = byOffset(array);
    const Core::DeviceList theirs = byOffset(candidate);
    if (!sameText(array, candidate, ATTR_NAME_INTERFACE) || mine.empty() || mine.size() != theirs.size())
        return false;
    const uint32_t driveCount = dataDriveCount(array) + dataDriveCount(candidate);
    auto other = theirs.begin();
    for (auto own = mine.begin(); own != mine.end(); ++own, ++other) {
        if (!pairJoins(nWay, *own, *other) || !unionCarriesLevel(joinsThreeWay(nWay, *own, *other), driveCount))
            return false;
    }
    return true;
}

bool differentArrays(const Core::DevicePtr &array, const Core::DevicePtr &candidate)
{
    return array->HasAttribute(ATTR_NAME_ARRAY_NUMBER) && candidate->HasAttribute(ATTR_NAME_ARRAY_NUMBER) &&
           array->GetAttribute(ATTR_NAME_ARRAY_NUMBER) != candidate->GetAttribute(ATTR_NAME_ARRAY_NUMBER);
}

// The partners the description offers: another array whose logical drives all pair up. The join
// takes no other, so that what can refuse a pair refuses it before the first pair is joined.
bool partnerOffered(bool nWay, const Core::DevicePtr &array, const Core::DevicePtr &candidate)
{
    return differentArrays(array, candidate) && arraysJoin(nWay, array, candidate);
}

Core::CapabilityPtr deviceChoice(const char *name)
{
    return argumentClass(name, ATTR_VALUE_INSTANCE_TYPE_DEVICE, ATTR_VALUE_CARDINALITY_SINGLE,
                         ATTR_VALUE_INSTANCE_RANGE_CLOSED);
}

const char *levelReason(const Core::DevicePtr &array, bool nWay)
{
    for (const Core::DevicePtr &drive : DevicesOfTypeBelow(array, ATTR_VALUE_TYPE_LOGICAL_DRIVE)) {
        if (!drive->HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK))
            return ATTR_VALUE_UNAVAILABLE_REASON_LOGICAL_DRIVE_STATUS_NOT_OK;
        if (!isRaid(drive, ATTR_VALUE_RAID_0) && !(nWay && IsTwoWayMirror(drive)))
            return ATTR_VALUE_UNAVAILABLE_REASON_LOGICAL_DRIVE_NOT_RAID_0;
    }
    return nullptr;
}

class WriteJoinArrayFilter : public Core::Filter {
public:
    explicit WriteJoinArrayFilter(WriteJoinArray *operation) : operation_(operation) {}

    Core::FilterReturn Evaluate(Core::DevicePtr device) override
    {
        const Core::FilterReturn basics = EvaluateMirrorArrayBasics(device);
        if (!basics.IsAvailable())
            return basics;
        auto *array = dynamic_cast<Schema::Array *>(device.get());
        if (array == nullptr || array->GetLogicalDrives().Count() == 0)
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_NOT_SAVED);
        if (const char *reason = levelReason(device, nWayMirroring(Schema::FindController(device))))
            return Core::FilterReturn(reason);
        const Core::CapabilityPtr capability = operation_->GetCapability(device);
        if (capability->BeginChildren() == capability->EndChildren())
            return UnreadInOffer::LackIn(*capability, ATTR_VALUE_UNAVAILABLE_REASON_MATCHING_ARRAY_NOT_FOUND);
        return Core::FilterReturn();
    }

private:
    WriteJoinArray *operation_;
};

Core::OperationReturn failed(const char *reason)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_FAILED)};
    Core::AttributePublisher::PublishAttribute(result, Core::Attribute(ATTR_NAME_OPERATION_FAILURE_REASON, reason));
    return result;
}

uint16_t driveNumber(const Core::DevicePtr &drive)
{
    return Common::toUInt16(drive->GetAttribute(ATTR_NAME_DRIVE_NUMBER));
}

// Whether the controller's own configuration of the primary still names the pair as the tree
// showed it: the tree was checked whole before the first pair, but only the device knows whether
// a volume changed since it was read.
bool carriesSignatures(const _LOGICAL_DRIVE_CONFIG &config, const Core::DevicePtr &primary,
                       const Core::DevicePtr &other)
{
    return Common::toString(config.dwSignature) == primary->GetAttribute(ATTR_NAME_SIGNATURE) &&
           Common::toString(config.dwOtherVolumeSignature) == other->GetAttribute(ATTR_NAME_SIGNATURE);
}

// One pair: the primary's configuration over both arrays' drives, joined with the other drive,
// then, when asked, shown again. False, with nothing sent after the sense, when the controller's
// configuration no longer carries the pair's signatures; a failed command shows in the result.
bool joinPair(Schema::Array &array, const Core::DevicePtr &primary, const Core::DevicePtr &other,
              const PhysicalDriveMap &both, bool threeWay, bool expose, Core::OperationReturn &result)
{
    const uint16_t number = driveNumber(primary);
    SenseLogicalDriveCommand<SenseLogicalDriveConfigurationTrait> sense(number, 0, 0);
    if (!runBmicCommand(sense, &array, result) || !result.IsSuccess())
        return true;
    Common::copy_ptr<_LOGICAL_DRIVE_CONFIG> configuration = sense.payload();
    _LOGICAL_DRIVE_CONFIG &config = *configuration;
    if (!carriesSignatures(config, primary, other))
        return false;
    config.wOtherVolumeDriveNumber = driveNumber(other);
    const auto count = static_cast<uint16_t>(both.Count());
    config.wFaultToleranceMode = threeWay ? kThreeWay : kTwoWay;
    if (threeWay)
        config.wDrivesConsumedForFaultTolerance = static_cast<uint16_t>(count * 2 / 3);
    config.wAssignedDrives = count;
    DriveAssignmentMap(array, both).Store(configuration);
    config.bBreakUpFlags = kJoin;
    config.dwOtherVolumeSignature = 0;
    const uint64_t keeps = attributeNumber(*primary, ATTR_NAME_USEABLE_BLOCKS);
    if (!ConfigurationWrite::Send(array, ConfigurationWrite::Kind::JoinSplit, number, configuration, keeps, result))
        return true;
    if (!expose || (config.bBIOSDisableFlag & kHidden) == 0)
        return true;
    SenseLogicalDriveCommand<SenseLogicalDriveConfigurationTrait> again(number, 0, 0);
    if (!runBmicCommand(again, &array, result) || !result.IsSuccess())
        return true;
    config.bBIOSDisableFlag = static_cast<uint8_t>(config.bBIOSDisableFlag & ~kHidden);
    ConfigurationWrite::Send(array, ConfigurationWrite::Kind::Change, number, configuration, keeps, result);
    return true;
}

} // namespace

WriteJoinArray::WriteJoinArray() : Core::DeviceOperation(7)
{
}

Core::OperationReturn WriteJoinArray::Visit(Schema::Array &array)
{
    const Core::DevicePtr controller = Schema::FindController(array.GetSharedThis());
    const bool expose = HasArgumentValue(ATTR_NAME_EXPOSE_JOIN_VOLUME, ATTR_VALUE_EXPOSE_JOIN_VOLUME_TRUE);
    auto *facet = dynamic_cast<BMICDevice *>(controller.get());
    // The pairs are the halves' drives by offset: a drive the tree lacks on either side would pair
    // the others wrongly. Asked before the pause, so that nothing is sent.
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    if (!EveryLogicalDriveSeen(controller, result))
        return result;
    if (!expose || facet == nullptr)
        return Join(array, controller, expose);
    // Resumed on every path that sent the pause, also after a refused one: a failing command status
    // does not show that nothing was paused.
    if (pauseBackgroundActivity(*facet, kPause, result))
        result = Join(array, controller, expose);
    resumeBackgroundActivity(*facet, kResume, result);
    return result;
}

Core::OperationReturn WriteJoinArray::Join(Schema::Array &array, const Core::DevicePtr &controller, bool expose)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    const Core::DevicePtr self = array.GetSharedThis();
    LogicalDriveMap primaries(array);
    Core::DevicePtr otherArray;
    for (auto argument = BeginArguments(); argument != EndArguments(); ++argument) {
        if (argument->first != ACTION_ABSOLUTE || argument->second.first != ATTR_NAME_UNIQUE_ID)
            continue;
        const Core::DevicePtr device = DeviceWithUniqueId(controller, argument->second.second.toString());
        if (device.get() != nullptr && device->HasAttributeValue(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY))
            otherArray = device;
        else if (device.get() != nullptr && device->HasAttribute(ATTR_NAME_DRIVE_NUMBER))
            primaries.SetBit(driveNumber(device), true);
        else
            SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_UNIQUE_ID, result);
    }
    const bool nWay = nWayMirroring(controller);
    auto *other = dynamic_cast<Schema::Array *>(otherArray.get());
    if (result.IsSuccess() && (other == nullptr || !partnerOffered(nWay, self, otherArray)))
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_UNIQUE_ID, result);
    if (!result.IsSuccess())
        return result;
    const Core::DeviceList mine = byOffset(self);
    const Core::DeviceList theirs = byOffset(otherArray);
    PhysicalDriveMap both(array.GetDataDrives());
    both |= other->GetDataDrives();
    Core::DeviceList primaryDrives;
    auto b = theirs.begin();
    for (auto a = mine.begin(); a != mine.end(); ++a, ++b)
        primaryDrives.push_back(primaries.IsSet(driveNumber(*a)) ? *a : *b);
    // A primary that its configuration, joined, would cut short or lay out over the drive behind
    // it stops the join before its first pair.
    if (!ConfigurationWrite::RewritesHold(primaryDrives))
        return Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_FAILURE));
    PlanCheck check(self);
    for (const Core::DeviceList *drives : {&mine, &theirs})
        for (const Core::DevicePtr &drive : *drives)
            check.Changes(drive);
    if (!check.Around(self).Around(otherArray).Holds(array, result))
        return result;
    b = theirs.begin();
    for (auto a = mine.begin(); a != mine.end() && result.IsSuccess(); ++a, ++b) {
        const bool ownPrimary = primaries.IsSet(driveNumber(*a));
        const bool threeWay = joinsThreeWay(nWay, *a, *b);
        if (!joinPair(array, ownPrimary ? *a : *b, ownPrimary ? *b : *a, both, threeWay, expose, result))
            return failed(ATTR_VALUE_OPERATION_FAILURE_REASON_NO_SIGNATURE_MATCH);
    }
    return result;
}

Core::CapabilityPtr WriteJoinArray::GetCapability(Core::DevicePtr device)
{
    Core::CapabilityPtr capability = Core::DeviceOperation::GetCapability(device);
    UnreadInOffer(device).NameOn(*capability);
    const Core::DevicePtr controller = Schema::FindController(device);
    const bool nWay = nWayMirroring(controller);
    Core::CapabilityPtr arrays = deviceChoice(ATTR_NAME_UNIQUE_ID);
    bool first = true;
    for (const Core::DevicePtr &candidate : DevicesOfTypeBelow(controller, ATTR_VALUE_TYPE_ARRAY)) {
        if (!partnerOffered(nWay, device, candidate))
            continue;
        Core::CapabilityPtr instance =
            argumentValue(Core::AttributeValue(candidate->GetAttribute(ATTR_NAME_UNIQUE_ID)), first);
        first = false;
        const Core::DeviceList mine = byOffset(device);
        const Core::DeviceList theirs = byOffset(candidate);
        auto other = theirs.begin();
        for (auto own = mine.begin(); own != mine.end(); ++own, ++other) {
            Core::CapabilityPtr pair = deviceChoice(ATTR_NAME_UNIQUE_ID);
            PublishCapability(pair.get(),
                              argumentValue(Core::AttributeValue((*own)->GetAttribute(ATTR_NAME_UNIQUE_ID)), true));
            PublishCapability(pair.get(),
                              argumentValue(Core::AttributeValue((*other)->GetAttribute(ATTR_NAME_UNIQUE_ID)), false));
            PublishCapability(instance.get(), pair);
        }
        PublishCapability(arrays.get(), instance);
    }
    if (first)
        return capability;
    PublishCapability(capability.get(), arrays);
    Core::CapabilityPtr expose = deviceChoice(ATTR_NAME_EXPOSE_JOIN_VOLUME);
    PublishCapability(expose.get(), argumentValue(Core::AttributeValue(ATTR_VALUE_EXPOSE_JOIN_VOLUME_TRUE), true));
    PublishCapability(expose.get(), argumentValue(Core::AttributeValue(ATTR_VALUE_EXPOSE_JOIN_VOLUME_FALSE), false));
    PublishCapability(capability.get(), expose);
    return capability;
}

Common::string WriteJoinArray::GetName()
{
    return OPERATION_WRITE_JOIN_ARRAY;
}

int WriteJoinArray::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteJoinArray::pFilterImpl() const
{
    return Core::FilterPtr(new WriteJoinArrayFilter(const_cast<WriteJoinArray *>(this)));
}

} // namespace Operations
