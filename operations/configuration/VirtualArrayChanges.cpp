#include "operations/configuration/VirtualArray.h"

#include "operations/discovery/switches/CapabilityMask.h"
#include "schema/LogicalDrive.h"
#include "schema/Vocabulary.h"

// The planned changes of a plan. Each edits planned layouts only and then lays the drives out
// again one after another from block 0, so that drives behind a grown or moved one move with it
// and gaps close. None checks what it makes: validation judges the plan before anything is sent.
namespace Operations {
namespace {

constexpr uint32_t kBlockBytes = 512;
constexpr uint8_t kHeads = 255;
// Sizes below these keep the geometry of whole cylinders (65,535 cylinders of 255 heads).
constexpr uint64_t kGeometryLimit32Sectors = 534765600;
constexpr uint64_t kGeometryLimit63Sectors = 1052819775;

bool alignmentOn()
{
    return CapabilityMask::IsLDAlignmentEnabled();
}

bool isMirror(const Common::string &raid)
{
    return raid == ATTR_VALUE_RAID_1 || raid == ATTR_VALUE_RAID_10;
}

bool isTripleMirror(const Common::string &raid)
{
    return raid == ATTR_VALUE_RAID_1JMV || raid == ATTR_VALUE_RAID_10JMV;
}

// The drives of one parity group before the change; 0 when the drive names no groups.
uint32_t groupSize(const VirtualLogicalDrive &drive)
{
    const uint8_t groups = drive.planned.parityGroupCount;
    return groups != 0 ? drive.planned.dataDrives.Count() / groups : 0;
}

// Rounds up to the drive's own alignment step, leaving its planned alignment as it is.
void roundToOwnStep(const VirtualLogicalDrive &drive, uint64_t &offset)
{
    const uint32_t step = drive.current.alignment / kBlockBytes;
    if (alignmentOn() && step != 0 && offset % step != 0)
        offset += step - offset % step;
}

// A drive the plan writes is laid out by the controller in whole stripes, whatever it reported
// before: one whose reported blocks per drive fall short of that takes what its layout needs, so
// that the drive behind it starts clear of it. A drive left where it is keeps what it reported.
void place(VirtualLogicalDrive &drive, uint64_t &offset)
{
    drive.planned.dataOffset = offset;
    if (drive.IsModified() && !drive.FootprintHolds())
        drive.planned.blocksPerDrive = drive.NeededBlocksPerDrive();
    offset += drive.planned.blocksPerDrive;
}

} // namespace

uint16_t VirtualArray::PlannedDataDriveCount(const VirtualLogicalDrive &drive) const
{
    unsigned short dataDrives = 0;
    Schema::LogicalDrive::GetDataDriveCount(drive.planned.raid, static_cast<unsigned short>(plannedDataDrives.Count()),
                                            drive.planned.parityGroupCount, dataDrives);
    return dataDrives;
}

void VirtualArray::Expand(const DriveMap &added, bool addParityGroups, uint32_t newAlignment)
{
    plannedDataDrives |= added;
    if (alignmentOn())
        alignment = newAlignment;
    const uint32_t n = plannedDataDrives.Count();
    uint64_t offset = 0;
    for (VirtualLogicalDrive &drive : logicalDrives) {
        if (addParityGroups && VirtualLogicalDrive::IsParityGroupLevel(drive.planned.raid) && groupSize(drive) != 0)
            drive.planned.parityGroupCount += static_cast<uint8_t>(added.Count() / groupSize(drive));
        drive.planned.dataDrives = plannedDataDrives;
        // A mirror cannot take an odd drive count: it becomes the parity level the controller offers.
        if (isMirror(drive.planned.raid) && n % 2 != 0) {
            if (n >= 4 && raid6Allowed) {
                drive.planned.stripeSize = raid6DefaultStripe;
                drive.planned.raid = ATTR_VALUE_RAID_6;
            } else if (raid5Allowed) {
                drive.planned.stripeSize = raid5DefaultStripe;
                drive.planned.raid = ATTR_VALUE_RAID_5;
            }
        }
        const uint16_t dataDrives = PlannedDataDriveCount(drive);
        drive.planned.faultToleranceDrives = static_cast<uint8_t>(n - dataDrives);
        drive.planned.blocksPerDrive =
            VirtualLogicalDrive::BlocksPerDrive(drive.planned.useableBlocks, drive.planned.stripeSize, dataDrives);
        if (alignmentOn())
            drive.AlignOffset(offset, alignment);
        place(drive, offset);
    }
}

void VirtualArray::Shrink(const DriveMap &removed, bool removeParityGroups, uint32_t newAlignment)
{
    DriveMap kept = removed;
    plannedDataDrives &= kept.Invert();
    if (alignmentOn())
        alignment = newAlignment;
    const uint32_t n = plannedDataDrives.Count();
    uint64_t offset = 0;
    for (VirtualLogicalDrive &drive : logicalDrives) {
        const bool regroup =
            removeParityGroups && VirtualLogicalDrive::IsParityGroupLevel(drive.planned.raid) && groupSize(drive) != 0;
        if (regroup)
            drive.planned.parityGroupCount -= static_cast<uint8_t>(removed.Count() / groupSize(drive));
        const uint16_t dataDrives = PlannedDataDriveCount(drive);
        if (regroup || isTripleMirror(drive.planned.raid))
            drive.planned.faultToleranceDrives = static_cast<uint8_t>(n - dataDrives);
        drive.planned.dataDrives = plannedDataDrives;
        drive.planned.blocksPerDrive =
            VirtualLogicalDrive::BlocksPerDrive(drive.planned.useableBlocks, drive.planned.stripeSize, dataDrives);
        if (alignmentOn())
            drive.AlignOffset(offset, alignment);
        place(drive, offset);
    }
}

void VirtualArray::ReplaceDrives(const DriveMap &dataDrives, const DriveMap &spares, uint32_t newAlignment,
                                 uint64_t spacePerDrive)
{
    plannedDataDrives = dataDrives;
    spareDrives = spares;
    if (alignmentOn())
        alignment = newAlignment;
    uint64_t offset = 0;
    for (VirtualLogicalDrive &drive : logicalDrives) {
        const uint16_t count = PlannedDataDriveCount(drive);
        drive.planned.dataDrives = plannedDataDrives;
        drive.placed = true;
        drive.planned.blocksPerDrive =
            VirtualLogicalDrive::BlocksPerDrive(drive.planned.useableBlocks, drive.planned.stripeSize, count);
        if (alignmentOn())
            drive.AlignOffset(offset, alignment);
        place(drive, offset);
    }
    if (!alignmentOn() || offset <= spacePerDrive)
        return;
    // The plan's coarser alignment does not fit: each drive keeps its own.
    offset = 0;
    for (VirtualLogicalDrive &drive : logicalDrives) {
        drive.planned.alignment = drive.current.alignment;
        drive.AlignOffset(offset, drive.current.alignment);
        place(drive, offset);
    }
}

void VirtualArray::RemoveGaps()
{
    if (!alignmentOn()) {
        uint64_t offset = 0;
        for (VirtualLogicalDrive &drive : logicalDrives)
            place(drive, offset);
        return;
    }
    // Space short of one alignment step of the drive after it is slack, not a gap.
    auto start = logicalDrives.begin();
    uint64_t startOffset = 0;
    uint64_t previousEnd = 0;
    for (auto it = logicalDrives.begin(); it != logicalDrives.end(); ++it) {
        const uint64_t step = it->current.alignment / kBlockBytes;
        if (it->current.dataOffset >= previousEnd + step) {
            start = it;
            startOffset = previousEnd;
            break;
        }
        previousEnd = it->current.dataOffset + it->current.blocksPerDrive;
    }
    uint64_t offset = startOffset;
    for (auto it = start; it != logicalDrives.end(); ++it) {
        it->AlignOffset(offset, alignment);
        place(*it, offset);
    }
    if (offset <= SpacePerDrive())
        return;
    offset = startOffset;
    for (auto it = start; it != logicalDrives.end(); ++it) {
        it->planned.alignment = it->current.alignment;
        it->AlignOffset(offset, it->current.alignment);
        place(*it, offset);
    }
}

void VirtualArray::AlignLogicalDrives()
{
    uint64_t offset = 0;
    for (VirtualLogicalDrive &drive : logicalDrives) {
        drive.AlignOffset(offset, alignment);
        place(drive, offset);
    }
}

void VirtualArray::MigrateLogicalDrive(uint16_t driveNumber, const Common::string &raid, uint8_t parityGroupCount,
                                       uint16_t stripeSize, const Common::string &parityShift,
                                       const Common::string &parityDistribution)
{
    const uint32_t n = plannedDataDrives.Count();
    uint64_t offset = 0;
    for (VirtualLogicalDrive &drive : logicalDrives) {
        if (drive.driveNumber == driveNumber) {
            drive.planned.parityGroupCount = parityGroupCount;
            drive.planned.stripeSize = stripeSize;
            drive.planned.raid = raid;
            drive.planned.parityShift = parityShift;
            drive.planned.parityDistribution = parityDistribution;
            const uint16_t dataDrives = PlannedDataDriveCount(drive);
            drive.planned.faultToleranceDrives = static_cast<uint8_t>(n - dataDrives);
            drive.planned.blocksPerDrive =
                VirtualLogicalDrive::BlocksPerDrive(drive.planned.useableBlocks, stripeSize, dataDrives);
        }
        roundToOwnStep(drive, offset);
        place(drive, offset);
    }
}

void VirtualArray::ExtendLogicalDrive(uint16_t driveNumber, uint64_t useableBlocks)
{
    uint64_t offset = 0;
    for (VirtualLogicalDrive &drive : logicalDrives) {
        if (drive.driveNumber == driveNumber) {
            uint64_t size = useableBlocks;
            const uint64_t cylinder = uint64_t{kHeads} * drive.sectors;
            const bool geometry = (drive.sectors == 32 && size < kGeometryLimit32Sectors) ||
                                  (drive.sectors == 63 && size < kGeometryLimit63Sectors);
            if (geometry)
                size = size / cylinder * cylinder;
            drive.planned.useableBlocks = size;
            drive.planned.blocksPerDrive =
                VirtualLogicalDrive::BlocksPerDrive(size, drive.planned.stripeSize, PlannedDataDriveCount(drive));
        }
        roundToOwnStep(drive, offset);
        place(drive, offset);
    }
}

void VirtualArray::DeleteLogicalDrive(uint16_t driveNumber)
{
    for (auto it = logicalDrives.begin(); it != logicalDrives.end(); ++it) {
        if (it->driveNumber == driveNumber) {
            logicalDrives.erase(it);
            break;
        }
    }
    RemoveGaps();
}

void VirtualArray::AppendLogicalDrive(VirtualLogicalDrive &drive)
{
    uint64_t offset = 0;
    for (const VirtualLogicalDrive &existing : logicalDrives)
        offset = existing.planned.dataOffset + existing.planned.blocksPerDrive;
    if (alignmentOn())
        drive.AlignOffset(offset, alignment);
    drive.planned.dataDrives = plannedDataDrives;
    drive.planned.dataOffset = offset;
    drive.placed = true;
    logicalDrives.push_back(drive);
}

} // namespace Operations
