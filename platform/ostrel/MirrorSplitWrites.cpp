#include "platform/ostrel/MirrorSplitWrites.h"

#include "commands/payloads/LogicalDriveConfig.h"
#include "platform/ostrel/CreatedLogicalDrive.h"
#include "platform/ostrel/LogicalDriveRules.h"
#include "platform/ostrel/LogicalDriveWrites.h"
#include "platform/ostrel/PayloadFields.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>

namespace OstrelSim {
namespace {

constexpr uint8_t kJoinSplitLogicalDrive = 0x5E;
constexpr uint8_t kAscInvalidFieldInParameterList = 0x26;
constexpr uint8_t kSplit = 1;
constexpr uint8_t kJoin = 2;
constexpr uint16_t kRaid0 = 0;
constexpr uint16_t kMirrored = 2;
constexpr uint16_t kTripleMirror = 6;
constexpr uint8_t kHidden = 0x02;

using Groups = std::vector<std::vector<uint16_t>>;

void refuse(Exchange &exchange)
{
    exchange.checkCondition({kSenseKeyIllegalRequest, kAscInvalidFieldInParameterList, 0, 0});
}

bool holds(const std::vector<uint16_t> &drives, uint16_t drive)
{
    return std::ranges::find(drives, drive) != drives.end();
}

// Two-way: each drive with the partner its entry names, which must name it back.
Groups mirrorPairs(const LogicalDriveModel &drive, const std::vector<uint16_t> &entries)
{
    Groups pairs;
    for (std::size_t i = 0; i < drive.drives.size(); ++i) {
        const uint16_t self = drive.drives[i];
        const uint16_t partner = entries[i];
        const auto at = std::ranges::find(drive.drives, partner);
        if (partner == self || at == drive.drives.end() || entries[at - drive.drives.begin()] != self)
            return {};
        if (self < partner)
            pairs.push_back({self, partner});
    }
    return pairs;
}

// The drive's mirror pairs or sets as its 0x5D entries give them (a partner's number, or a set's
// number); none for a drive that is no mirror or whose entries do not pair up.
Groups mirrorGroups(const LogicalDriveModel &drive)
{
    const std::vector<uint16_t> entries = drive.groupingEntries();
    if (drive.faultTolerance == kMirrored)
        return mirrorPairs(drive, entries);
    if (drive.faultTolerance != kTripleMirror)
        return {};
    std::map<uint16_t, std::vector<uint16_t>> sets;
    for (std::size_t i = 0; i < drive.drives.size(); ++i)
        sets[entries[i]].push_back(drive.drives[i]);
    Groups groups;
    for (auto &[number, members] : sets)
        groups.push_back(std::move(members));
    return groups;
}

// The fault tolerance of the drives a split leaves over, when the chosen drives are its own and
// take the same part of every pair or set, never all of one: a mirror while each keeps two drives.
std::optional<uint16_t> restTolerance(const LogicalDriveModel &source, const std::vector<uint16_t> &chosen)
{
    const Groups groups = mirrorGroups(source);
    if (groups.empty() || chosen.empty() ||
        !std::ranges::all_of(chosen, [&source](uint16_t drive) { return holds(source.drives, drive); }))
        return std::nullopt;
    std::optional<std::size_t> left;
    for (const std::vector<uint16_t> &group : groups) {
        const auto taken = static_cast<std::size_t>(
            std::ranges::count_if(group, [&chosen](uint16_t drive) { return holds(chosen, drive); }));
        if (taken == 0 || taken == group.size() || (left && *left != group.size() - taken))
            return std::nullopt;
        left = group.size() - taken;
    }
    return *left >= 2 ? kMirrored : kRaid0;
}

// A detached logical drive of the fleet under that number, or a new one under a number that no
// drive holds or a deleted drive held, as a controller takes any free number up to its limit;
// none where the number is taken or past the limit.
Device *freeLogicalDrive(Device &device, uint16_t number)
{
    const ControllerModel &controller = *device.controller;
    if (number >= controller.maxLogicalDrives)
        return nullptr;
    Device *deleted = nullptr;
    for (Device *drive : controller.logicalDrives) {
        if (drive->logicalDrive->number != number || !drive->parent->reachable())
            continue;
        if (drive->logicalDrive->deleted)
            deleted = drive;
        else if (!drive->present)
            return drive;
    }
    if (!controller.createsLogicalDrive(number) || (deleted == nullptr && !numberNeverUsed(device, number)))
        return nullptr;
    if (deleted != nullptr)
        retireLogicalDrive(device, *deleted);
    Device &created = controller.addLogicalDrive(number);
    created.present = false;
    return &created;
}

// The record the drive's senses start from and a later run loads: what the model now holds, with
// no split or join pending in it.
void settle(LogicalDriveModel &drive)
{
    _LOGICAL_DRIVE_CONFIG record{};
    if (drive.writtenConfiguration.size() == sizeof record)
        std::memcpy(&record, drive.writtenConfiguration.data(), sizeof record);
    record.dwSignature = drive.layout.signature;
    record.dwOtherVolumeSignature = drive.layout.otherSignature;
    record.bBIOSDisableFlag = drive.layout.biosFlags;
    record.bBreakUpFlags = 0;
    record.wOtherVolumeDriveNumber = 0;
    record.wAssignedDrives = static_cast<uint16_t>(drive.drives.size());
    record.wFaultToleranceMode = drive.faultTolerance;
    std::memset(record.pbBigDriveAssignmentMap, 0, sizeof record.pbBigDriveAssignmentMap);
    std::memset(record.pbBigSpareAssignmentMap, 0, sizeof record.pbBigSpareAssignmentMap);
    PayloadFields::putLegacyDriveMap(record.dwDriveAssignmentMap, record.pbBigDriveAssignmentMap, drive.drives);
    PayloadFields::putLegacyDriveMap(record.dwSpareAssignmentMap, record.pbBigSpareAssignmentMap, drive.spares);
    const auto *bytes = reinterpret_cast<const uint8_t *>(&record);
    drive.writtenConfiguration.assign(bytes, bytes + sizeof record);
}

void split(Exchange &exchange, LogicalDriveModel &source, const _LOGICAL_DRIVE_CONFIG &record)
{
    const ControllerModel &controller = *exchange.device().controller;
    LogicalDriveModel kept = source;
    applyConfiguration(kept, controller, exchange.receivedData());
    const std::optional<uint16_t> tolerance = restTolerance(source, kept.drives);
    Device *slot = tolerance ? freeLogicalDrive(exchange.device(), record.wOtherVolumeDriveNumber) : nullptr;
    if (!tolerance || slot == nullptr) {
        refuse(exchange);
        return;
    }
    kept.pairedDrives.clear();
    kept.layout.otherSignature = record.dwOtherVolumeSignature;
    kept.layout.biosFlags = source.layout.biosFlags;
    // The other half holds the same data at the same place: the kept drive's layout and blocks,
    // with the identity the fleet gave its number.
    LogicalDriveModel &unused = *slot->logicalDrive;
    LogicalDriveModel half = kept;
    half.number = unused.number;
    half.label = unused.label;
    half.volumeIdentifier = unused.volumeIdentifier;
    half.identifier = unused.identifier;
    half.identifyReportsIdentifier = unused.identifyReportsIdentifier;
    half.created = unused.created;
    half.drives.clear();
    std::ranges::copy_if(source.drives, std::back_inserter(half.drives),
                         [&kept](uint16_t drive) { return !holds(kept.drives, drive); });
    std::ranges::sort(half.drives);
    half.faultTolerance = *tolerance;
    half.state = LogicalDriveState{};
    half.layout.signature = record.dwOtherVolumeSignature;
    half.layout.otherSignature = kept.layout.signature;
    half.layout.biosFlags =
        static_cast<uint8_t>((kept.layout.biosFlags & ~kHidden) | (record.bBIOSDisableFlag & kHidden));
    settle(kept);
    settle(half);
    source = std::move(kept);
    unused = std::move(half);
    slot->present = true;
}

void join(Exchange &exchange, LogicalDriveModel &primary, const _LOGICAL_DRIVE_CONFIG &record)
{
    const ControllerModel &controller = *exchange.device().controller;
    const uint16_t otherNumber = record.wOtherVolumeDriveNumber;
    Device *other = otherNumber != primary.number ? controller.logicalDrive(otherNumber) : nullptr;
    if (other == nullptr || other->logicalDrive->deleted) {
        refuse(exchange);
        return;
    }
    LogicalDriveModel joined = primary;
    applyConfiguration(joined, controller, exchange.receivedData());
    std::vector<uint16_t> both = primary.drives;
    both.insert(both.end(), other->logicalDrive->drives.begin(), other->logicalDrive->drives.end());
    std::ranges::sort(both);
    // A join makes no drive that a later 0x51 or 0x54 of the same layout would be refused.
    if (joined.drives != both || !driveCountFits(joined)) {
        refuse(exchange);
        return;
    }
    joined.pairedDrives.clear();
    joined.layout.otherSignature = record.dwOtherVolumeSignature;
    joined.layout.biosFlags = record.bBIOSDisableFlag;
    settle(joined);
    primary = std::move(joined);
    // Gone as a set with no drives leaves a drive: its number free, its record empty.
    LogicalDriveModel &gone = *other->logicalDrive;
    gone.deleted = true;
    gone.drives.clear();
    gone.spares.clear();
    gone.writtenConfiguration.assign(sizeof(_LOGICAL_DRIVE_CONFIG), 0);
    other->present = false;
}

void joinOrSplit(Exchange &exchange)
{
    const ControllerModel &controller = *exchange.device().controller;
    Device *drive = controller.logicalDrive(exchange.request().index);
    if (drive == nullptr || drive->logicalDrive->deleted) {
        exchange.refuseField();
        return;
    }
    if (exchange.receivedData().size() < sizeof(_LOGICAL_DRIVE_CONFIG)) {
        refuse(exchange);
        return;
    }
    _LOGICAL_DRIVE_CONFIG record;
    std::memcpy(&record, exchange.receivedData().data(), sizeof record);
    if (record.bBreakUpFlags == kSplit)
        split(exchange, *drive->logicalDrive, record);
    else if (record.bBreakUpFlags == kJoin)
        join(exchange, *drive->logicalDrive, record);
    else
        refuse(exchange);
}

} // namespace

void addMirrorSplitWrites(ResponderTable &table)
{
    for (DeviceKind kind : {DeviceKind::ArrayController, DeviceKind::RemoteDevice})
        table.add(kind, RequestFamily::Bmic, kJoinSplitLogicalDrive, joinOrSplit);
}

} // namespace OstrelSim
