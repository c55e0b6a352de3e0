/*
 * Reads a logical drive's layout and status from the controller and publishes them as attributes
 * on the drive. Visit clears values that may no longer apply and sets the unread mark, then needs
 * two replies in order: the configuration, which feeds identity and geometry, and the status,
 * which feeds the status and spare readers. If either fails, the visit ends with that result and
 * the mark still set. The identify, cache, erase and surface reads are extras whose failure does
 * not change the result.
 */
#include "operations/discovery/ReadLogicalDriveInfo.h"

#include "operations/common/AttributeWriter.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/common/UnreadValueMark.h"
#include "operations/discovery/switches/CapabilityMask.h"

#include "commands/CommandRunners.h"
#include "commands/ControllerCommand.h"
#include "commands/FieldMaps.h"
#include "commands/LogicalDriveCommand.h"
#include "commands/ReadCommandTraits.h"
#include "foundation/HexText.h"
#include "schema/LogicalDrive.h"
#include "transport/VolumeIdentification.h"

#include <algorithm>
#include <cstring>

namespace Operations {

namespace {

// The mark of the drive's own reads, under its number.
constexpr char kRead[] = "logical drive";
constexpr uint8_t kParityGroupDistribution = 7;
// This bit and the next are tested independently in the same bBIOSDisableFlag byte, so a volume
// can be both hidden and without boot support.
constexpr uint8_t kBootSupportDisabled = 0x01;
constexpr uint8_t kVolumeHidden = 0x02;
constexpr uint8_t kStripeSizeLockUp = 0x01;
constexpr uint8_t kBigLogicalDrive = 0x01;
constexpr uint32_t kUse64BitField = 0xFFFFFFFF;
constexpr uint8_t kLargestAlignment = 15;
constexpr uint64_t kBlockBytes = 512;
constexpr std::size_t kIdentifierBytes = 16;

const char *const nonParityLevels[] = {ATTR_VALUE_RAID_0, ATTR_VALUE_RAID_1, ATTR_VALUE_RAID_10, ATTR_VALUE_RAID_1E};

struct ParityShift {
    uint8_t factor;
    const char *value;
};

const ParityShift parityShifts[] = {
    {0, ATTR_VALUE_PARITY_SHIFT_EVERY_STRIPE},
    {4, ATTR_VALUE_PARITY_SHIFT_EVERY_16_STRIPES},
    {64, ATTR_VALUE_PARITY_SHIFT_NEVER},
};

// By bParityDistributionMode AND 3.
const char *const parityDistributions[] = {
    ATTR_VALUE_PARITY_DISTRIBUTION_LEFT_ASYMMETRIC,
    ATTR_VALUE_PARITY_DISTRIBUTION_RIGHT_ASYMMETRIC,
    ATTR_VALUE_PARITY_DISTRIBUTION_LEFT_SYMMETRIC,
    ATTR_VALUE_PARITY_DISTRIBUTION_RIGHT_SYMMETRIC,
};

// A factor is matched exactly, not by range: 4 is found in the table, but 5 falls through to the
// unknown text.
const char *parityShift(uint8_t factor)
{
    for (const ParityShift &shift : parityShifts) {
        if (shift.factor == factor)
            return shift.value;
    }
    return ATTR_VALUE_PARITY_SHIFT_UNKNOWN;
}

// The 16 identifier bytes as hex, or the empty text when they are all zero.
Common::string identifierText(const uint8_t *bytes)
{
    // The empty text lets callers treat an all-zero identifier as none at all: the writer
    // publishes nothing, and ReadIdentity then tries its other source.
    if (std::all_of(bytes, bytes + kIdentifierBytes, [](uint8_t byte) { return byte == 0; }))
        return Common::string();
    return Common::toHexString(bytes, static_cast<int>(kIdentifierBytes), "");
}

struct DriveBlocks {
    uint64_t dataOffset = 0;
    uint64_t perDrive = 0;
};

// ReadIdentity takes the data offset from here and ReadGeometry the size per drive, so both values
// come from the same decoding of the reply.
DriveBlocks physicalDriveBlocks(Schema::LogicalDrive &drive, const Common::copy_ptr<_LOGICAL_DRIVE_CONFIG> &reply)
{
    DriveBlocks blocks;
    Schema::LogicalDrive::GetPhysicalDriveBlocks(drive, reply, blocks.dataOffset, blocks.perDrive);
    return blocks;
}

// An exponent above 15 would shift past what the alignment in blocks can hold: it counts as
// 512 bytes, as does an offset that does not fall on the alignment.
uint64_t alignmentBytes(uint8_t exponent, uint64_t dataOffset)
{
    if (exponent > kLargestAlignment)
        return kBlockBytes;
    // The exponent counts in 512-byte blocks, hence the 9: exponent 3 gives 1 << 12 = 4096 bytes,
    // or 8 blocks. A data offset of 2048 is a multiple of 8 and reports 4096, while an offset of
    // 63 reports 512. Exponent 0 gives a divisor of one block, so the remainder never divides by
    // zero.
    const uint64_t alignment = uint64_t{1} << (exponent + 9);
    return dataOffset % (alignment / kBlockBytes) == 0 ? alignment : kBlockBytes;
}

void readVolumeIdentifier(Schema::LogicalDrive &drive)
{
    // The buffer holds 20 bytes, of which identifierText uses the first 16.
    unsigned char identification[20] = {};
    VolumeIdentification command(identification);
    SCSIDevice &scsi = drive;
    if (command.execute(scsi))
        AttributeWriter(drive).text(ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER, identifierText(identification));
}

void readIdentifyLogicalDrive(Schema::LogicalDrive &drive)
{
    SenseLogicalDriveCommand<IdentifyLogicalDriveTrait> identify(drive.GetDriveNumber(), 0, 0);
    BMICDevice &bmic = drive;
    // Sent with execute instead of runBmicCommand, so a failure does not reach the caller's
    // result. It also returns before the removal below, which leaves an earlier drive name in
    // place.
    if (!identify.execute(bmic))
        return;
    const _IDENTIFY_LOGICAL_DRIVE &reply = *identify.payload();
    AttributeWriter writer(drive);
    // An empty text is never published, so a label taken away would otherwise keep showing.
    writer.remove(ATTR_NAME_LOGICAL_DRIVE_NAME);
    // The length is bounded by the field, since a label that fills it completely has no
    // terminating zero.
    writer.text(ATTR_NAME_LOGICAL_DRIVE_NAME,
                Common::string(reply.sVolumeLabel, strnlen(reply.sVolumeLabel, sizeof reply.sVolumeLabel)));
    writer.text(ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER, identifierText(reply.bPage83Identifier));
}

} // namespace

ReadLogicalDriveInfo::ReadLogicalDriveInfo() : Core::DeviceOperation(7)
{
}

// Decided by exclusion: a level that is not in the list counts as parity, including a text the
// list does not know.
bool ReadLogicalDriveInfo::IsParityLevel(const Common::string &level)
{
    return std::none_of(std::begin(nonParityLevels), std::end(nonParityLevels),
                        [&](const char *other) { return level == other; });
}

Common::string ReadLogicalDriveInfo::GetName()
{
    return OPERATION_READ_LOGICAL_DRIVE_INFO;
}

int ReadLogicalDriveInfo::GetKind()
{
    return KIND_READ;
}

Core::OperationReturn ReadLogicalDriveInfo::Visit(Schema::LogicalDrive &drive)
{
    AttributeWriter writer(drive);
    // The erase progress is requested only while an erase runs, and state flags are added one by
    // one, so values from an earlier visit would otherwise outlast their cause.
    for (const char *name :
         {ATTR_NAME_STATE, ATTR_NAME_ERASE_STATUS, ATTR_NAME_ERASE_PATTERN, ATTR_NAME_ERASE_PERCENT_COMPLETE})
        writer.remove(name);
    Core::OperationReturn result;
    const unsigned short number = drive.GetDriveNumber();
    // A drive left without its layout or status is published as such; the mark keeps a
    // write from planning it as an empty drive at offset 0.
    UnreadValueMark::RecordNumbered(drive, kRead, number, true);
    SenseLogicalDriveCommand<SenseLogicalDriveConfigurationTrait> configuration(number, 0, 0);
    if (!runBmicCommand(configuration, &drive, result) || !result.IsSuccess())
        return result;
    ReadIdentity(drive, configuration.payload());
    ReadGeometry(drive, configuration.payload());
    ReadArrayAccelerator(drive);

    SenseLogicalDriveCommand<SenseLogicalDriveStatusTrait> status(number, 0, 0);
    // A failure here leaves the identity, geometry and accelerator values already published, but
    // the unread mark stays set because the status is missing.
    if (!runBmicCommand(status, &drive, result) || !result.IsSuccess())
        return result;
    // Both required replies have arrived, so the mark comes off before the optional reads below;
    // their failure must not make the layout count as unread.
    UnreadValueMark::RecordNumbered(drive, kRead, number, false);
    ReadActiveSpares(drive, status.payload());
    ReadStatus(drive, status.payload());
    ReadSpareStatus(drive, status.payload());

    BMICDevice &bmic = drive;
    if (drive.GetAttribute(ATTR_NAME_STATUS) == ATTR_VALUE_STATUS_ERASE_IN_PROGRESS) {
        SenseControllerCommand<SenseDriveEraseProgressTrait> erase(0, 0);
        if (erase.execute(bmic))
            ReadEraseState(drive, erase.payload());
    }
    // By this point the result is a success and stays one: when this command fails, the surface
    // values are simply not read.
    SenseControllerCommand<SenseSurfaceStatusTrait> surface(0, 0);
    if (surface.execute(bmic))
        ReadSurfaceStatus(drive, surface.payload());
    return result;
}

void ReadLogicalDriveInfo::ReadIdentity(Schema::LogicalDrive &drive, const ConfigurationReply &configuration)
{
    const _LOGICAL_DRIVE_CONFIG &reply = *configuration;
    AttributeWriter writer(drive);
    writer.number(ATTR_NAME_SIGNATURE, reply.dwSignature);
    writer.number(ATTR_NAME_SIGNATURE_OTHER, reply.dwOtherVolumeSignature);
    writer.text(ATTR_NAME_IS_VOLUME_HIDDEN, (reply.bBIOSDisableFlag & kVolumeHidden) != 0
                                                ? ATTR_VALUE_IS_VOLUME_HIDDEN_TRUE
                                                : ATTR_VALUE_IS_VOLUME_HIDDEN_FALSE);
    const Common::string level =
        Schema::LogicalDrive::DecodeRaidLevel(static_cast<unsigned char>(reply.wFaultToleranceMode & 0xFF),
                                              reply.bDataDistributionMode, reply.wDrivesConsumedForFaultTolerance);
    writer.text(ATTR_NAME_RAID, level);
    // Removed first because the count is written for one distribution mode only; a drive that has
    // since changed its layout would keep the old number. The parity attributes below are cleared
    // for the same reason.
    writer.remove(ATTR_NAME_PARITY_GROUP_COUNT);
    if (reply.bDataDistributionMode == kParityGroupDistribution)
        writer.number(ATTR_NAME_PARITY_GROUP_COUNT, reply.bNumberOfParityGroups);
    writer.number(ATTR_NAME_STRIPE_SIZE, reply.wDistribution);
    writer.number(ATTR_NAME_DATA_OFFSET, physicalDriveBlocks(drive, configuration).dataOffset);
    writer.number(ATTR_NAME_DRIVES_FOR_FAULT_TOLERANCE, reply.wDrivesConsumedForFaultTolerance);
    writer.remove(ATTR_NAME_PARITY_SHIFT);
    writer.remove(ATTR_NAME_PARITY_DISTRIBUTION);
    if (IsParityLevel(level)) {
        writer.text(ATTR_NAME_PARITY_SHIFT, parityShift(reply.bParityShiftFactor));
        // The mask keeps the index within the four table entries: a mode byte of 6 gives 6 & 3 =
        // 2, left symmetric.
        writer.text(ATTR_NAME_PARITY_DISTRIBUTION, parityDistributions[reply.bParityDistributionMode & 3]);
    }
    writer.text(ATTR_NAME_BOOT_SUPPORT, (reply.bBIOSDisableFlag & kBootSupportDisabled) != 0
                                            ? ATTR_VALUE_BOOT_SUPPORT_DISABLED
                                            : ATTR_VALUE_BOOT_SUPPORT_ENABLED);
    if ((reply.bConfigurationFlags & kStripeSizeLockUp) != 0)
        drive.AddState(ATTR_VALUE_STATE_POTENTIAL_STRIPE_SIZE_LOCK_UP);
    // The removal makes the test below mean "found in this visit". The identify reply is asked
    // first; if it fails or carries an all-zero identifier, the attribute is still absent and the
    // SCSI identification is tried. Without the removal, an old identifier would suppress that
    // second attempt.
    writer.remove(ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER);
    readIdentifyLogicalDrive(drive);
    if (!drive.HasAttribute(ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER))
        readVolumeIdentifier(drive);
}

void ReadLogicalDriveInfo::ReadGeometry(Schema::LogicalDrive &drive, const ConfigurationReply &configuration)
{
    const _LOGICAL_DRIVE_CONFIG &reply = *configuration;
    AttributeWriter writer(drive);
    writer.number(ATTR_NAME_HEADS, reply.logicalDriveParamTable.bMaxHeads);
    writer.number(ATTR_NAME_SECTORS, reply.logicalDriveParamTable.bSectorsPerTrack);
    writer.number(ATTR_NAME_CYLINDERS, reply.logicalDriveParamTable.wMaxCylinders);
    const DriveBlocks blocks = physicalDriveBlocks(drive, configuration);
    // Counts the space on all assigned drives before redundancy is taken off: 4 drives of 1000000
    // blocks give 4000000. The useable size is taken from the reply instead of being derived from
    // this.
    writer.number(ATTR_NAME_TOTAL_BLOCKS, uint64_t{reply.wAssignedDrives} * blocks.perDrive);
    writer.number(ATTR_NAME_BLOCKS_PER_DRIVE, blocks.perDrive);
    // An all-ones 32-bit size means the real size is in the 64-bit field; any smaller value is
    // used as it stands.
    writer.number(ATTR_NAME_USEABLE_BLOCKS, reply.dwBlocksOnVolume == kUse64BitField
                                                ? uint64_t{reply.qwBigBlocksInLogicalDrive}
                                                : uint64_t{reply.dwBlocksOnVolume});
    // A reply that leaves the block size at zero is published as 512, so readers of the attribute
    // do not get a zero size.
    writer.number(ATTR_NAME_BLOCK_SIZE, reply.wBlockSize == 0 ? kBlockBytes : uint64_t{reply.wBlockSize});
    // Either sign is enough: a filled 64-bit size or the property bit.
    if (reply.qwBigBlocksInLogicalDrive != 0 || (reply.bLogicalDriveProperty & kBigLogicalDrive) != 0)
        writer.text(ATTR_NAME_IS_BIG_LOGICAL_DRIVE, ATTR_VALUE_IS_BIG_LOGICAL_DRIVE_TRUE);
    if (CapabilityMask::IsLDAlignmentEnabled())
        writer.number(ATTR_NAME_ALIGNMENT_SIZE, alignmentBytes(reply.bLogicalDriveAlignment, blocks.dataOffset));
}

void ReadLogicalDriveInfo::ReadArrayAccelerator(Schema::LogicalDrive &drive)
{
    // Starts as disabled and changes only when the cache command succeeds, the controller-wide
    // disable flag is zero and this drive's bit in the disabled map is clear. The order of the
    // tests matters, as the payload is looked at only after a successful command. A failed command
    // is therefore published as disabled.
    const char *value = ATTR_VALUE_ARRAY_ACCELERATOR_DISABLED;
    SenseControllerCommand<SenseControllerCacheConfigStatusTrait> cache(0, 0);
    BMICDevice &bmic = drive;
    if (cache.execute(bmic) && cache.payload()->bDisableFlag == 0 &&
        !CacheDisabledMap(bmic, cache.payload()).IsSet(drive.GetDriveNumber()))
        value = ATTR_VALUE_ARRAY_ACCELERATOR_ENABLED;
    AttributeWriter(drive).text(ATTR_NAME_ARRAY_ACCELERATOR, value);
}

} // namespace Operations
