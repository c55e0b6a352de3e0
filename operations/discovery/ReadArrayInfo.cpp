/*
 * Works out an array's size, layout, free space and status by querying its physical and logical
 * drives. Visit runs the steps in a fixed order, because later ones read attributes and DriveSizes
 * values left by earlier ones: drive sizes first, then the logical drive layout, then the spare
 * check, then the status. Offsets and block counts are handled in 512-byte sectors and per
 * physical drive, while alignments are in bytes and are divided by the sector size where the two
 * meet. A failed logical drive read leaves out the free space and the status, and a mark records
 * that the values are incomplete.
 */
#include "operations/discovery/ReadArrayInfo.h"

#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/AttributeWriter.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/FlagAttribute.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/common/UnreadValueMark.h"
#include "operations/discovery/switches/CapabilityMask.h"

#include "commands/CommandRunners.h"
#include "commands/LogicalDriveCommand.h"
#include "commands/ReadCommandTraits.h"
#include "core/DeviceFinder.h"
#include "core/UniqueIdTag.h"
#include "foundation/Map.h"
#include "foundation/NumberText.h"
#include "schema/Array.h"
#include "schema/FindController.h"
#include "schema/IdentifyPhysicalDevice.h"
#include "schema/LogicalDrive.h"
#include "schema/PhysicalDrive.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <utility>
#include <vector>

namespace Operations {

namespace {

// Converts between alignments in bytes and offsets in sectors, and is also the fallback alignment
// wherever a reported one is rejected.
constexpr uint64_t kSectorBytes = 512;
// Alignments from here up come only from bogus block sizes or exponents; they count as a sector.
constexpr uint64_t kAlignmentLimit = 32ull << 20;
// The largest exponent accepted gives 512 << 15, which is 16 MiB; the next one would reach
// kAlignmentLimit.
constexpr unsigned kLargestLogicalDriveAlignment = 15;
constexpr uint8_t kDriveUsable = 0x01;
constexpr uint16_t kEraseInProgress = 0x10;
constexpr uint8_t kPathFailure = 0x02;
constexpr uint32_t kInExtendedField = 0xFFFFFFFF;

const FlagAttribute predictiveSpareFailure = {ATTR_NAME_HAS_FAILED_DRIVES_FROM_PREDICTIVE_SPARE_REBUILD,
                                              ATTR_VALUE_HAS_FAILED_DRIVES_FROM_PREDICTIVE_SPARE_REBUILD_TRUE,
                                              ATTR_VALUE_HAS_FAILED_DRIVES_FROM_PREDICTIVE_SPARE_REBUILD_FALSE};

// The extent of one logical drive on each physical drive. The length is in sectors, the alignment
// in bytes, and the alignment stays 0 when alignment support is off.
struct _LogicalDriveInfo {
    uint64_t blocksPerDrive = 0;
    uint32_t alignmentSize = 0;
};

// What the logical drives of an array tell about its layout.
struct Layout {
    // findGaps and packedEnd walk this map and need it in ascending offset order. Two logical
    // drives with the same offset share one entry, and the later one read replaces the earlier.
    Common::map<unsigned long long, _LogicalDriveInfo> byOffset;
    // The highest offset, its block count and its drive number describe the same logical drive and
    // are updated together.
    uint64_t highestOffset = 0;
    uint64_t lastBlocks = 0;
    unsigned short lastDrive = 0;
    uint32_t maxAlignment = 0;
    bool faultTolerant = false;
    bool transforming = false;
    bool pathFailure = false;
    bool unaligned = false;
};

// Lists the numbers of the set bits in ascending order, which is also the order in which the
// drives are then queried.
std::vector<unsigned short> positionsOf(const DriveMap &map)
{
    std::vector<unsigned short> positions;
    for (uint32_t position = 0; position < map.BitCount(); ++position) {
        if (map.IsSet(position))
            positions.push_back(static_cast<unsigned short>(position));
    }
    return positions;
}

uint64_t roundUp(uint64_t value, uint64_t step)
{
    // A step of 0 returns the value unchanged and keeps the modulo from dividing by zero. For 1000
    // and a step of 256, 1000 / 256 is 3, so the result is 4 * 256 = 1024.
    return step == 0 || value % step == 0 ? value : (value / step + 1) * step;
}

// Free space never goes below nothing, whatever the replies claim.
uint64_t remainder(uint64_t total, uint64_t used, uint64_t drives)
{
    // The comparison comes first because the unsigned subtraction would wrap to a huge number. A
    // total of 1000 with 900 used on 4 drives gives 400; with 1000 or more used it gives 0.
    return total > used ? (total - used) * drives : 0;
}

// Finds the first array controller among the descendants of the given device. A null device comes
// back as null, so callers need to test only the result.
Core::DevicePtr controllerBelow(const Core::DevicePtr &controlling)
{
    if (controlling.get() == nullptr)
        return controlling;
    Core::DeviceFinder finder(controlling);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY_CONTROLLER));
    return finder.FindFirst(Core::DeviceFinder::SCOPE_DESCENDANTS);
}

bool controllerHas(const Core::DevicePtr &controlling, const char *name, const char *value)
{
    const Core::DevicePtr controller = controllerBelow(controlling);
    return controller.get() != nullptr && controller->HasPrivateAttributeValue(name, value);
}

uint64_t arrayAlignmentWith(uint64_t alignment, const _PHYSICAL_DRIVE_STATUS &reply)
{
    // The modulo keeps the shift count below 32 and the lower bound of 1 keeps a zero block size
    // from reaching the lcm. A block size of 512 with exponent 3 gives 4096.
    const uint64_t physical =
        std::max<uint64_t>(uint64_t{reply.wBlockSize} << (reply.bLogicalBlocksPerPhysicalBlock % 32), 1);
    if (physical >= kAlignmentLimit)
        return kSectorBytes;
    // The array must suit all its drives, so alignments combine by least common multiple: 512 and
    // 4096 give 4096. Both inputs are below 32 MiB here, so the 64-bit calculation cannot
    // overflow.
    const uint64_t combined = std::lcm(alignment, physical);
    return combined >= kAlignmentLimit ? kSectorBytes : combined;
}

uint32_t logicalDriveAlignment(uint8_t exponent, uint64_t offset)
{
    if (exponent > kLargestLogicalDriveAlignment)
        return kSectorBytes;
    const uint32_t alignment = static_cast<uint32_t>(kSectorBytes << exponent);
    // The claimed alignment counts only if the drive really starts on it. Exponent 3 gives 4096
    // bytes, or 8 sectors: offset 16 keeps 4096, while offset 12 falls back to 512.
    return offset % (alignment / kSectorBytes) == 0 ? alignment : kSectorBytes;
}

// A 32-bit field that reads all ones is carried in its 64-bit twin when the controller has drives
// over 2 TiB.
uint64_t widened(uint32_t narrow, uint64_t wide, bool big)
{
    // Both conditions are needed: without large-drive support the all-ones value is taken as an
    // ordinary 32-bit count.
    return big && narrow == kInExtendedField ? wide : narrow;
}

Core::DeviceList drivesOfType(const Core::DevicePtr &controlling, const char *driveType)
{
    Core::DeviceList found;
    if (controlling.get() == nullptr)
        return found;
    Core::DeviceFinder finder(controlling);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_DRIVE_TYPE, driveType));
    finder.FindAll(found, Core::DeviceFinder::SCOPE_DESCENDANTS);
    return found;
}

bool inMap(const Core::DevicePtr &device, const DriveMap &map)
{
    // The cast gives null for a device that is not a physical drive, and such a device counts as
    // not in the map.
    const auto *drive = dynamic_cast<const Schema::PhysicalDrive *>(device.get());
    return drive != nullptr && map.IsSet(drive->GetDeviceNumber());
}

// The order of the tests is the priority, so a failed drive hides every other condition. The gap
// test reads an attribute that publishSpace writes, so the layout must have been read before this
// is called.
const char *arrayStatus(Schema::Array &array, const ReadArrayInfo::DriveSizes &sizes, bool sparesSufficient)
{
    if (array.GetFailedDrives().Count() != 0)
        return ATTR_VALUE_STATUS_HAS_FAILED_PHYSICAL_DRIVE;
    if (!sizes.usable)
        return ATTR_VALUE_STATUS_FAILED;
    if (sizes.erasing)
        return ATTR_VALUE_STATUS_HAS_ERASING_DRIVE;
    if (array.HasAttributeValue(ATTR_NAME_ARRAY_HAS_GAPS, ATTR_VALUE_ARRAY_HAS_GAPS_TRUE))
        return ATTR_VALUE_STATUS_LOGICAL_DRIVES_NOT_CONTIGUOUS;
    if (!sparesSufficient)
        return ATTR_VALUE_STATUS_SPARE_DRIVE_SIZE_TOO_SMALL;
    return ATTR_VALUE_STATUS_OK;
}

// The interface of the first data drive that the controller counts usable, identified anew.
Common::string firstUsableInterface(Schema::Array &array, const Core::DevicePtr &controlling)
{
    for (unsigned short number : positionsOf(array.GetDataDrives())) {
        Common::copy_ptr<_PHYSICAL_DRIVE_STATUS> reply;
        Schema::IdentifyPhysicalDevice(controlling, array, number, reply, Core::UniqueIdTag::kPhysicalDrive);
        if ((reply->bDeviceFlags & kDriveUsable) != 0)
            return Schema::PhysicalDrive::DecodeInterface(reply);
    }
    return Common::string();
}

bool isTransformingStatus(const Common::string &status)
{
    return status == ATTR_VALUE_STATUS_INTERIM_RECOVERY || status == ATTR_VALUE_STATUS_READY_FOR_RECOVERY ||
           status == ATTR_VALUE_STATUS_RECOVERING || status == ATTR_VALUE_STATUS_EXPANDING ||
           status == ATTR_VALUE_STATUS_QUEUED_FOR_EXPANSION;
}

// Holds references to the caller's array and result, so it must not outlive the call that builds
// it. A command error reaches Visit through this result. arrayAlignment is in bytes and is 0 when
// alignment support is off.
struct LayoutContext {
    Schema::Array &array;
    Core::OperationReturn &result;
    bool multiPath;
    bool alignmentOn;
    uint64_t arrayAlignment;
};

// Reads logical drive n into the layout; false when a command failed.
bool readLogicalDrive(LayoutContext &context, unsigned short n, Layout &layout, bool &erasing)
{
    SenseLogicalDriveCommand<SenseLogicalDriveStatusTrait> status(n, 0, 0);
    if (!runBmicCommand(status, &context.array, context.result) || !context.result.IsSuccess())
        return false;
    const Common::string unitStatus = Schema::LogicalDrive::DecodeStatus(status.payload());
    // These flags only ever turn on, so one logical drive in such a state is enough to mark the
    // whole array.
    layout.transforming = layout.transforming || isTransformingStatus(unitStatus);
    erasing = erasing || unitStatus == ATTR_VALUE_STATUS_ERASE_IN_PROGRESS;
    if (context.multiPath && (status.payload()->bRedundantCablingFlags & kPathFailure) != 0)
        layout.pathFailure = true;

    SenseLogicalDriveCommand<SenseLogicalDriveConfigurationTrait> configuration(n, 0, 0);
    if (!runBmicCommand(configuration, &context.array, context.result) || !context.result.IsSuccess())
        return false;
    const _LOGICAL_DRIVE_CONFIG &config = *configuration.payload();
    layout.faultTolerant = layout.faultTolerant || config.wFaultToleranceMode != 0;
    uint64_t offset = 0;
    uint64_t blocks = 0;
    Schema::LogicalDrive::GetPhysicalDriveBlocks(context.array, configuration.payload(), offset, blocks);
    uint32_t alignment = 0;
    if (context.alignmentOn) {
        alignment = logicalDriveAlignment(config.bLogicalDriveAlignment, offset);
        layout.maxAlignment = std::max(layout.maxAlignment, alignment);
        // A logical drive is unaligned when its own effective alignment is smaller than the
        // array's: 512 against an array alignment of 4096 sets the flag.
        layout.unaligned = layout.unaligned || alignment < context.arrayAlignment;
    }
    layout.byOffset[offset] = _LogicalDriveInfo{blocks, alignment};
    // With >= rather than >, a drive at offset 0 is recorded too, since highestOffset starts at 0.
    // On equal offsets the drive read later wins.
    if (offset >= layout.highestOffset) {
        layout.highestOffset = offset;
        layout.lastBlocks = blocks;
        layout.lastDrive = n;
    }
    return true;
}

// A gap is a hole that breaks the contiguous layout; space is any mismatch of offsets seen while
// alignment is on, including mere padding.
struct Gaps {
    bool gap = false;
    bool space = false;
};

Gaps findGaps(const Layout &layout, bool alignmentOn)
{
    Gaps found;
    // Starting from 0 means that a first logical drive placed further in is checked like any other
    // hole.
    uint64_t expected = 0;
    for (auto entry = layout.byOffset.begin(); entry != layout.byOffset.end() && !found.gap; ++entry) {
        const uint64_t offset = entry->first;
        if (offset != expected) {
            found.space = found.space || alignmentOn;
            // With alignment on, a hole smaller than the next drive's alignment is only padding.
            // If 1000 is expected and the next drive aligns to 512 sectors, an offset of 1024
            // leaves 24 and is no gap, while 2048 leaves 1048 and is one. With alignment off, any
            // difference is a gap.
            found.gap = !alignmentOn || offset - expected >= entry->second.alignmentSize / kSectorBytes;
            expected = offset;
        }
        expected += entry->second.blocksPerDrive;
    }
    return found;
}

// Where the logical drives would end if each started at its alignment, packed from the first.
uint64_t packedEnd(const Layout &layout, uint64_t arrayAlignment)
{
    // Reads the first entry directly, so the map must not be empty.
    uint64_t packed = layout.byOffset.begin()->first;
    for (const auto &[offset, info] : layout.byOffset) {
        // Each start is rounded up to the larger of the two alignments. With 512 sectors, drives
        // of 1000 and 500 blocks starting at 0 end at 1000 and then, from 1024, at 1524.
        packed = roundUp(packed, std::max<uint64_t>(info.alignmentSize, arrayAlignment) / kSectorBytes);
        packed += info.blocksPerDrive;
    }
    return packed;
}

void publishSpace(const LayoutContext &context, const Layout &layout, const ReadArrayInfo::DriveSizes &sizes)
{
    AttributeWriter writer(context.array);
    const Gaps gaps = findGaps(layout, context.alignmentOn);
    // This attribute and the next two are written only when true. ReadLogicalDriveLayout removes
    // them beforehand, so their absence means no.
    if (gaps.gap)
        writer.text(ATTR_NAME_ARRAY_HAS_GAPS, ATTR_VALUE_ARRAY_HAS_GAPS_TRUE);
    if (layout.faultTolerant)
        writer.text(ATTR_NAME_HAS_FAULT_TOLERANT_DRIVE, ATTR_VALUE_HAS_FAULT_TOLERANT_DRIVE_TRUE);
    if (layout.transforming)
        writer.text(ATTR_NAME_IS_ARRAY_TRANSFORMING, ATTR_VALUE_IS_ARRAY_TRANSFORMING_TRUE);
    writer.number(ATTR_NAME_LAST_DELETEABLE_LOGICAL_DRIVE, layout.lastDrive);

    const uint64_t end = layout.highestOffset + layout.lastBlocks;
    uint64_t next = end;
    if (context.alignmentOn) {
        // New data has to start on the array's alignment, so the next offset may lie beyond the
        // end of the last drive. The sectors skipped this way are not counted as free below.
        next = roundUp(end, context.arrayAlignment / kSectorBytes);
        if (layout.unaligned)
            writer.text(ATTR_NAME_ARRAY_HAS_UNALIGNED_LOGICAL_DRIVES,
                        ATTR_VALUE_ARRAY_HAS_UNALIGNED_LOGICAL_DRIVES_TRUE);
        if (layout.maxAlignment != 0)
            writer.number(ATTR_NAME_MAX_LOGICAL_DRIVE_ALIGNMENT_SIZE, layout.maxAlignment);
        if (gaps.space)
            writer.privateValue(ATTR_NAME_ARRAY_HAS_SPACE_BETWEEN_ADJACENT_DRIVES,
                                Common::Any(ATTR_VALUE_ARRAY_HAS_SPACE_BETWEEN_ADJACENT_DRIVES_TRUE));
        if (next != end)
            writer.privateValue(ATTR_NAME_NEXT_DATA_OFFSET_ALIGNED_TO_END_OF_ARRAY,
                                Common::Any(ATTR_VALUE_NEXT_DATA_OFFSET_ALIGNED_TO_END_OF_ARRAY_FALSE));
    }
    writer.number(ATTR_NAME_NEXT_DATA_OFFSET, next);

    const uint64_t drives = context.array.GetDataDrives().Count();
    const bool counted = sizes.usable;
    // Free space is what one drive has left, times the number of data drives. With 10000 blocks,
    // 100 reserved, a next offset of 1024 and 4 drives, it is (10000 - 1124) * 4 = 35504. An array
    // with an unusable drive gets 0.
    writer.number(ATTR_NAME_FREE_BLOCKS, counted ? remainder(sizes.blocks, sizes.reservedBlocks + next, drives) : 0);
    if (context.alignmentOn) {
        const bool packable = counted && !gaps.gap;
        // The extra blocks needed to move every logical drive onto its alignment. A packed end of
        // 1524 against a present end of 1500 on 4 drives gives 96. It is 0 when the packed layout
        // ends no later, or when there is a gap.
        writer.number(ATTR_NAME_TOTAL_BLOCKS_FOR_ALIGNMENT,
                      packable ? remainder(packedEnd(layout, context.arrayAlignment), end, drives) : 0);
    }
}

} // namespace

ReadArrayInfo::ReadArrayInfo() : Core::DeviceOperation(7)
{
}

Common::string ReadArrayInfo::GetName()
{
    return OPERATION_READ_ARRAY_INFO;
}

int ReadArrayInfo::GetKind()
{
    return KIND_READ;
}

Core::OperationReturn ReadArrayInfo::Visit(Schema::Array &array)
{
    Core::OperationReturn result;
    // The layout step needs these sizes for the free space and may still set their erasing flag,
    // so the status can be chosen only after both steps.
    DriveSizes sizes = ReadPhysicalDriveSizes(array);
    ReadLogicalDriveLayout(array, sizes, result);
    // A drive that could not be identified publishes the array failed with no space, and a failed
    // logical-drive read leaves status and space out; the mark keeps a write from
    // taking either for what the array holds.
    UnreadValueMark::RecordNumbered(array, "array", array.GetArrayNumber(), !sizes.identified || !result.IsSuccess());
    // Compares against the per-drive total that ReadPhysicalDriveSizes has just published, so it
    // cannot run before that step.
    const bool sparesSufficient = IsSpareSizeSufficient(array);
    if (result.IsSuccess())
        AttributeWriter(array).text(ATTR_NAME_STATUS, arrayStatus(array, sizes, sparesSufficient));
    const Core::DevicePtr controlling = Schema::FindController(array.GetSharedThis());
    // The flag is written only when the controller has predictive spare rebuild enabled; otherwise
    // the attribute is left as it was.
    if (controlling.get() != nullptr &&
        controlling->HasPrivateAttributeValue(ATTR_NAME_PREDICTIVE_SPARE_REBUILD,
                                              ATTR_VALUE_PREDICTIVE_SPARE_REBUILD_ENABLED))
        AttributeWriter(array).flag(predictiveSpareFailure, HasDriveFailedByPredictiveSpareRebuild(array));
    return result;
}

ReadArrayInfo::DriveSizes ReadArrayInfo::ReadPhysicalDriveSizes(Schema::Array &array)
{
    const Core::DevicePtr controlling = Schema::FindController(array.GetSharedThis());
    const bool big = controllerHas(controlling, ATTR_NAME_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED,
                                   ATTR_VALUE_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED_TRUE);
    const bool alignmentOn = CapabilityMask::IsLDAlignmentEnabled();
    DriveSizes sizes;
    // Starting at the largest value lets the first usable drive replace it, together with its
    // reserved blocks and block size.
    uint64_t smallest = std::numeric_limits<uint64_t>::max();
    uint64_t blockSize = 0;
    uint64_t alignment = kSectorBytes;
    Common::string interface;
    for (unsigned short number : positionsOf(array.GetDataDrives())) {
        Common::copy_ptr<_PHYSICAL_DRIVE_STATUS> reply;
        const Core::OperationReturn identify =
            Schema::IdentifyPhysicalDevice(controlling, array, number, reply, Core::UniqueIdTag::kPhysicalDrive);
        const _PHYSICAL_DRIVE_STATUS &drive = *reply;
        sizes.identified = identify.IsSuccess();
        sizes.usable = sizes.identified && (drive.bDeviceFlags & kDriveUsable) != 0;
        sizes.erasing = sizes.erasing || (drive.wExtraDeviceFlags & kEraseInProgress) != 0;
        interface = Schema::PhysicalDrive::DecodeInterface(reply);
        // One unusable drive settles the result for the array: the sizes drop to 0, the alignment
        // returns to a sector, and the remaining drives are not queried.
        if (!sizes.usable) {
            smallest = 0;
            sizes.reservedBlocks = 0;
            blockSize = 0;
            alignment = kSectorBytes;
            break;
        }
        const uint64_t blocks = widened(drive.dwTotalBlocks, drive.qwBIGTotalBlockCount, big);
        // Every data drive can contribute only as much as the smallest one. The reserved blocks
        // and block size are taken from that same drive so that the three values belong together.
        if (blocks < smallest) {
            smallest = blocks;
            sizes.reservedBlocks = drive.dwReservedBlocks;
            blockSize = drive.wBlockSize;
        }
        if (alignmentOn)
            alignment = arrayAlignmentWith(alignment, drive);
    }
    // The loop may have stopped at a drive whose reply says little about the interface, so a
    // usable drive is preferred. If there is none, the interface decoded last is kept.
    if (!sizes.usable) {
        const Common::string usableInterface = firstUsableInterface(array, controlling);
        interface = usableInterface.empty() ? interface : usableInterface;
    }
    sizes.blocks = smallest;
    AttributeWriter writer(array);
    writer.number(ATTR_NAME_TOTAL_BLOCKS_PER_PHYSICAL_DRIVE, smallest);
    writer.number(ATTR_NAME_RIS_BLOCKS_PER_PHYSICAL_DRIVE, sizes.reservedBlocks);
    writer.number(ATTR_NAME_PHYSICAL_DRIVE_BLOCK_SIZE, blockSize);
    if (!interface.empty())
        writer.text(ATTR_NAME_INTERFACE, interface);
    // ReadLogicalDriveLayout reads this value back from the attribute, so it must be published
    // before that step.
    if (alignmentOn)
        writer.number(ATTR_NAME_ALIGNMENT_SIZE, alignment);
    return sizes;
}

void ReadArrayInfo::ReadLogicalDriveLayout(Schema::Array &array, DriveSizes &sizes, Core::OperationReturn &result)
{
    AttributeWriter writer(array);
    // Most of these are written again only when they apply, so values from an earlier visit have
    // to go first.
    for (const char *name : {ATTR_NAME_HAS_FAULT_TOLERANT_DRIVE, ATTR_NAME_IS_ARRAY_TRANSFORMING,
                             ATTR_NAME_LAST_DELETEABLE_LOGICAL_DRIVE, ATTR_NAME_ARRAY_HAS_GAPS})
        writer.remove(name);
    const bool alignmentOn = CapabilityMask::IsLDAlignmentEnabled();
    uint64_t arrayAlignment = 0;
    if (alignmentOn) {
        writer.remove(ATTR_NAME_ARRAY_HAS_UNALIGNED_LOGICAL_DRIVES);
        writer.remove(ATTR_NAME_MAX_LOGICAL_DRIVE_ALIGNMENT_SIZE);
        arrayAlignment = Common::parseUInt64(array.GetAttribute(ATTR_NAME_ALIGNMENT_SIZE));
    }
    const Core::DevicePtr controlling = Schema::FindController(array.GetSharedThis());
    LayoutContext context{
        array, result, controllerHas(controlling, ATTR_NAME_MULTI_PATH_SUPPORTED, ATTR_VALUE_MULTI_PATH_SUPPORTED_TRUE),
        alignmentOn, arrayAlignment};
    const std::vector<unsigned short> drives = positionsOf(array.GetLogicalDrives());
    // With no logical drives, everything beyond the reserved blocks is free and the next data
    // starts at 0. Returning here also keeps packedEnd from seeing an empty map.
    if (drives.empty()) {
        writer.number(ATTR_NAME_NEXT_DATA_OFFSET, 0);
        writer.number(ATTR_NAME_FREE_BLOCKS,
                      remainder(sizes.blocks, sizes.reservedBlocks, array.GetDataDrives().Count()));
        if (alignmentOn)
            writer.number(ATTR_NAME_TOTAL_BLOCKS_FOR_ALIGNMENT, 0);
        return;
    }
    Layout layout;
    // Stops at the first logical drive that cannot be read. A command error stays in the result,
    // and the space values are then left out rather than worked out from part of the layout.
    for (unsigned short n : drives) {
        if (!readLogicalDrive(context, n, layout, sizes.erasing))
            break;
    }
    if (context.multiPath)
        writer.text(ATTR_NAME_MULTI_DOMAIN_STATUS, layout.pathFailure ? ATTR_VALUE_MULTI_DOMAIN_STATUS_PATH_FAILURE
                                                                      : ATTR_VALUE_MULTI_DOMAIN_STATUS_OK);
    if (result.IsSuccess())
        publishSpace(context, layout, sizes);
}

bool ReadArrayInfo::IsSpareSizeSufficient(Schema::Array &array)
{
    // The size of the smallest data drive. It is 0 when a data drive was unusable, and then no
    // spare can be too small.
    const uint64_t total = Common::parseUInt64(array.GetAttribute(ATTR_NAME_TOTAL_BLOCKS_PER_PHYSICAL_DRIVE));
    for (const Core::DevicePtr &spare :
         drivesOfType(Schema::FindController(array.GetSharedThis()), ATTR_VALUE_DRIVE_TYPE_SPARE)) {
        // A spare without a published block total is passed over, so a missing value does not make
        // the spares insufficient.
        if (inMap(spare, array.GetSpareDrives()) && spare->HasAttribute(ATTR_NAME_TOTAL_BLOCKS) &&
            Common::parseUInt64(spare->GetAttribute(ATTR_NAME_TOTAL_BLOCKS)) < total)
            return false;
    }
    return true;
}

bool ReadArrayInfo::HasDriveFailedByPredictiveSpareRebuild(Schema::Array &array)
{
    for (const Core::DevicePtr &drive :
         drivesOfType(Schema::FindController(array.GetSharedThis()), ATTR_VALUE_DRIVE_TYPE_DATA)) {
        // The search covers all data drives below the controller, so the map test is needed to
        // keep a drive of another array from setting this array's flag.
        if (drive->HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_FAILED_DUE_TO_PSA) &&
            inMap(drive, array.GetDataDrives()))
            return true;
    }
    return false;
}

} // namespace Operations
