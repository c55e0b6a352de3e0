#include "operations/configuration/VirtualArray.h"

#include "operations/configuration/EveryLogicalDriveSeen.h"
#include "operations/configuration/ControllerView.h"
#include "operations/configuration/PlanCheck.h"

#include "commands/CommandRunners.h"
#include "commands/LogicalDriveCommand.h"
#include "commands/ReadCommandTraits.h"
#include "core/Device.h"
#include "core/Vocabulary.h"
#include "foundation/DebugLog.h"
#include "operations/configuration/ConfigurationWrite.h"
#include "operations/discovery/switches/CapabilityMask.h"
#include "schema/Array.h"
#include "schema/LogicalDrive.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace Operations {
namespace {

constexpr uint8_t kUnitFailed = 1;

uint64_t currentEnd(const VirtualLogicalDrive &drive)
{
    return drive.current.dataOffset + drive.current.blocksPerDrive;
}

uint64_t plannedEnd(const VirtualLogicalDrive &drive)
{
    return drive.planned.dataOffset + drive.planned.blocksPerDrive;
}

Core::OperationReturn failure()
{
    return Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_FAILURE));
}

// Whether the drive's unit status says it has failed; a failed sense fails the result.
bool hasFailed(Schema::Array &array, uint16_t driveNumber, Core::OperationReturn &result)
{
    SenseLogicalDriveCommand<SenseLogicalDriveStatusTrait> status(driveNumber, 0, 0);
    if (!runBmicCommand(status, &array, result) || !result.IsSuccess())
        return false;
    return status.payload()->bUnitStatus == kUnitFailed;
}

} // namespace

bool VirtualArray::Validate(bool skipFit) const
{
    bool valid = true;
    uint64_t highestOffset = 0;
    uint64_t end = 0;
    for (const VirtualLogicalDrive &drive : logicalDrives) {
        if (!valid)
            break;
        valid = drive.IsValid();
        if (!valid)
            Common::DebugLog::printf("Logical drive is not valid");
        if (drive.planned.dataOffset >= highestOffset) {
            highestOffset = drive.planned.dataOffset;
            end = plannedEnd(drive);
        }
    }
    if (valid && !skipFit && SpacePerDrive() < end) {
        Common::DebugLog::printf("Logical drives do not fit on array");
        return false;
    }
    return valid;
}

Common::list<VirtualLogicalDrive> VirtualArray::OrderChanges(bool &complete)
{
    Common::list<VirtualLogicalDrive> pending;
    for (const VirtualLogicalDrive &drive : logicalDrives) {
        if (drive.IsModified())
            pending.push_back(drive);
    }
    Common::list<VirtualLogicalDrive> ordered;
    complete = true;
    while (!pending.empty()) {
        auto waiting = pending.begin();
        while (waiting != pending.end() && !MayWriteNow(*waiting))
            ++waiting;
        // Planned ranges that overlap one another can never all be written.
        if (waiting == pending.end()) {
            complete = false;
            return Common::list<VirtualLogicalDrive>();
        }
        VirtualLogicalDrive &entry = *EntryOf(*waiting);
        entry.current.dataOffset = entry.planned.dataOffset;
        entry.current.blocksPerDrive = entry.planned.blocksPerDrive;
        ordered.push_back(entry);
        pending.erase(waiting);
    }
    return ordered;
}

Common::list<VirtualLogicalDrive>::iterator VirtualArray::EntryOf(const VirtualLogicalDrive &drive)
{
    auto entry = logicalDrives.begin();
    while (entry != logicalDrives.end() && !entry->HasSameNumber(drive))
        ++entry;
    return entry;
}

// Neither into what the drive before still uses nor over what the drive after still uses.
bool VirtualArray::MayWriteNow(const VirtualLogicalDrive &drive)
{
    auto entry = EntryOf(drive);
    if (entry == logicalDrives.end())
        return false;
    auto before = entry;
    auto after = entry;
    ++after;
    const bool clearBelow = entry == logicalDrives.begin() || drive.planned.dataOffset >= currentEnd(*--before);
    const bool clearAbove = after == logicalDrives.end() || plannedEnd(*entry) <= after->current.dataOffset;
    return clearBelow && clearAbove;
}

bool VirtualArray::HasGaps() const
{
    const VirtualLogicalDrive *previous = nullptr;
    for (const VirtualLogicalDrive &drive : logicalDrives) {
        if (previous != nullptr && plannedEnd(*previous) != drive.planned.dataOffset)
            return true;
        previous = &drive;
    }
    return false;
}

// Tried on a scratch configuration, so that an offset the controller's fields cannot carry stops
// the commit before its first command.
bool VirtualArray::OffsetsFit(const Common::list<VirtualLogicalDrive> &drives) const
{
    for (const VirtualLogicalDrive &drive : drives) {
        Common::copy_ptr<_LOGICAL_DRIVE_CONFIG> scratch;
        if (drive.device.get() == nullptr ||
            !Schema::LogicalDrive::SetDataOffset(*drive.device, scratch, drive.planned.dataOffset))
            return false;
    }
    return true;
}

bool VirtualArray::KeepsSizes() const
{
    for (const VirtualLogicalDrive &drive : logicalDrives) {
        if (drive.IsModified() && !drive.KeepsSize()) {
            Common::DebugLog::printf("Logical drive would lose blocks");
            return false;
        }
    }
    return true;
}

bool VirtualArray::RewriteHolds(uint16_t driveNumber) const
{
    for (auto drive = logicalDrives.begin(); drive != logicalDrives.end(); ++drive) {
        if (drive->driveNumber != driveNumber)
            continue;
        if (!drive->KeepsSize()) {
            Common::DebugLog::printf("Logical drive %u would lose blocks", unsigned{driveNumber});
            return false;
        }
        const uint64_t end =
            drive->current.dataOffset + std::max(drive->current.blocksPerDrive, drive->NeededBlocksPerDrive());
        const auto behind = std::next(drive);
        if (behind != logicalDrives.end() && behind->current.dataOffset < end) {
            Common::DebugLog::printf("Logical drive %u would overlap the drive behind it", unsigned{driveNumber});
            return false;
        }
        return true;
    }
    return true;
}

bool VirtualArray::RangesHold() const
{
    std::vector<std::pair<uint64_t, uint64_t>> ranges;
    for (const VirtualLogicalDrive &drive : logicalDrives) {
        if (drive.IsModified() && !drive.FootprintHolds()) {
            Common::DebugLog::printf("Logical drive %u would not fit its blocks per drive",
                                     unsigned{drive.driveNumber});
            return false;
        }
        ranges.emplace_back(drive.planned.dataOffset, plannedEnd(drive));
    }
    std::ranges::sort(ranges);
    for (std::size_t i = 1; i < ranges.size(); ++i) {
        if (ranges[i].first < ranges[i - 1].second) {
            Common::DebugLog::printf("Logical drives would overlap");
            return false;
        }
    }
    return true;
}

bool VirtualArray::GapClosesWithoutLoss(const Core::DevicePtr &array, uint16_t driveNumber)
{
    const VirtualArrayPtr plan = Get(array);
    plan->DeleteLogicalDrive(driveNumber);
    // The commit that closes the gap runs after the drive has left: what it refuses of the layout
    // is refused here, or the drive would be gone and the gap left open. The order of the writes
    // is left to it, since the drive that leaves still holds its range until then.
    const bool kept = plan->LayoutHolds(false);
    Discard(plan);
    return kept;
}

bool VirtualArray::LayoutHolds(bool heal) const
{
    return Validate(heal) && KeepsSizes() && RangesHold();
}

// Made before the changes are ordered, which moves each drive's current layout to its planned one.
PlanCheck VirtualArray::ComparisonWithController() const
{
    // An array that holds no logical drive is a plan of the tree: the controller holds no drive of it.
    auto *array = dynamic_cast<Schema::Array *>(arrayDevice.get());
    const bool planned = array == nullptr || array->GetLogicalDrives().Count() == 0;
    PlanCheck check(arrayDevice);
    check.Around(currentDataDrives).Around(plannedDataDrives).Around(spareDrives);
    PhysicalDriveMap laidIn(plannedDataDrives);
    laidIn.Clear();
    for (const VirtualLogicalDrive &drive : logicalDrives) {
        if (drive.device.get() != nullptr)
            check.Changes(drive.device);
        if (!drive.IsModified())
            continue;
        PhysicalDriveMap added(drive.current.dataDrives);
        added.Invert();
        added &= drive.planned.dataDrives;
        laidIn |= added;
    }
    // The drives and spares of an array the controller holds are its own; a planned array's are
    // taken now.
    PhysicalDriveMap newSpares(spareDrives);
    if (!planned) {
        PhysicalDriveMap notHeld(currentDataDrives);
        laidIn &= notHeld.Invert();
        notHeld = array->GetSpareDrives();
        newSpares &= notHeld.Invert();
    }
    check.LaysIn(laidIn).MakesSpares(newSpares);
    return check;
}

Core::OperationReturn VirtualArray::Commit(Core::OperationReturn &result, bool heal)
{
    result = Core::OperationReturn();
    // A plan lacks the logical drives that the tree lacks: it would lay drives over their blocks.
    if (!EveryLogicalDriveSeen(arrayDevice, result))
        return result;
    auto *array = dynamic_cast<Schema::Array *>(arrayDevice.get());
    const bool gaps = CapabilityMask::IsLDAlignmentEnabled() && HasGaps();
    if (array == nullptr || !LayoutHolds(heal)) {
        result = failure();
        return result;
    }
    const PlanCheck check = ComparisonWithController();
    bool complete = false;
    const Common::list<VirtualLogicalDrive> ordered = OrderChanges(complete);
    if (!complete || !OffsetsFit(ordered)) {
        result = failure();
        return result;
    }
    // A plan that changes nothing sends nothing, and has nothing to compare.
    ControllerView view;
    if (!ordered.empty() && !check.Holds(*array, result, &view))
        return result;
    for (const VirtualLogicalDrive &drive : ordered) {
        // Each drive's configuration as the view just read it: the comparison found it the one the
        // plan was made from.
        const auto held = view.drives.find(drive.driveNumber);
        if (held == view.drives.end()) {
            result = failure();
            break;
        }
        Common::copy_ptr<_LOGICAL_DRIVE_CONFIG> configuration = held->second;
        const bool failed = heal && hasFailed(*array, drive.driveNumber, result);
        if (!result.IsSuccess())
            break;
        if (!drive.FillConfiguration(*array, configuration, spareDrives, gaps)) {
            result = failure();
            break;
        }
        // The controller's configuration, not the tree, is what the controller will read back: one
        // whose geometry the tree did not show stops the commit before it costs blocks.
        const ConfigurationWrite::Kind kind = failed ? ConfigurationWrite::Kind::Set : ConfigurationWrite::Kind::Change;
        if (!ConfigurationWrite::Send(*array, kind, drive.driveNumber, configuration, drive.planned.useableBlocks,
                                      result))
            break;
    }
    return result;
}

} // namespace Operations
