#include "operations/configuration/VirtualLogicalDrive.h"

#include "commands/FieldMaps.h"
#include "core/Device.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/discovery/switches/CapabilityMask.h"
#include "schema/LogicalDrive.h"
#include "schema/Vocabulary.h"

#include <optional>

// How a planned layout is written into a logical drive's configuration: the codes the controller
// takes for RAID levels, parity distributions and parity shifts, and the fields each change sets.
namespace Operations {
namespace {

constexpr uint8_t kStripedDistribution = 2;
constexpr uint8_t kParityGroupDistribution = 7;
constexpr uint16_t kMaxCylinders = 65535;
constexpr uint8_t kMinimumAlignmentExponent = 9; // 512 bytes
constexpr uint8_t kBigSize = 0x01;               // bit 0 of bLogicalDriveProperty

struct TextCode {
    const char *text;
    uint8_t code;
};

const TextCode raidCodes[] = {
    {ATTR_VALUE_RAID_0, 0},    {ATTR_VALUE_RAID_4, 1},     {ATTR_VALUE_RAID_1, 2}, {ATTR_VALUE_RAID_10, 2},
    {ATTR_VALUE_RAID_5, 3},    {ATTR_VALUE_RAID_50, 3},    {ATTR_VALUE_RAID_6, 5}, {ATTR_VALUE_RAID_60, 5},
    {ATTR_VALUE_RAID_1JMV, 6}, {ATTR_VALUE_RAID_10JMV, 6},
};

const TextCode parityDistributionCodes[] = {
    {ATTR_VALUE_PARITY_DISTRIBUTION_LEFT_ASYMMETRIC, 0},
    {ATTR_VALUE_PARITY_DISTRIBUTION_RIGHT_ASYMMETRIC, 1},
    {ATTR_VALUE_PARITY_DISTRIBUTION_LEFT_SYMMETRIC, 2},
    {ATTR_VALUE_PARITY_DISTRIBUTION_RIGHT_SYMMETRIC, 3},
};

const TextCode parityShiftCodes[] = {
    {ATTR_VALUE_PARITY_SHIFT_EVERY_STRIPE, 0},
    {ATTR_VALUE_PARITY_SHIFT_EVERY_16_STRIPES, 4},
    {ATTR_VALUE_PARITY_SHIFT_NEVER, 64},
};

template <std::size_t N>
std::optional<uint8_t> codeOf(const TextCode (&table)[N], const Common::string &text)
{
    for (const TextCode &row : table) {
        if (text == row.text)
            return row.code;
    }
    return std::nullopt;
}

// The exponent of the alignment: how often it halves before it is 1 or less.
uint8_t halvings(uint32_t alignment)
{
    uint8_t count = 0;
    for (; alignment > 1; alignment /= 2)
        ++count;
    return count;
}

// Without a geometry the size can only travel in the big-drive field, and so does one above
// 65,535 whole cylinders: the cylinder fields would carry the limit and drop the blocks past it,
// which shrinks a drive that lies in the cylinder just above the limit.
bool carriesBigBlocks(uint64_t blocks, uint8_t heads, uint8_t sectors)
{
    const uint64_t blocksPerCylinder = uint64_t{heads} * sectors;
    return blocksPerCylinder == 0 || blocks > kMaxCylinders * blocksPerCylinder;
}

// The geometry of a resized drive: 255-head cylinders, or the size in the 64-bit field with bit 0
// of the property byte set, which is how a controller tells the two apart.
void writeGeometry(_LOGICAL_DRIVE_CONFIG &config, uint64_t blocks, uint8_t heads, uint8_t sectors)
{
    if (carriesBigBlocks(blocks, heads, sectors)) {
        config.qwBigBlocksInLogicalDrive = blocks;
        config.bLogicalDriveProperty = config.bLogicalDriveProperty | kBigSize;
        config.logicalDriveParamTable.wMaxCylinders = kMaxCylinders;
        config.logicalDriveParamTable.wLandingZone = kMaxCylinders;
        return;
    }
    config.qwBigBlocksInLogicalDrive = 0;
    config.bLogicalDriveProperty = config.bLogicalDriveProperty & ~kBigSize;
    const auto cylinders = static_cast<unsigned short>(blocks / (uint64_t{heads} * sectors));
    Schema::LogicalDrive::BuildDriveParameterTable(config.logicalDriveParamTable, heads, sectors, cylinders);
}

} // namespace

uint64_t VirtualLogicalDrive::CarriedBlocks(const _LOGICAL_DRIVE_CONFIG &configuration)
{
    if ((configuration.bLogicalDriveProperty & kBigSize) != 0 && configuration.qwBigBlocksInLogicalDrive != 0)
        return configuration.qwBigBlocksInLogicalDrive;
    const _DRIVE_PARAM_TABLE &table = configuration.logicalDriveParamTable;
    return uint64_t{table.bMaxHeads} * table.bSectorsPerTrack * uint16_t{table.wMaxCylinders};
}

uint64_t VirtualLogicalDrive::WrittenBlocks() const
{
    if (!IsResized())
        return reported.bigSize ? current.useableBlocks : uint64_t{reported.heads} * sectors * reported.cylinders;
    if (carriesBigBlocks(planned.useableBlocks, heads, sectors))
        return planned.useableBlocks;
    const uint64_t blocksPerCylinder = uint64_t{heads} * sectors;
    return planned.useableBlocks / blocksPerCylinder * blocksPerCylinder;
}

bool VirtualLogicalDrive::FillConfiguration(BMICDevice &facet, Common::copy_ptr<_LOGICAL_DRIVE_CONFIG> &payload,
                                            const PhysicalDriveMap &spares, bool gaps) const
{
    if (!Schema::LogicalDrive::SetDataOffset(*device, payload, planned.dataOffset))
        return false;
    PhysicalDriveMap spareMap(facet);
    if (planned.raid != ATTR_VALUE_RAID_0 && !predictiveSpareMode)
        spareMap |= spares;
    DriveAssignmentMap(facet, planned.dataDrives).Store(payload);
    SpareAssignmentMap(facet, spareMap).Store(payload);

    _LOGICAL_DRIVE_CONFIG &config = *payload;
    config.wAssignedDrives = static_cast<uint16_t>(planned.dataDrives.Count());
    config.wDistribution = planned.stripeSize;
    const bool alignment = CapabilityMask::IsLDAlignmentEnabled();
    if (alignment && planned.alignment != current.alignment)
        config.bLogicalDriveAlignment = static_cast<uint8_t>(halvings(planned.alignment) - kMinimumAlignmentExponent);
    config.wPhysicalDrives = physicalDriveCount;
    config.wDrivesConsumedForFaultTolerance = planned.faultToleranceDrives;
    config.bNumberOfParityGroups = 0;
    config.bDataDistributionMode = kStripedDistribution;
    if (placed)
        config.bDriveTypeMixFlag = 0;

    if (std::optional<uint8_t> code = codeOf(raidCodes, planned.raid))
        config.wFaultToleranceMode = *code;
    if (IsParityGroupLevel(planned.raid)) {
        config.bDataDistributionMode = kParityGroupDistribution;
        config.bNumberOfParityGroups = planned.parityGroupCount;
        if (planned.raid != current.raid || planned.parityGroupCount != current.parityGroupCount)
            config.wOffsetToExtendedPhysicalDriveOrderList = 0;
    }
    if (!planned.parityDistribution.empty())
        config.bParityDistributionMode = codeOf(parityDistributionCodes, planned.parityDistribution).value_or(0);
    if (!planned.parityShift.empty())
        config.bParityShiftFactor = codeOf(parityShiftCodes, planned.parityShift).value_or(4);

    if (IsResized())
        writeGeometry(config, planned.useableBlocks, heads, sectors);
    Schema::LogicalDrive::ChooseConfigMode(facet, payload, gaps);
    return true;
}

} // namespace Operations
