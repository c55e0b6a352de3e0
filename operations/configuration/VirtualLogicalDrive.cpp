/*
 * Reads a logical drive's attributes into two layouts and answers how the planned one departs from
 * the current one. Construction leaves the two equal; the plan then edits planned, and here only
 * SetDriveMaps touches current again, adding the same drives to both. IsModified, OverlapsOriginal
 * and IsValid compare the pair. DataDriveCount and BlocksPerDrive supply the stripe arithmetic
 * behind the size and validity checks.
 */
#include "operations/configuration/VirtualLogicalDrive.h"

#include "core/Device.h"
#include "core/DeviceFinder.h"
#include "core/Vocabulary.h"
#include "foundation/DebugLog.h"
#include "foundation/NumberText.h"
#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/discovery/switches/CapabilityMask.h"
#include "schema/FindController.h"
#include "schema/LogicalDrive.h"
#include "schema/Vocabulary.h"
#include "transport/BMICDevice.h"

#include <algorithm>
#include <numeric>

namespace Operations {
namespace {

constexpr uint32_t kBlockBytes = 512;

Common::string text(const Core::DevicePtr &device, const char *name)
{
    return device->GetAttribute(name);
}

// The array controller at or below the drive's controller, or null.
Core::DevicePtr arrayControllerOf(const Core::DevicePtr &device)
{
    Core::DevicePtr controller = Schema::FindController(device);
    if (controller.get() == nullptr)
        return controller;
    Core::DeviceFinder finder(controller);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY_CONTROLLER));
    return finder.FindFirst(Core::DeviceFinder::SCOPE_DESCENDANTS);
}

// Fills every layout field except dataDrives, which the constructor sets beforehand from the
// controller.
void readLayout(const Core::DevicePtr &device, VirtualLogicalDrive::Layout &layout)
{
    // With alignment off the field stays 0, so AlignOffset rounds only to the alignment its caller
    // passes.
    if (CapabilityMask::IsLDAlignmentEnabled())
        layout.alignment = static_cast<uint32_t>(Common::toInt32(text(device, ATTR_NAME_ALIGNMENT_SIZE)));
    if (device->HasAttribute(ATTR_NAME_PARITY_GROUP_COUNT))
        layout.parityGroupCount = Common::toUInt8(text(device, ATTR_NAME_PARITY_GROUP_COUNT));
    layout.blockSize = Common::toUInt16(text(device, ATTR_NAME_BLOCK_SIZE));
    layout.blocksPerDrive = Common::parseUInt64(text(device, ATTR_NAME_BLOCKS_PER_DRIVE));
    layout.dataOffset = Common::parseUInt64(text(device, ATTR_NAME_DATA_OFFSET));
    layout.faultToleranceDrives = Common::toUInt8(text(device, ATTR_NAME_DRIVES_FOR_FAULT_TOLERANCE));
    layout.stripeSize = Common::toUInt16(text(device, ATTR_NAME_STRIPE_SIZE));
    layout.useableBlocks = Common::parseUInt64(text(device, ATTR_NAME_USEABLE_BLOCKS));
    // Distribution and shift stay empty when the drive does not report them, and FillConfiguration
    // then leaves the matching configuration fields as sensed.
    if (device->HasAttribute(ATTR_NAME_PARITY_DISTRIBUTION))
        layout.parityDistribution = text(device, ATTR_NAME_PARITY_DISTRIBUTION);
    if (device->HasAttribute(ATTR_NAME_PARITY_SHIFT))
        layout.parityShift = text(device, ATTR_NAME_PARITY_SHIFT);
    layout.raid = text(device, ATTR_NAME_RAID);
}

// Alignment is left out on purpose, because IsModified compares it only while alignment is on. A
// field added to Layout must be added here too, or a change to it alone would not count as a
// modification.
bool sameLayout(const VirtualLogicalDrive::Layout &a, const VirtualLogicalDrive::Layout &b)
{
    return a.parityGroupCount == b.parityGroupCount && a.blockSize == b.blockSize &&
           a.blocksPerDrive == b.blocksPerDrive && a.dataOffset == b.dataOffset &&
           a.faultToleranceDrives == b.faultToleranceDrives && a.stripeSize == b.stripeSize &&
           a.useableBlocks == b.useableBlocks && a.raid == b.raid && a.dataDrives == b.dataDrives &&
           a.parityDistribution == b.parityDistribution && a.parityShift == b.parityShift;
}

} // namespace

VirtualLogicalDrive::VirtualLogicalDrive(const Core::DevicePtr &logicalDrive) : device(logicalDrive)
{
    // Without a device every member keeps its default, and IsValid later refuses the drive.
    if (device.get() == nullptr)
        return;
    current.dataDrives = ControllerMap(device);
    Core::DevicePtr controller = Schema::FindController(device);
    // No controller counts as predictive spare mode off, so FillConfiguration would still assign
    // spares to any level but RAID 0.
    predictiveSpareMode = controller.get() != nullptr &&
                          controller->HasPrivateAttributeValue(ATTR_NAME_PREDICTIVE_SPARE_REBUILD,
                                                               ATTR_VALUE_PREDICTIVE_SPARE_REBUILD_ENABLED);
    driveNumber = Common::toUInt16(text(device, ATTR_NAME_DRIVE_NUMBER));
    // Fixed for the geometry of a resized drive; the heads the controller reported are kept apart
    // in reported, for drives whose size does not change. The sectors serve both geometries.
    heads = 255;
    sectors = Common::toUInt8(text(device, ATTR_NAME_SECTORS));
    reported.heads = Common::toUInt8(text(device, ATTR_NAME_HEADS));
    reported.cylinders = Common::toUInt16(text(device, ATTR_NAME_CYLINDERS));
    reported.bigSize = device->HasAttributeValue(ATTR_NAME_IS_BIG_LOGICAL_DRIVE, ATTR_VALUE_IS_BIG_LOGICAL_DRIVE_TRUE);
    readLayout(device, current);
    // Must come after current is complete: anything read into current later would show up as a
    // planned change.
    planned = current;
}

void VirtualLogicalDrive::SetDriveMaps(const DriveMap &drives, uint16_t driveCount)
{
    // Both maps take the same drives, so the call does not turn equal layouts into a modified
    // drive. Drives are only added; those already in a map stay.
    planned.dataDrives |= drives;
    current.dataDrives |= drives;
    physicalDriveCount = driveCount;
}

void VirtualLogicalDrive::AlignOffset(uint64_t &offset, uint32_t alignment)
{
    // The step is in blocks. With no alignment of its own and 1,048,576 bytes given, the step is
    // 2,048 blocks, and an offset of 5,000 (904 past a multiple) rises by 1,144 to 6,144.
    uint32_t step = current.alignment / kBlockBytes;
    if (current.alignment < alignment) {
        step = alignment / kBlockBytes;
        planned.alignment = alignment;
    }
    // The zero test comes first because an alignment under 512 bytes gives step 0, which must not
    // reach the remainder. An offset already on a multiple is left alone.
    if (step != 0 && offset % step != 0)
        offset += step - offset % step;
}

bool VirtualLogicalDrive::IsModified() const
{
    if (!sameLayout(planned, current))
        return true;
    return CapabilityMask::IsLDAlignmentEnabled() && planned.alignment != current.alignment;
}

bool VirtualLogicalDrive::IsParityGroupLevel(const Common::string &raid)
{
    return raid == ATTR_VALUE_RAID_50 || raid == ATTR_VALUE_RAID_60;
}

PhysicalDriveMap VirtualLogicalDrive::ControllerMap(const Core::DevicePtr &device)
{
    // The cast gives null both for a null device and for one that is not a BMICDevice, so either
    // gets the default map.
    auto *facet = dynamic_cast<BMICDevice *>(device.get());
    return facet != nullptr ? PhysicalDriveMap(*facet) : PhysicalDriveMap();
}

uint16_t VirtualLogicalDrive::DataDriveCount(const Layout &layout)
{
    // The count starts at 0 and the call's own answer is dropped; callers treat 0 as a layout that
    // cannot be sized.
    unsigned short dataDrives = 0;
    Schema::LogicalDrive::GetDataDriveCount(layout.raid, static_cast<unsigned short>(layout.dataDrives.Count()),
                                            layout.parityGroupCount, dataDrives);
    return dataDrives;
}

// Gives the blocks used on the fullest data drive, where a row is one stripe on each data drive.
uint64_t VirtualLogicalDrive::BlocksPerDrive(uint64_t useableBlocks, uint16_t stripeSize, uint16_t dataDrives)
{
    if (stripeSize == 0 || dataDrives == 0)
        return 0;
    // Widened to 64 bits before multiplying, so that a large stripe times many drives cannot
    // overflow.
    const uint64_t rows = useableBlocks / (uint64_t{stripeSize} * dataDrives);
    // True when the full stripes end exactly on a row, so any remainder starts a new row on one
    // drive. 800 blocks at stripe 128 on 3 drives are 6 full stripes and 32 blocks: 2 rows plus
    // 32, or 288.
    if ((useableBlocks / stripeSize) % dataDrives == 0)
        return stripeSize * rows + useableBlocks % stripeSize;
    // The last row already holds a full stripe, so it counts whole. 1,000 blocks at stripe 128 on
    // 3 drives are 7 full stripes and 104 blocks: 3 rows, or 384.
    return stripeSize * (rows + 1);
}

uint64_t VirtualLogicalDrive::NeededBlocksPerDrive() const
{
    return BlocksPerDrive(planned.useableBlocks, planned.stripeSize, DataDriveCount(planned));
}

bool VirtualLogicalDrive::OverlapsOriginal() const
{
    // The ends are exclusive, so ranges that only touch do not overlap: 0 to 1,000 and a planned
    // start of 1,000 are apart, while a start of 999 shares one block.
    const uint64_t plannedEnd = planned.dataOffset + planned.blocksPerDrive;
    const uint64_t currentEnd = current.dataOffset + current.blocksPerDrive;
    return planned.dataOffset < currentEnd && current.dataOffset < plannedEnd;
}

bool VirtualLogicalDrive::IsValidOffsetChange() const
{
    return !(planned.dataOffset > current.dataOffset && OverlapsOriginal() &&
             DataDriveCount(current) < DataDriveCount(planned));
}

// Checks run in order and the first failure decides. A missing controller is refused without a log
// line.
bool VirtualLogicalDrive::IsValid() const
{
    Core::DevicePtr controller = device.get() != nullptr ? arrayControllerOf(device) : Core::DevicePtr();
    if (controller.get() == nullptr)
        return false;
    if (IsParityGroupLevel(planned.raid)) {
        unsigned short dataDrives = 0;
        // The zero test stands before the call, so no count is worked out for zero groups. Here
        // the call's answer does matter, unlike in DataDriveCount.
        if (planned.parityGroupCount == 0 || !Schema::LogicalDrive::GetDataDriveCount(
                                                 planned.raid, static_cast<unsigned short>(planned.dataDrives.Count()),
                                                 planned.parityGroupCount, dataDrives)) {
            Common::DebugLog::printf("The parity group count is not valid for this volume");
            return false;
        }
    }
    // The cache is consulted only for a new stripe size; a change of drives or level alone skips
    // this check.
    if (planned.stripeSize != current.stripeSize) {
        const auto cacheSize =
            static_cast<uint32_t>(Common::toInt32(text(controller, ATTR_NAME_TRANSFORMATION_CACHE_SIZE)));
        // A side of no stripe counts as 1, so the other side's need stands; 64-bit, so that the
        // multiple of two large stripes cannot wrap below the cache.
        const uint64_t need = std::lcm(std::max<uint64_t>(uint64_t{current.stripeSize} * DataDriveCount(current), 1),
                                       std::max<uint64_t>(uint64_t{planned.stripeSize} * DataDriveCount(planned), 1));
        // The cache must hold the smallest run that is whole rows in both layouts. Stripe 128 on 3
        // data drives is 384, stripe 256 on 5 is 1,280, and their least common multiple is 3,840;
        // a cache of exactly that passes.
        if (cacheSize < need) {
            Common::DebugLog::printf("Stripe size migration not possible due to cache size");
            return false;
        }
    }
    if (!IsValidOffsetChange()) {
        Common::DebugLog::printf("Not a valid increase in offset");
        return false;
    }
    // A changed drive whose layout has no data drive or no stripe cannot be sized.
    return !IsModified() || (planned.stripeSize != 0 && DataDriveCount(planned) != 0);
}

} // namespace Operations
